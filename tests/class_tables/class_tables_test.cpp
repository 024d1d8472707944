// Every class of every layer against its own published table, walked from the class registry:
// a fresh object holds each default its table states, an object written to a component stream
// and read back holds the same published values, and every enumeration's value names are
// non-empty, distinct and settable by name. Every value class reached through a registered
// class's object properties is registered as well, so that these tables cover it too.
//
// A layer joins by adding its registration call to RegisterEveryLayer; its library is linked
// here already (tests/class_tables/CMakeLists.txt links every layer library).

#include "forms/forms_classes.h"
#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/collection.h"
#include "rtl/filer.h"
#include "rtl/streams.h"
#include "rtl/text.h"
#include "scene3d/dv_classes.h"
#include "util/util_classes.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/core/kp_core_classes.h"
#include "vector/graphics/kp_classes.h"
#include "widgets/kp_widget_classes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The registration list of every layer, as the program's start-up calls them.
void RegisterEveryLayer() {
  RegisterUtilClasses();
  RegisterFormsClasses();
  RegisterGraphicsClasses();
  RegisterCoreClasses();
  RegisterControlsClasses();
  RegisterScene3DClasses();
  RegisterWidgetClasses();
}

std::vector<const TClassInfo *> EveryClass() {
  RegisterEveryLayer();
  return RegisteredClasses();
}

bool IsComponentClass(const TClassInfo &cls) {
  return cls.InheritsFrom(TComponent::StaticClassInfo());
}

// A fresh object of the class, a component under Owner; null when the class makes none by name.
TOwned<TObject> Make(const TClassInfo &cls, TComponent &owner) {
  return TOwned<TObject>(cls.Create(IsComponentClass(cls) ? &owner : nullptr));
}

// Sub-objects the walks go into: value objects and collections, never referenced components.
TObject *SubObject(const TPropInfo &prop, const TObject &object, int depth) {
  if (prop.Kind() != TTypeKind::Class || depth >= 6)
    return nullptr;
  TObject *sub = prop.GetObject(&object);
  return dynamic_cast<TComponent *>(sub) ? nullptr : sub;
}

// A component that streams any value object under "Value", so that value classes make the round
// trip the way their owners stream them.
class TValueHolder : public TComponent {
  TAMSEL_CLASS(TValueHolder, TComponent)
public:
  TValueHolder(TComponent *owner, TOwned<TObject> value)
      : TComponent(owner), m_value(dynamic_cast<TPersistent *>(value.release())) {}
  TPersistent *Value() const { return m_value.get(); }

private:
  TOwned<TPersistent> m_value;
};

TAMSEL_PUBLISH(TValueHolder, b) { b.Object("Value", &Self::Value); }

class ClassTables : public testing::TestWithParam<const TClassInfo *> {
protected:
  const TClassInfo &Class() const { return *GetParam(); }
  TLocal<TComponent> owner{nullptr}, other_owner{nullptr};
};

// --- defaults ------------------------------------------------------------------------------------

void ExpectDefaults(const TObject &object, const std::string &path, int depth) {
  for (const TPropInfo *prop : object.ClassInfo().Properties()) {
    if (const TObject *sub = SubObject(*prop, object, depth)) {
      if (!dynamic_cast<const TCollection *>(sub))
        ExpectDefaults(*sub, path + prop->Name() + ".", depth + 1);
      continue;
    }
    if (prop->HasDefault() && prop->IsStored(&object)) {
      EXPECT_TRUE(prop->IsDefaultValue(&object))
          << path << prop->Name() << " is " << prop->GetValue(&object).ToString();
    }
  }
}

TEST_P(ClassTables, AFreshObjectHoldsEveryDefaultOfItsTable) {
  EXPECT_EQ(FindClass(Class().Name()), &Class());
  EXPECT_TRUE(Class().InheritsFrom(TPersistent::StaticClassInfo()) ||
              Class().InheritsFrom(TObject::StaticClassInfo()));
  const TOwned<TObject> object = Make(Class(), owner);
  if (!object)
    GTEST_SKIP() << Class().Name() << " is not made by name";
  EXPECT_EQ(object->ClassName(), Class().Name());
  ExpectDefaults(*object, Class().Name() + ".", 0);
}

// --- stream round trip ---------------------------------------------------------------------------

