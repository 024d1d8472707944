/*
 * Creates a material by its class name and sets and reads its properties as text paths, through
 * the class tables alone. Registration must come before the lookup by name.
 */
#include "rtl/class_info.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_classes.h"
#include "scene3d/dv_font.h"
#include "scene3d/dv_material.h"

#include <gtest/gtest.h>

namespace {

// An enumeration of another size would fail here at compile time.
static_assert(sizeof(TdvTexMode) == 1 && sizeof(TdvShadeMode) == 1 && sizeof(TdvFillMode) == 1 &&
              sizeof(TdvFontStyle) == 1 && sizeof(TdvCanvasState) == 1 && sizeof(TdvQuality) == 1);

// Defaults, stream round trips and value names of every class: tests/class_tables.
TEST(ValueClassTables, EnumerationsAreOneByteAndReachableByPath) {
  RegisterScene3DClasses();
  TObject *material = CreateObjectByName("TdvMaterial");
  ASSERT_NE(material, nullptr);
  // The lower-case name still finds BitmapMode, and the value is given by its name.
  ASSERT_TRUE(SetPropValue(material, "bitmapmode", Variant("dvTexReplace")));
  EXPECT_EQ(material->ClassInfo().FindProperty("BitmapMode")->GetValueName(material),
            "dvTexReplace");
  ASSERT_TRUE(SetPropValue(material, "BitmapRect.Right", Variant(8.0)));
  EXPECT_EQ(GetPropValue(material, "BitmapRect.Right").ToDouble(), 8.0);
  material->Free();
}

} // namespace
