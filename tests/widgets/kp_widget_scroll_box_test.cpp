/*
 * Puts scroll boxes, slide layers and plain layers into a 100 x 80 scene and checks the ranges,
 * offsets, hits and pixels that result. A typical test makes a box, gives it content, moves it
 * through a bar, the wheel or a setter, and compares the bar's value with the content's offset,
 * which is its negative: value 150 goes with offset -150. Offsets set from code glide by default,
 * so a test either advances the clock with Ticks or turns the animated change off before it reads
 * the final place. Pixels and paint counts are read after DrawAll.
 */
#include "widgets/kp_widget_layer.h"
#include "widgets/kp_widget_scroll_box.h"

#include "rtl/class_info.h"
#include "tests/support/expected_failures.h"
#include "tests/vector/core/visual_fixture.h"
#include "tests/widgets/widget_fixture.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/controls/kp_track.h"
#include "vector/core/kp_default_style.h"
#include "vector/core/kp_position_animation.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_registry.h"
#include "widgets/kp_widget_animations.h"
#include "widgets/kp_widget_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using core_testing::Near;
using core_testing::VisualTest;

constexpr TkpColor kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

class ScrollBoxTest : public VisualTest {
protected:
  ScrollBoxTest() { RegisterWidgetClasses(); }

  // A box that fills the 100 x 80 scene.
  template <class T = TkeScrollBox> T *Make() {
    // The box has no owner. Tests that make one per table row free it at the end of the row, so
    // that the next box has the scene to itself.
    auto *box = new T(nullptr);
    box->SetBounds(0, 0, 100, 80);
    scene->AddObject(box);
    return box;
  }
  // A box of W x H at (X, Y) in Box's content.
  TTestBox *Child(TkeScrollBox *box, float x, float y, float w, float h, TkpColor color = kGreen) {
    TTestBox *child = Box(x, y, w, h, color);
    // Added to the box itself, the child still ends up in Content(), as the child count in the
    // stream test shows, so x and y move with the scroll offset.
    box->AddObject(child);
    return child;
  }
};

// --- layout ------------------------------------------------------------------------------------

TEST_F(ScrollBoxTest, BarsShowByStyleAndAutoHide) {
  struct Case {
    TkpScrollbarStyle style;
    bool auto_hide;
    float content_w, content_h;
    bool h_shown, v_shown;
  };
  // Auto-hide drops the bar of an axis whose content fits, and the style masks bars whatever the
  // content: 300 x 300 under xsbHorz shows just the horizontal one. No size lies between the view
  // with and without an 18 unit bar (82 to 100 across, 62 to 80 down), so one bar never forces the
  // other here.
  const Case cases[] = {
      {xsbBoth, true, 50, 50, false, false},    {xsbBoth, false, 50, 50, true, true},
      {xsbBoth, true, 300, 50, true, false},    {xsbBoth, true, 50, 300, false, true},
      {xsbHorz, true, 300, 300, true, false},   {xsbVert, false, 50, 50, false, true},
      {xsbNone, false, 300, 300, false, false},
  };
  for (const Case &c : cases) {
    TkeScrollBox *box = Make();
    Child(box, 0, 0, c.content_w, c.content_h);
    box->SetScrollBarAutoHide(c.auto_hide);
    box->SetScrollBarStyle(c.style);
    box->Realign();
    const std::string which = std::to_string(c.style) + " " + std::to_string(c.auto_hide) + " " +
                              std::to_string(c.content_w) + "x" + std::to_string(c.content_h);
    EXPECT_EQ(box->HScrollBar()->Visible(), c.h_shown) << which;
    EXPECT_EQ(box->VScrollBar()->Visible(), c.v_shown) << which;
    // Enabled follows the content size alone, not visibility. With xsbNone and 300 x 300 both bars
    // are hidden yet enabled; with xsbVert and 50 x 50 the vertical bar is visible but disabled.
    EXPECT_EQ(box->HScrollBar()->Enabled(), c.content_w > 100) << which;
    EXPECT_EQ(box->VScrollBar()->Enabled(), c.content_h > 80) << which;
    box->Free();
  }
}

