/*
 * Checks the published class tables against live sample objects: parent links, property lists and
 * defaults, typed and path-based access, enum names and the registry of classes by name. Most
 * tests take a property record from a class table and apply it to an object of that class, then
 * compare with the object's own accessor, so table and member must agree. The conversion table
 * goes through `SetPropValue` and `GetPropValue` instead, which take a dotted path and a
 * `Variant`. The registry is shared by the whole process, so what one test registers stays visible
 * to later ones until it is unregistered.
 */
#include "tests/rtl/sample_classes.h"

#include "rtl/class_info.h"

#include "rtl/class_builder.h"
#include "rtl/enum_info.h"

#include <gtest/gtest.h>

namespace {

TEST(ClassInfo, ChainsToParentsAndKnowsItsName) {
  const TClassInfo &shape = TSampleShape::StaticClassInfo();
  EXPECT_EQ(shape.Name(), "TSampleShape");
  EXPECT_EQ(shape.Parent(), &TComponent::StaticClassInfo());
  EXPECT_TRUE(shape.InheritsFrom(TPersistent::StaticClassInfo()));
  EXPECT_TRUE(shape.InheritsFrom(TObject::StaticClassInfo()));
  EXPECT_FALSE(shape.InheritsFrom(TSampleBrush::StaticClassInfo()));
  // Above, the table is reached through the class; from here on an object has to report its own
  // table and test its ancestry through it.
  TSampleFaintShape faint(nullptr);
  EXPECT_EQ(faint.ClassName(), "TSampleFaintShape");
  EXPECT_TRUE(faint.Is<TSampleShape>());
  EXPECT_FALSE(faint.Is<TSampleForm>());
}

TEST(ClassInfo, PropertiesInheritInOrderAndRedeclarationsReplace) {
  const auto &props = TSampleFaintShape::StaticClassInfo().Properties();
  std::vector<std::string> names;
  for (const TPropInfo *p : props)
    names.push_back(p->Name());
  // Inherited properties come first. Opacity is listed once, in fourth place, although the two
  // classes give it different defaults (0.5 and 1.0 below), so a redeclaration must not add a
  // second entry.
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Tag", "Fill", "Opacity", "Visible", "Corners",
                                             "Caption", "Big", "Buddy", "xRadius", "Data",
                                             "OnClick", "Hint", "Stops"}));
  EXPECT_DOUBLE_EQ(TSampleFaintShape::StaticClassInfo().FindProperty("opacity")->DefaultFloat(),
                   0.5);
  EXPECT_DOUBLE_EQ(TSampleShape::StaticClassInfo().FindProperty("OPACITY")->DefaultFloat(), 1.0);
  EXPECT_EQ(TSampleShape::StaticClassInfo().FindProperty("Nope"), nullptr);
}

// Every defaulted property of a fresh object equals its table's default.
TEST(ClassInfo, FreshObjectsHoldTheirTablesDefaults) {
  for (const TClassInfo *cls :
       {&TSampleShape::StaticClassInfo(), &TSampleFaintShape::StaticClassInfo(),
        &TSampleBrush::StaticClassInfo(), &TComponent::StaticClassInfo()}) {
    // Created without an owner, so nothing else will free it and the loop has to call `Free()`
    // itself.
    TObject *object = cls->Create(nullptr);
    ASSERT_NE(object, nullptr) << cls->Name();
    for (const TPropInfo *p : cls->Properties()) {
      // A property without a default has to be skipped: `IsDefaultValue` can be false for it even
      // on a fresh object, as xRadius shows further down.
      if (p->HasDefault()) {
        EXPECT_TRUE(p->IsDefaultValue(object)) << cls->Name() << "." << p->Name();
      }
    }
    object->Free();
  }
}

