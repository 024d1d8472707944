/*
 * Starts the toolkit with the core and widget registrations together and checks which classes can
 * be found by name and under which category they are listed.
 */
#include "widgets/kp_widget_classes.h"

#include "rtl/class_info.h"
#include "vector/core/kp_core_classes.h"
#include "vector/graphics/kp_registry.h"
#include "vector/graphics/kp_toolkit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the first entry with that class name; a class that is not listed gives an empty string and
// fails the comparisons below.
std::string CategoryOf(const std::string &name) {
  for (const auto &[category, cls] : ObjectList())
    if (cls->Name() == name)
      return category;
  return {};
}

TEST(WidgetStartup, TheToolkitRegistersTheSettingsAndTheSwitchUnderAnimations) {
  RegisterCoreToolkit();
  RegisterWidgetToolkit();
  RegisterWidgetToolkit(); // adds nothing twice
  ASSERT_TRUE(InitToolkit());
  EXPECT_NE(FindClass("XBackGround"), nullptr);
  EXPECT_NE(FindClass("TkpColorize"), nullptr);
  EXPECT_EQ(CategoryOf("TkpBitmapAnimationEx"), "Animations");
  EXPECT_EQ(CategoryOf("TkpPositionAnimation"), "Animations"); // the core's, not a second copy
  EXPECT_EQ(FindClass("TkpScaleAnimation"), nullptr);          // made by code only
  DoneToolkit();
}

} // namespace