TEST_F(ScrollBoxTest, AWideContentGetsAFullWidthBarAndItsRange) {
  TkeScrollBox *box = Make();
  Child(box, 0, 0, 300, 40);
  TkpScrollBar *bar = box->HScrollBar();
  EXPECT_EQ(bar->Height(), 18);
  EXPECT_EQ(box->VScrollBar()->Width(), 18);
  EXPECT_EQ(bar->Width(), 100);
  // The bar sits at the bottom edge: 80 - 18 = 62. Its width stays the full 100, since the 40 high
  // content needs no vertical bar beside it.
  EXPECT_EQ(bar->Top(), 62);
  EXPECT_EQ(bar->ViewportSize(), 100);
  EXPECT_EQ(bar->Max(), 300);
  EXPECT_EQ(box->ScrollWidth(), 300);
  // The bar drives the content, and only the view is left for it.
  bar->SetValue(150);
  EXPECT_EQ(box->ScrollLeft(), -150);
  // The clip is in the content's own coordinates, so it moves with the offset: 150 to 150 + 100
  // across, and 80 - 18 = 62 down because the horizontal bar covers the rest.
  EXPECT_EQ(box->Content()->GetClipRect(), (TkpRect{150, 0, 250, 62}));
  // The bars lie over the content.
  EXPECT_EQ(box->Children(box->ChildrenCount() - 1), box->VScrollBar());
  EXPECT_EQ(box->Children(box->ChildrenCount() - 2), bar);
}

TEST_F(ScrollBoxTest, ANegativeChildReachesBelowZeroOnlyAcross) {
  TkeScrollBox *box = Make();
  Child(box, -40, -30, 20, 20);
  // Across, the range starts at the child's left edge, so its length is 40 + 100 = 140. Down, the
  // minimum stays 0, but the 30 units above zero still lengthen the range: 30 + 80 = 110.
  EXPECT_EQ(box->HScrollBar()->Min(), -40);
  EXPECT_EQ(box->VScrollBar()->Min(), 0);
  EXPECT_EQ(box->VScrollBar()->Max(), 110);
  EXPECT_EQ(box->ScrollWidth(), 140);
  EXPECT_EQ(box->ScrollHeight(), 110);
}

TEST_F(ScrollBoxTest, BrokenPositionsKeepTheRangesFinite) {
  TkeScrollBox *box = Make();
  // Three kinds of bad geometry: a finite but huge position, an infinity with a NaN, and a
  // position and height that are finite alone but overflow a float when added (3e38 + 3e38).
  Child(box, 1e30f, 0, 10, 10);
  Child(box, -INFINITY, NAN, 10, 10);
  Child(box, 0, 3e38f, 10, 3e38f);
  for (TkpScrollBar *bar : {box->HScrollBar(), box->VScrollBar()}) {
    EXPECT_TRUE(std::isfinite(bar->Min()));
    EXPECT_TRUE(std::isfinite(bar->Max()));
    EXPECT_LE(bar->Max(), 2 * kTrackLimit);
    // A bar must also clamp what it is given, or the infinity would pass into the content's
    // offset.
    bar->SetValue(INFINITY);
    EXPECT_TRUE(std::isfinite(bar->Value()));
  }
  EXPECT_TRUE(std::isfinite(box->ScrollWidth()));
  EXPECT_TRUE(std::isfinite(box->ScrollHeight()));
  DrawAll(); // and it still paints
}

// --- scrolling ---------------------------------------------------------------------------------

TEST_F(ScrollBoxTest, ANotchOfTheWheelMovesTwentyFourUnits) {
  struct Case {
    TkpScrollbarStyle style;
    bool disabled;
    float moved;
  };
  // The content is 400 high in an 80 high view, so there is room to scroll in all three cases. A
  // box without bars ignores the wheel just as one with the wheel disabled does.
  for (const Case &c :
       {Case{xsbBoth, false, 24}, Case{xsbNone, false, 0}, Case{xsbBoth, true, 0}}) {
    TkeScrollBox *box = Make();
    Child(box, 0, 0, 50, 400);
    box->SetScrollBarStyle(c.style);
    box->SetDisableMouseWheel(c.disabled);
    // No style is loaded: the bars have no template and still keep their values.
    ASSERT_EQ(box->VScrollBar()->StyleObject(), nullptr);
    // MouseWheel carries no position, so the pointer is first moved over the box.
    scene->MouseMove({}, 40, 40);
    scene->MouseWheel({}, -120);
    EXPECT_EQ(box->VScrollBar()->Value(), c.moved);
    EXPECT_EQ(box->ScrollTop(), -c.moved);
    box->Free();
  }
}