TEST(Properties, TypedAccessByKind) {
  TSampleShape shape(nullptr);
  const TClassInfo &cls = shape.ClassInfo();
  cls.FindProperty("Tag")->SetOrd(&shape, -7);
  EXPECT_EQ(shape.Tag(), -7);
  // 2^40 does not fit in 32 bits, so this fails if an ordinal is narrowed on its way through
  // `SetOrd`.
  cls.FindProperty("Big")->SetOrd(&shape, int64_t{1} << 40);
  EXPECT_EQ(shape.Big(), int64_t{1} << 40);
  // 0.25 is exact in binary, so going from double to the single-precision field loses nothing.
  cls.FindProperty("Opacity")->SetFloat(&shape, 0.25);
  EXPECT_FLOAT_EQ(shape.Opacity(), 0.25f);
  EXPECT_EQ(cls.FindProperty("Opacity")->FloatType(), TFloatType::Single);
  EXPECT_EQ(cls.FindProperty("xRadius")->FloatType(), TFloatType::Double);
  cls.FindProperty("Caption")->SetWStr(&shape, u"\u4E2D");
  EXPECT_EQ(shape.Caption(), u"\u4E2D");
  EXPECT_EQ(cls.FindProperty("Fill")->GetObject(&shape), shape.Fill());
  EXPECT_EQ(cls.FindProperty("Fill")->PropClass(), &TSampleBrush::StaticClassInfo());
  // An object of the wrong class is not assigned to an object property.
  TSampleBrush brush;
  cls.FindProperty("Buddy")->SetObject(&shape, &brush);
  EXPECT_EQ(shape.Buddy(), nullptr);
  EXPECT_FALSE(cls.FindProperty("Caption")->IsDefaultValue(&shape));
}

// `Value` returns the position in the list, or -1. "ABC" is spelled exactly like entry 1 and still
// gives 0, because entry 0 already matches when case is ignored. "ab" and "abcd" show that neither
// a prefix nor a longer text matches, and "xy z" that inner blanks are not dropped.
TEST(EnumInfo, NamesMatchIgnoringCaseFirstMatchWins) {
  // Two names that differ only in case, and names of one length.
  const TEnumInfo info("TSampleKind", {"abc", "ABC", "xyz", "longer"});
  const struct {
    const char *name;
    int value;
  } cases[] = {{"abc", 0}, {"ABC", 0},   {"aBc", 0}, {"XYZ", 2},  {"Longer", 3},
               {"ab", -1}, {"abcd", -1}, {"", -1},   {"xy z", -1}};
  for (const auto &c : cases)
    EXPECT_EQ(info.Value(c.name), c.value) << c.name;
}

// One write followed by one read. `out` is what the read must return: the converted value if the
// write was accepted, the untouched initial value if it was refused, and an empty `Variant` if the
// path leads nowhere.
struct ValueCase {
  const char *path;
  Variant in;
  bool accepted;
  Variant out;
};
class PropertyValues : public testing::TestWithParam<ValueCase> {};
// Each row gets a fresh shape, so a refused row can name the initial value as its expected result.
// The read follows a refused write too, which catches a setter that reports failure after changing
// something.
TEST_P(PropertyValues, ConvertByDottedPathIgnoringCase) {
  TSampleShape shape(nullptr);
  const ValueCase &c = GetParam();
  EXPECT_EQ(SetPropValue(&shape, c.path, c.in), c.accepted) << c.path;
  EXPECT_EQ(GetPropValue(&shape, c.path), c.out) << c.path;
}
// Reading gives one fixed form whatever was written: "SSGRADIENT" comes back as "ssGradient", and
// the blank after the comma in a set is gone. $FF00FF00 is 4278255360, too large for a signed
// 32-bit integer, hence the `int64_t`. "9999999999" is beyond the 32-bit Tag and is refused rather
// than cut down, so Tag stays 0.
INSTANTIATE_TEST_SUITE_P(
    Table, PropertyValues,
    testing::Values(ValueCase{"fill.style", Variant("SSGRADIENT"), true, Variant("ssGradient")},
                    ValueCase{"Fill.Style", Variant(0), true, Variant("ssNone")},
                    ValueCase{"Fill.Style", Variant("ssPlaid"), false, Variant("ssSolid")},
                    ValueCase{"Fill.Style", Variant(7), false, Variant("ssSolid")},
                    ValueCase{"Fill.Color", Variant("$FF00FF00"), true,
                              Variant(int64_t(0xFF00FF00))},
                    ValueCase{"Visible", Variant("false"), true, Variant(false)},
                    ValueCase{"Visible", Variant("maybe"), false, Variant(true)},
                    ValueCase{"Corners", Variant("[scTopLeft, scBottomRight]"), true,
                              Variant("[scTopLeft,scBottomRight]")},
                    ValueCase{"Corners", Variant("[]"), true, Variant("[]")},
                    ValueCase{"Corners", Variant("[scMiddle]"), false,
                              Variant("[scTopLeft,scTopRight,scBottomLeft,scBottomRight]")},
                    ValueCase{"Opacity", Variant("0.5"), true, Variant(0.5)},
                    ValueCase{"Tag", Variant(3.5), true, Variant(int32_t(4))}, // rounds to even
                    ValueCase{"Tag", Variant("9999999999"), false, Variant(int32_t(0))},
                    ValueCase{"Caption", Variant("abc"), true, Variant(WideString(u"abc"))},
                    ValueCase{"Data", Variant(int64_t(5)), true, Variant(int64_t(5))},
                    ValueCase{"Fill.Nope", Variant(1), false, Variant()},
                    ValueCase{"Opacity.Value", Variant(1), false, Variant()},
                    ValueCase{"Buddy.Opacity", Variant(1), false, Variant()})); // nil object

