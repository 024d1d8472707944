// Published tables of the value classes: what a stream writes, property paths, Assign. Defaults
// and value names of every registered class are checked by tests/class_tables.
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_path_data.h"
#include "vector/graphics/kp_pen.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_size_constraints.h"
#include "vector/graphics/kp_transform.h"
#include "vector/graphics/kp_wide_string_list.h"

#include "rtl/class_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Which properties a stream would write of a fresh object and after changes.
std::vector<std::string> Written(const TObject &object) {
  std::vector<std::string> names;
  for (const TPropInfo *p : object.ClassInfo().Properties())
    if (p->IsStored(&object) && !p->IsDefaultValue(&object) && p->Kind() != TTypeKind::Class)
      names.push_back(p->Name());
  return names;
}

TEST(ValueClassTables, OnlyValuesOffTheirDefaultsAreWritten) {
  XPen pen;
  EXPECT_TRUE(Written(pen).empty());
  pen.SetEnabled(true);
  pen.SetColor(0xFFFF0000);
  pen.SetStyle(plDashDash);
  EXPECT_EQ(Written(pen), (std::vector<std::string>{"Enabled", "Color", "Style"}));
  EXPECT_EQ(pen.ClassInfo().FindProperty("style")->GetValueName(&pen), "plDashDash");

  TkpSizeConstraints constraints;
  constraints.SetMinWidth(5);
  EXPECT_EQ(Written(constraints), (std::vector<std::string>{"MinWidth"}));

  TkpBounds bounds({1, 2, 3, 4});
  bounds.SetLeft(9); // edges travel in the "Rect" text only
  EXPECT_TRUE(Written(bounds).empty());
  TkpPosition position({0.5f, 0.5f});
  position.SetX(3);
  EXPECT_TRUE(Written(position).empty());

  TkpPathData path;
  path.SetData("M 1,1 L 2,2");
  EXPECT_TRUE(Written(path).empty()); // the points travel in the binary "Path"
  path.SetResourceName("Glyph");
  EXPECT_EQ(Written(path), (std::vector<std::string>{"ResourceName"}));
}

TEST(ValueClassTables, PropertyPathsReachNestedPositions) {
  TkpTransform transform;
  ASSERT_TRUE(SetPropValue(&transform, "Scale.X", Variant(2.0)));
  ASSERT_TRUE(SetPropValue(&transform, "position.y", Variant(7.0)));
  EXPECT_EQ(transform.Matrix().m11, 2);
  EXPECT_EQ(transform.Matrix().m32, 7);
  EXPECT_EQ(GetPropValue(&transform, "RotateCenter.X").ToDouble(), 0.5);
  TkpPathData path;
  ASSERT_TRUE(SetPropValue(&path, "Data", Variant(std::string("M 1,2 L 3,4"))));
  EXPECT_EQ(path.Count(), 2);
}

TEST(ValueClassTables, AssignRefusesOtherClasses) {
  TkpPosition position;
  TkpBounds bounds;
  EXPECT_FALSE(position.Assign(&bounds));
  EXPECT_FALSE(bounds.Assign(nullptr));
  TkpSizeConstraints constraints;
  EXPECT_FALSE(constraints.Assign(&position));
  TkpWideStringList list, other;
  other.Add(u"x");
  EXPECT_TRUE(list.Assign(&other));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(list.Assign(&position));
}

} // namespace