TEST_F(ScrollBoxTest, WithTheBuiltInStyleTheBarsTakeTheirTemplateAndScrollAlike) {
  RegisterControlsClasses();
  ASSERT_NE(LoadDefaultStyle(), nullptr);
  TkeScrollBox *box = Make();
  Child(box, 0, 0, 300, 400);
  DrawAll();
  EXPECT_NE(box->VScrollBar()->StyleObject(), nullptr);
  scene->MouseMove({}, 40, 40);
  scene->MouseWheel({}, -120);
  EXPECT_EQ(box->VScrollBar()->Value(), 24);
  EXPECT_EQ(box->ScrollTop(), -24);
  DrawAll();
  // The loaded style outlives the box, and the wheel test without a style expects bars that have
  // no template, so it is released here.
  FreeDefaultStyle();
}

TEST_F(ScrollBoxTest, ScrollingGlidesAndTheSamePlaceStartsNothing) {
  TkeScrollBox *box = Make();
  // With no visible bar the offset is driven by the scroll animation alone.
  box->SetScrollBarStyle(xsbNone);
  Child(box, 0, 0, 50, 400);
  TkpPositionAnimation *scroll = box->ScrollAnimation();
  box->SetScrollTop(0);
  EXPECT_FALSE(scroll->Running());
  box->SetScrollTop(-100);
  EXPECT_TRUE(scroll->Running());
  // Two ticks must land strictly between start and end, which tells a glide from a jump; ten more
  // are enough to finish it.
  Ticks(2);
  EXPECT_LT(box->ScrollTop(), 0);
  EXPECT_GT(box->ScrollTop(), -100);
  Ticks(10);
  EXPECT_FLOAT_EQ(box->ScrollTop(), -100);
  EXPECT_EQ(box->ScrollLeft(), 0);
  box->SetEnabledAnimateChange(false);
  // The content is 50 wide in a 100 wide view, yet -20 is taken as given: without bars the offset
  // isn't held to a range.
  box->SetScrollLeft(-20);
  EXPECT_FALSE(scroll->Running());
  EXPECT_EQ(box->ScrollLeft(), -20);
}

TEST_F(ScrollBoxTest, AVisibleBarTakesAProgrammaticScrollWithinItsRange) {
  TkeScrollBox *box = Make();
  Child(box, 0, 0, 50, 400);
  box->SetEnabledAnimateChange(false);
  box->SetScrollTop(-100);
  EXPECT_EQ(box->VScrollBar()->Value(), 100);
  // A new layout must keep the place and not reset it to the start.
  box->Realign();
  EXPECT_EQ(box->ScrollTop(), -100);
  box->SetScrollTop(-5000); // beyond the end
  // A visible bar limits the offset to its range, so -5000 stops at -(400 - 80) = -320, where the
  // content's end meets the bottom of the view.
  EXPECT_EQ(box->ScrollTop(), -(400 - 80));
}

TEST_F(ScrollBoxTest, ChildrenOutsideTheViewAreNeitherPaintedNorHit) {
  TkeScrollBox *box = Make();
  std::vector<TTestBox *> rows;
  for (int i = 0; i < 40; ++i)
    rows.push_back(Child(box, 0, static_cast<float>(i) * 20, 60, 20));
  // Scroll before the first DrawAll: the paint counts only grow, so an earlier draw at offset 0
  // would have counted the top rows too. Rows are 20 high, so 200 to 280 holds rows 10 to 13.
  box->VScrollBar()->SetValue(200); // rows 10 .. 13 show
  DrawAll();
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(rows[static_cast<size_t>(i)]->paints > 0, i >= 10 && i <= 13) << i;
  EXPECT_EQ(scene->ObjectAt(30, 5), rows[10]);
  EXPECT_EQ(scene->ObjectAt(30, 75), rows[13]);
  // Under the bar, and past the box, nothing of the content is hit.
  EXPECT_NE(scene->ObjectAt(90, 5), rows[10]);
  // Point y 85 plus the offset of 200 would fall in row 14, but it lies below the 80 high box, so
  // the content must refuse it.
  EXPECT_EQ(box->Content()->ObjectByPoint(30, 85), nullptr);
}