std::string Written(TComponent &root) {
  TMemoryStream stream;
  TWriter writer(stream);
  EXPECT_TRUE(writer.WriteRootComponent(&root));
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

void Read(const std::string &bytes, TComponent &root) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(0);
  TReader reader(stream);
  reader.OnError = [](TReader &, const std::string &message, bool &) { ADD_FAILURE() << message; };
  EXPECT_EQ(reader.ReadRootComponent(&root), &root);
  EXPECT_TRUE(reader.Ok());
}

// Sets a value other than the current one.
bool ChangeValue(const TPropInfo &prop, TObject &object) {
  switch (prop.Kind()) {
  case TTypeKind::Integer:
  case TTypeKind::Int64:
    prop.SetOrd(&object, prop.GetOrd(&object) + 7);
    return true;
  case TTypeKind::Float: {
    const double v = prop.GetFloat(&object);
    prop.SetFloat(&object, v == 0 ? 0.25 : v / 2);
    return true;
  }
  case TTypeKind::Boolean:
    prop.SetOrd(&object, prop.GetOrd(&object) == 0 ? 1 : 0);
    return true;
  case TTypeKind::Enumeration: {
    const int count = prop.EnumInfo() ? prop.EnumInfo()->Count() : 0;
    if (count < 2)
      return false;
    prop.SetOrd(&object, (prop.GetOrd(&object) + 1) % count);
    return true;
  }
  case TTypeKind::Set:
    prop.SetOrd(&object, prop.GetOrd(&object) ^ 1);
    return true;
  case TTypeKind::String:
    prop.SetStr(&object, prop.GetStr(&object) == "x" ? "y" : "x");
    return true;
  case TTypeKind::WString:
    prop.SetWStr(&object, prop.GetWStr(&object) == u"x" ? u"y" : u"x");
    return true;
  default:
    return false; // objects, events and variants are not changed here
  }
}

// Streamed properties that a stream read into an existing object does not apply by design,
// with why; the round trip leaves them at their defaults.
struct AppliedLater {
  const char *class_name;
  const char *property;
};
constexpr AppliedLater kAppliedLater[] = {
    {"TForm", "Visible"}, // a form read from a stream shows itself once its creation ends
    // Stored hands itself down to every child: stored again, the scroll box's own content
    // layer, bars and scroll animation would be written as children and read as new content.
    {"TkeScrollBox", "Stored"},
    // The same for the grid's own children (content, columns' cells) and the header's filler
    // and grips, whose places the layout gives them.
    {"TkpCustomGrid", "Stored"},
    {"TkpHeader", "Stored"},
    {"TkpHeaderItem", "Stored"},
    // A calendar read with TodayDefault on shows the date and time of its reading.
    {"TkpCalendar", "TodayDefault"},
};

bool IsAppliedLater(const TObject &object, const TPropInfo &prop) {
  for (const AppliedLater &later : kAppliedLater)
    if (const TClassInfo *cls = FindClass(later.class_name);
        cls && object.ClassInfo().InheritsFrom(*cls) && SameText(prop.Name(), later.property))
      return true;
  return false;
}

// Moves every streamed value off its current one (collections get two items). A property that
// is not stored keeps its change only when the stream carries it some other way (edges in "Rect",
// a point in "Point"), that is, when the change alters what the root writes; the defaults an owner
// gives its value objects ("Default..." rows) are the owner's and stay.
void ChangeStreamedValues(TObject &object, int depth, const std::function<std::string()> &written) {
  for (const TPropInfo *prop : object.ClassInfo().Properties()) {
    if (TObject *sub = SubObject(*prop, object, depth)) {
      if (!prop->IsStored(&object))
        continue;
      if (auto *collection = dynamic_cast<TCollection *>(sub))
        for (int i = 0; i < 2; ++i)
          ChangeStreamedValues(*collection->Add(), depth + 1, written);
      else
        ChangeStreamedValues(*sub, depth + 1, written);
      continue;
    }
    if (!prop->IsReadable() || !prop->IsWritable() || IsAppliedLater(object, *prop))
      continue;
    const bool stored = prop->IsStored(&object);
    if (!stored && prop->Name().starts_with("Default"))
      continue;
    const Variant before = prop->GetValue(&object);
    const std::string bytes_before = stored ? std::string() : written();
    if (!ChangeValue(*prop, object))
      continue;
    if (!prop->IsStored(&object) && written() == bytes_before)
      prop->SetValue(&object, before);
  }
}