TEST(Properties, StoredRulesAndDefaults) {
  TSampleShape shape(nullptr);
  const TClassInfo &cls = shape.ClassInfo();
  EXPECT_FALSE(cls.FindProperty("Name")->IsStored(&shape));
  // xRadius holds 0.0 and still does not count as default: without a default in its table, no
  // value may be treated as one that can be left out.
  const TPropInfo *radius = cls.FindProperty("xRadius");
  EXPECT_EQ(shape.xRadius, 0.0);
  EXPECT_FALSE(radius->IsDefaultValue(&shape)); // always written
  // An unassigned event, untouched data and an empty caption count as default on a fresh object.
  EXPECT_TRUE(cls.FindProperty("OnClick")->IsDefaultValue(&shape));
  EXPECT_TRUE(cls.FindProperty("Data")->IsDefaultValue(&shape));
  EXPECT_TRUE(cls.FindProperty("Caption")->IsDefaultValue(&shape));
  shape.SetVisible(false);
  EXPECT_FALSE(cls.FindProperty("Visible")->IsDefaultValue(&shape));
  EXPECT_EQ(cls.FindProperty("Visible")->GetValueName(&shape), "False");
}

TEST(Registry, CreatesByNameWithAnOwner) {
  ASSERT_TRUE(RegisterClass(TSampleShape::StaticClassInfo()));
  // Registering the same table twice succeeds; only a different table under the same name is
  // refused, as the next test shows.
  EXPECT_TRUE(RegisterClass(TSampleShape::StaticClassInfo())); // again: no change
  EXPECT_EQ(FindClass("tsampleshape"), &TSampleShape::StaticClassInfo());
  TComponent owner(nullptr);
  // The new object belongs to `owner`, which is why the test does not free it. The cast below
  // relies on the class name checked just before it.
  TObject *made = CreateObjectByName("TSampleShape", &owner);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ClassName(), "TSampleShape");
  EXPECT_EQ(static_cast<TComponent *>(made)->Owner(), &owner);
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(CreateObjectByName("TNoSuchClass", &owner), nullptr);
  EXPECT_EQ(TPersistent::StaticClassInfo().CanCreate(), true);
  // Takes the class out of the shared registry again, so later tests do not find it there.
  UnRegisterClass(TSampleShape::StaticClassInfo());
  EXPECT_EQ(FindClass("TSampleShape"), nullptr);
}

TEST(Registry, RefusesASecondClassUnderATakenName) {
  // A different table that carries TSampleBrush's name. It is static so that it outlives the test,
  // whatever pointers to it are held.
  static const TClassInfo impostor = ClassInfoBuilder<TSampleForm>("TSampleBrush").Build();
  ASSERT_TRUE(RegisterClass(TSampleBrush::StaticClassInfo()));
  EXPECT_FALSE(RegisterClass(impostor));
  EXPECT_EQ(FindClass("TSampleBrush"), &TSampleBrush::StaticClassInfo());
  // Removal goes by the identity of the table, not by its name; otherwise this call would drop the
  // real TSampleBrush.
  UnRegisterClass(impostor); // not the registered one: nothing happens
  EXPECT_EQ(FindClass("TSampleBrush"), &TSampleBrush::StaticClassInfo());
}

} // namespace
