/*
 * Reads the look of drawn menus out of the toolkit's menu template and compares its colours, sizes
 * and font, then installs and removes that source to see the built-in look return.
 */
#include "forms/drawn_menu.h"
#include "tests/vector/controls/controls_fixture.h"
#include "vector/controls/kp_menu_look.h"

using namespace controls_testing;

namespace {

using MenuLookTest = ControlsTest;

TEST_F(MenuLookTest, TheMenuTemplateGivesTheDrawnMenusTheirLook) {
  TMenuLook look;
  ASSERT_TRUE(ReadToolkitMenuLook(look));
  EXPECT_EQ(look.Background, 0xFF30343Cu);
  EXPECT_EQ(look.Frame, 0xFF4D5360u);
  EXPECT_EQ(look.Text, 0xFFE6E8EBu);
  EXPECT_EQ(look.DisabledText, 0xFF7A808Au);
  EXPECT_EQ(look.Highlight, 0xFF4D9FFFu);
  EXPECT_EQ(look.HighlightText, 0xFFFFFFFFu);
  EXPECT_EQ(look.Separator, 0xFF454A55u);
  EXPECT_EQ(look.ItemHeight, 24);
  EXPECT_EQ(look.Padding, 3);
  EXPECT_EQ(look.FontFamily, "DejaVu Sans");
  EXPECT_EQ(look.FontSize, 12);
}

TEST_F(MenuLookTest, RemovingTheSourceBringsThePlainLookBack) {
  InstallToolkitMenuLook();
  TMenuLook look;
  // A background unlike the template's, set after the install, so removal must also drop a look
  // set by hand.
  look.Background = 0xFF010203u;
  SetMenuLook(look);
  RemoveToolkitMenuLook();
  EXPECT_EQ(MenuLook().Background, TDrawnMenuPresenter::kBackground);
}

} // namespace