void ExpectSameStreamedValues(const TObject &written, const TObject &read, const std::string &path,
                              int depth) {
  for (const TPropInfo *prop : written.ClassInfo().Properties()) {
    const std::string name = path + prop->Name();
    if (const TObject *sub = SubObject(*prop, written, depth)) {
      const TObject *other = SubObject(*prop, read, depth);
      ASSERT_NE(other, nullptr) << name;
      const auto *items = dynamic_cast<const TCollection *>(sub);
      const auto *other_items = dynamic_cast<const TCollection *>(other);
      if (!items) {
        ExpectSameStreamedValues(*sub, *other, name + ".", depth + 1);
        continue;
      }
      ASSERT_NE(other_items, nullptr) << name;
      ASSERT_EQ(other_items->Count(), items->Count()) << name;
      for (int i = 0; i < items->Count(); ++i)
        ExpectSameStreamedValues(*items->Items(i), *other_items->Items(i),
                                 name + "[" + std::to_string(i) + "].", depth + 1);
      continue;
    }
    if (prop->Kind() == TTypeKind::Class || prop->Kind() == TTypeKind::Method ||
        !prop->IsReadable() || !prop->IsStored(&written))
      continue;
    EXPECT_EQ(prop->GetValue(&read).ToString(), prop->GetValue(&written).ToString()) << name;
  }
}

// The object as a stream root: a component itself, a value object under a holder.
TOwned<TComponent> AsRoot(TOwned<TObject> object) {
  if (auto *component = dynamic_cast<TComponent *>(object.get())) {
    object.release();
    return TOwned<TComponent>(component);
  }
  return MakeOwned<TValueHolder>(nullptr, std::move(object));
}

TEST_P(ClassTables, WrittenAndReadBackHoldsTheSameStreamedValues) {
  TOwned<TObject> made = Make(Class(), owner);
  if (!made)
    GTEST_SKIP() << Class().Name() << " is not made by name";
  if (!dynamic_cast<TPersistent *>(made.get()) || dynamic_cast<TCollectionItem *>(made.get()))
    GTEST_SKIP() << Class().Name() << " is not streamed";
  const TOwned<TComponent> written = AsRoot(std::move(made));
  const TOwned<TComponent> read = AsRoot(Make(Class(), other_owner)); // names stay free
  ChangeStreamedValues(*written, 0, [&] { return Written(*written); });

  const std::string bytes = Written(*written);
  Read(bytes, *read);
  ExpectSameStreamedValues(*written, *read, Class().Name() + ".", 0);
  EXPECT_EQ(Written(*read), bytes); // nothing lost or added on the way, defined data included
}

// --- enumeration names ---------------------------------------------------------------------------

void ExpectDistinctNames(const TEnumInfo &info, const std::string &where) {
  EXPECT_GT(info.Count(), 0) << where;
  std::set<std::string> seen;
  for (int i = 0; i < info.Count(); ++i) {
    const std::string &name = info.Name(i);
    EXPECT_FALSE(name.empty()) << where << " value " << i;
    EXPECT_TRUE(seen.insert(LowerCase(name)).second) << where << ": " << name << " twice";
    EXPECT_EQ(info.Value(name), i) << where << ": " << name;
  }
}

TEST_P(ClassTables, EnumerationsHaveDistinctNamesSettableByName) {
  const TOwned<TObject> object = Make(Class(), owner);
  for (const TPropInfo *prop : Class().Properties()) {
    if (prop->Kind() != TTypeKind::Enumeration && prop->Kind() != TTypeKind::Set)
      continue;
    const std::string where = Class().Name() + "." + prop->Name();
    ASSERT_NE(prop->EnumInfo(), nullptr) << where;
    const TEnumInfo &info = *prop->EnumInfo();
    ExpectDistinctNames(info, where);
    if (!object || prop->Kind() != TTypeKind::Enumeration || !prop->IsWritable())
      continue;
    for (int i = 0; i < info.Count(); ++i) {
      const int64_t before = prop->GetOrd(object.get());
      ASSERT_TRUE(prop->SetValue(object.get(), Variant(info.Name(i)))) << where << " " << i;
      const int64_t after = prop->GetOrd(object.get());
      if (after == before && before != i)
        continue; // the setter refuses this value here
      EXPECT_EQ(after, i) << where;
      EXPECT_EQ(prop->GetValueName(object.get()), info.Name(i)) << where;
    }
  }
}