// --- look --------------------------------------------------------------------------------------

TEST_F(ScrollBoxTest, TheBorderIsDrawnOverTheContentAndStaysWhileItScrolls) {
  TkeScrollBox *box = Make();
  EXPECT_TRUE(box->EffectsDisabled());
  box->SetScrollBarStyle(xsbNone);
  box->Border()->SetEnabled(true);
  box->Border()->SetColor(kRed);
  box->Border()->SetSize(4);
  // As wide as the box, the content also lies beneath the 4 unit border, so a red pixel at x = 1
  // proves that the border is painted later.
  Child(box, 0, 0, 100, 400);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(1, 40), kRed));
  EXPECT_TRUE(Near(Pixel(50, 40), kGreen));
  box->SetEnabledAnimateChange(false);
  box->SetScrollTop(-200);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(1, 40), kRed));
  EXPECT_TRUE(Near(Pixel(50, 1), kRed));
  EXPECT_TRUE(Near(Pixel(50, 40), kGreen));
}

TEST_F(ScrollBoxTest, TheBoxFadesByItsOwnSettingsOnHover) {
  TkeScrollBox *box = Make();
  box->FadeIn()->SetEnabled(true);
  box->FadeIn()->SetOpacity(0.5f);
  scene->MouseMove({}, 40, 40);
  Ticks(10);
  EXPECT_FLOAT_EQ(box->Opacity(), 0.5f);
  scene->MouseMove({}, 40, 40);
  // Only the fade-in was set up, yet leaving brings the opacity back to 1.
  scene->MouseLeave();
  Ticks(10);
  EXPECT_FLOAT_EQ(box->Opacity(), 1);
}

// --- streams and registration ------------------------------------------------------------------

TEST_F(ScrollBoxTest, AStreamCarriesTheContentAndThePlace) {
  TkeScrollBox *box = Make();
  // With the glide on, the offset written to the stream could be an intermediate one instead of
  // -120.
  box->SetEnabledAnimateChange(false);
  Child(box, 0, 0, 50, 400)->SetName("row");
  box->SetScrollTop(-120);
  const std::string text = widget_test::TextOf(*box);
  EXPECT_EQ(text.find("ScrollLayout"), std::string::npos) << text;
  auto *copy = Make();
  ASSERT_TRUE(widget_test::ReadText(text, *copy));
  // The copy already has its own inner parts when it is read, so a second set coming from the
  // stream would show up in this count.
  ASSERT_EQ(copy->Content()->ChildrenCount(), 2); // the scroll animation and the row
  EXPECT_EQ(copy->VScrollBar()->Value(), 120);
  EXPECT_EQ(copy->ScrollTop(), -120);
}

TEST(WidgetLayers, JoinThePaletteInTheirOrder) {
  RegisterWidgetClasses();
  std::vector<std::string> names;
  // Repeated registrations repeat the names, and keeping the first sight of each preserves the
  // list's newest-first order.
  for (const auto &[category, cls] : ObjectList())
    if (category == "KestleVCL" &&
        (cls->Name().starts_with("TkeLayer") || cls->Name().starts_with("TkeScroll") ||
         cls->Name().starts_with("TkeSlide")))
      if (std::find(names.begin(), names.end(), cls->Name()) == names.end())
        names.push_back(cls->Name()); // the palette keeps a class once per registration
  // The palette lists the latest of a category first.
  EXPECT_EQ(names, (std::vector<std::string>{"TkeSlidePanel", "TkeSlideLayer", "TkeScrollBox",
                                             "TkeLayer"}));
}

// --- slides ------------------------------------------------------------------------------------

