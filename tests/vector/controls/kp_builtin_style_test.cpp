// The built-in style with the controls layer's classes registered: every template applies, and
// the round parts of buttons and icons draw round.

#include "tests/vector/controls/controls_fixture.h"

#include "rtl/class_info.h"
#include "rtl/stream_format_tree.h"
#include "vector/controls/kp_text_control.h"
#include "vector/core/kp_default_style.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using controls_testing::ControlsTest;
using controls_testing::Near;

bool AllRegistered(const TStreamComponent &record) {
  if (!FindClass(record.ClassName))
    return false;
  for (const TStreamComponent &child : record.Children)
    if (!AllRegistered(child))
      return false;
  return true;
}

TEST_F(ControlsTest, EveryTemplateOfTheBuiltinStyleApplies) {
  TStreamComponent tree;
  ASSERT_TRUE(LoadStreamTree(EmbeddedDefaultStyle(), tree));
  int applied = 0;
  for (const TStreamComponent &record : tree.Children) {
    if (record.ClassName == "TkpBrushObject")
      continue;
    const TStreamProperty *name = FindStreamProperty(record.Properties, "ResourceName");
    ASSERT_NE(name, nullptr) << record.ClassName;
    EXPECT_TRUE(AllRegistered(record)) << name->Value.Bytes;
    auto *panel = Add<TkpPanel>(0, 0, 40, 30);
    panel->SetResource(name->Value.Bytes);
    DrawAll();
    ASSERT_NE(panel->StyleObject(), nullptr) << name->Value.Bytes;
    EXPECT_EQ(panel->StyleObject()->ClassName(), record.ClassName) << name->Value.Bytes;
    panel->Free();
    ++applied;
  }
  EXPECT_EQ(applied, 125); // all but the brush resource "grad"
}

// A template stretched over a box: Inside shows Fill, Outside (within the box) shows nothing.
struct RoundCase {
  const char *style;
  float w, h;
  int inside_x, inside_y;
  TkpColor fill;
  int outside_x, outside_y;
};
class RoundParts : public ControlsTest, public testing::WithParamInterface<RoundCase> {};

TEST_P(RoundParts, StayRoundInTheirBox) {
  const RoundCase &c = GetParam();
  auto *panel = Add<TkpPanel>(0, 0, c.w, c.h);
  panel->SetResource(c.style);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(c.inside_x, c.inside_y), c.fill, 8))
      << std::hex << Pixel(c.inside_x, c.inside_y);
  EXPECT_EQ(Pixel(c.outside_x, c.outside_y), 0u) << std::hex << Pixel(c.outside_x, c.outside_y);
}

INSTANTIATE_TEST_SUITE_P(
    BuiltinStyle, RoundParts,
    testing::Values(
        // A circle button stretched wide stays a circle of the box's height, centred.
        RoundCase{"circlebuttonstyle", 40, 28, 20, 14, 0xFF30343C, 3, 14},
        RoundCase{"hudcirclebuttonstyle", 40, 28, 20, 14, 0x33FFFFFF, 3, 14},
        RoundCase{"iconconfirmation", 32, 32, 16, 3, 0xFF4D9FFF, 3, 3}),
    [](const testing::TestParamInfo<RoundCase> &case_info) {
      return std::string(case_info.param.style);
    });

} // namespace