std::string ClassName(const testing::TestParamInfo<const TClassInfo *> &info) {
  return info.param->Name();
}

INSTANTIATE_TEST_SUITE_P(Registered, ClassTables, testing::ValuesIn(EveryClass()), ClassName);

// The registry lists what the layers register, and nothing twice.
TEST(ClassRegistry, ListsEveryRegisteredClassOnceByName) {
  const std::vector<const TClassInfo *> classes = EveryClass();
  std::set<std::string> names;
  for (const TClassInfo *cls : classes) {
    EXPECT_TRUE(names.insert(LowerCase(cls->Name())).second) << cls->Name();
    EXPECT_EQ(FindClass(LowerCase(cls->Name())), cls);
  }
  for (const char *name : {"TXTimer", "TXHTTPGet", "TkpBrush", "TkpFont", "TkpBitmap"})
    EXPECT_TRUE(names.count(LowerCase(name))) << name;
}

// --- classes reached through properties ----------------------------------------------------------

// What the walk over the object rows found: each class with where it was first reached
// ("TkpScene.GuiderLine", "TkpColorKeyAnimation.Keys[]"), and the classes an object holds or a
// collection makes, which exist whether or not the registry can make them by name.
struct Reached {
  std::map<const TClassInfo *, std::string> classes;
  std::set<const TClassInfo *> held;
};

void WalkProperties(const TClassInfo &cls, const TObject *instance, const std::string &path,
                    int depth, Reached &reached);

// Records Class under Path and, the first time, walks its rows: through a fresh instance when
// the registry can make one, else by their declared classes alone.
void Reach(const TClassInfo &cls, const std::string &path, Reached &reached) {
  if (!reached.classes.emplace(&cls, path).second)
    return;
  TLocal<TComponent> owner{nullptr};
  const TOwned<TObject> object = Make(cls, owner);
  WalkProperties(cls, object.get(), cls.Name() + ".", 0, reached);
}

// Each object row reaches its declared class; on an instance also the class of the object it
// holds and a collection's item class, and a held value object is walked with its instance.
void WalkProperties(const TClassInfo &cls, const TObject *instance, const std::string &path,
                    int depth, Reached &reached) {
  for (const TPropInfo *prop : cls.Properties()) {
    if (prop->Kind() != TTypeKind::Class)
      continue;
    const std::string name = path + prop->Name();
    if (const TClassInfo *declared = prop->PropClass())
      Reach(*declared, name, reached);
    const TObject *sub =
        instance && prop->IsReadable() ? SubObject(*prop, *instance, depth) : nullptr;
    if (!sub)
      continue;
    if (const auto *collection = dynamic_cast<const TCollection *>(sub)) {
      reached.held.insert(&collection->ItemClass());
      Reach(collection->ItemClass(), name + "[]", reached);
    }
    reached.held.insert(&sub->ClassInfo());
    Reach(sub->ClassInfo(), name, reached);
    WalkProperties(sub->ClassInfo(), sub, name + ".", depth + 1, reached);
  }
}

// A value class that exists in objects: made by name, held by an object or made by a collection.
// Component classes are left out: a row declaring one refers to a component made elsewhere, and
// its declared class (TComponent, TWinControl, TBasicAction) is only the bound of what it takes.
bool MustBeRegistered(const TClassInfo &cls, const Reached &reached) {
  if (IsComponentClass(cls))
    return false;
  if (reached.held.count(&cls))
    return true;
  TLocal<TComponent> owner{nullptr};
  return Make(cls, owner) != nullptr;
}

TEST(ClassRegistry, RegistersEveryValueClassReachedThroughAProperty) {
  Reached reached;
  for (const TClassInfo *cls : EveryClass())
    Reach(*cls, cls->Name(), reached);
  EXPECT_GT(reached.held.size(), 20u); // the walk sees held objects at all
  for (const auto &[cls, path] : reached.classes)
    if (FindClass(cls->Name()) != cls && MustBeRegistered(*cls, reached))
      ADD_FAILURE() << cls->Name() << " (reached through " << path << ") is not registered";
}

} // namespace