TEST_F(ScrollBoxTest, SlideDirectionsAreNamedInLowerCaseAndSlideTheirWay) {
  struct Case {
    std::string direction, stored;
    float left, top;
  };
  // Matching ignores case, and an unknown or empty name falls back to left. The sign is the way
  // the content moves: left gives +30 and right gives -30 across, top gives -30 and bottom +30
  // down.
  const Case cases[] = {{"up", "left", 30, 0},
                        {"Right", "right", -30, 0},
                        {"TOP", "top", 0, -30},
                        {"bottom", "bottom", 0, 30},
                        {"", "left", 30, 0}};
  for (const Case &c : cases) {
    auto *slide = Make<TkeSlideLayer>();
    EXPECT_EQ(slide->ScrollBarStyle(), xsbNone);
    slide->SetEnabledAnimateChange(false);
    slide->SetSlideValue(30);
    slide->SetSlided(true);
    slide->SetSlideDirection("top"); // from somewhere else, to see the way home
    slide->SetSlideDirection(c.direction);
    EXPECT_EQ(slide->SlideDirection(), c.stored) << c.direction;
    EXPECT_EQ(slide->SlideLeft(), c.left) << c.direction;
    EXPECT_EQ(slide->SlideTop(), c.top) << c.direction;
    slide->SetSlided(false);
    EXPECT_EQ(slide->ScrollLeft(), 0);
    EXPECT_EQ(slide->ScrollTop(), 0);
    slide->Free();
  }
}

TEST_F(ScrollBoxTest, ANewDirectionGlidesHomeOnBothAxesInOneMove) {
  auto *panel = Make<TkeSlidePanel>();
  panel->SetSlideDirection("top");
  panel->SetSlideValue(40);
  panel->SetSlided(true);
  Ticks(10);
  EXPECT_FLOAT_EQ(panel->ScrollTop(), -40);
  // Changing the direction while slid out has to clear the old axis as well as set the new one.
  // Both finish within the same ten ticks: top from -40 to 0, left from 0 to 40.
  panel->SetSlideDirection("left");
  Ticks(10);
  EXPECT_FLOAT_EQ(panel->ScrollLeft(), 40);
  EXPECT_FLOAT_EQ(panel->ScrollTop(), 0);
}

// --- layer -------------------------------------------------------------------------------------

TEST_F(ScrollBoxTest, ALayerValueRunsTheScriptOnlyWithoutAHandler) {
  auto *layer = new TkeLayer(nullptr);
  layer->SetBounds(0, 0, 100, 80);
  scene->AddObject(layer);
  EXPECT_TRUE(layer->ClipChildren());
  auto *runner = new TRecordingRunner(nullptr);
  layer->SetScripter(runner);
  layer->SetHandlerName(TkpHandler::OnChange_, "changed");
  layer->SetValue(u"a");
  EXPECT_EQ(runner->calls.size(), 1u);
  int changes = 0;
  // Once OnChange is assigned it replaces the script, so the runner's count stays at 1. Setting
  // the same value again notifies nobody.
  layer->OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  layer->SetValue(u"b");
  layer->SetValue(u"b");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(runner->calls.size(), 1u);
  layer->SetValue(u"B"); // case counts
  EXPECT_EQ(changes, 2);
  // The runner has no owner and isn't in the scene, so the test frees it, after the last SetValue
  // that could call it.
  runner->Free();
}

TEST_F(ScrollBoxTest, ALayerShowsItsNewContentAsATransition) {
  auto *layer = new TkeLayer(nullptr);
  layer->SetBounds(0, 0, 100, 80);
  scene->AddObject(layer);
  TTestBox *child = Box(0, 0, 100, 80, kRed, layer);
  layer->SetEnabledAnimateChange(true);
  // The content changes inside OnChange, during SetValue, so the transition runs from the red
  // picture drawn before to the green one.
  layer->OnChange = TNotifyEvent::FromFunction([&](TObject *) { child->SetColor(kGreen); });
  DrawAll();
  layer->SetValue(u"go");
  ASSERT_NE(layer->AnimateChange(), nullptr);
  EXPECT_TRUE(layer->AnimateChange()->Running());
  Ticks(30);
  EXPECT_FALSE(layer->AnimateChange()->Running());
  DrawAll();
  EXPECT_TRUE(Near(Pixel(50, 40), kGreen));
}

} // namespace
