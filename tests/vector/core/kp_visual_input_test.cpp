// Input injected through the offscreen host: hit tests, clicks, the context menu, wheel, keys,
// focus, hover and triggers, capture, automatic drags, drops, the caret and the tooltip panel.

#include "tests/vector/core/visual_fixture.h"

#include "forms/menus.h"
#include "forms/screen.h"
#include "platform/headless/headless_window_system.h"
#include "tests/support/temp_dir.h"
#include "vector/core/kp_animations.h"
#include "vector/core/kp_caret.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_position.h"

#include "rtl/class_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using core_testing::VisualTest;

constexpr TShiftState kNoShift{};

// Hit tests of a scene point against a parent at (10, 10) of 40 x 40 holding a child at (30, 30)
// of 30 x 30 (in the scene) that sticks out.
struct HitCase {
  const char *name;
  TkpPoint point;
  const char *found; // "parent", "child" or "" for none
  bool clip = false, parent_visible = true, parent_enabled = true, parent_hit = true;
  float child_opacity = 1, child_angle = 0;
};

class VisualHitTest : public VisualTest, public testing::WithParamInterface<HitCase> {};

TEST_P(VisualHitTest, FindsTheTopMostObject) {
  const HitCase &c = GetParam();
  auto *parent = Box(10, 10, 40, 40);
  auto *child = Box(20, 20, 30, 30, 0xFF00FF00u, parent);
  scene->AddObject(parent);
  parent->SetClipChildren(c.clip);
  parent->SetVisible(c.parent_visible);
  parent->SetEnabled(c.parent_enabled);
  parent->SetHitTest(c.parent_hit);
  child->SetOpacity(c.child_opacity);
  child->SetRotateAngle(c.child_angle);
  TkpObject *expected = std::string(c.found) == "parent"  ? parent
                        : std::string(c.found) == "child" ? child
                                                          : nullptr;
  EXPECT_EQ(scene->ObjectAt(c.point.X, c.point.Y), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Points, VisualHitTest,
    testing::Values(HitCase{"Inside", {20, 20}, "parent"}, HitCase{"Child", {35, 35}, "child"},
                    // Edges are outside.
                    HitCase{"LeftEdge", {10, 20}, ""}, HitCase{"RightEdge", {50, 20}, ""},
                    HitCase{"JustInside", {10.01f, 49.99f}, "parent"},
                    // Outside its parent a child is found unless the parent clips.
                    HitCase{"StickingOut", {55, 55}, "child"},
                    HitCase{"StickingOutClipped", {55, 55}, "", true},
                    // Invisible or disabled parents hide the whole branch; HitTest off does not.
                    HitCase{"Hidden", {35, 35}, "", false, false},
                    HitCase{"Disabled", {35, 35}, "", false, true, false},
                    HitCase{"NoHitTest", {20, 20}, "", false, true, true, false},
                    HitCase{"NoHitTestChild", {35, 35}, "child", false, true, true, false},
                    // Opacity plays no part.
                    HitCase{"Transparent", {35, 35}, "child", false, true, true, true, 0},
                    // Turned, only its turned rectangle hits (a diamond about (45, 45)).
                    HitCase{"TurnedCorner", {32, 32}, "parent", false, true, true, true, 1, 45},
                    HitCase{"TurnedSide", {45, 27}, "child", false, true, true, true, 1, 45}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

// A branch where nothing takes hits is passed over; it is searched again once something below it
// does, whether a part switches its hit test on or a new child joins.
TEST_F(VisualTest, ABranchTakingNoHitsIsSearchedAgainOnceItDoes) {
  auto *parent = Box(10, 10, 40, 40);
  auto *middle = Box(0, 0, 40, 40, 0xFF00FF00u, parent);
  auto *leaf = Box(0, 0, 40, 40, 0xFF0000FFu, middle);
  scene->AddObject(parent);
  for (auto *object : {parent, middle, leaf})
    object->SetHitTest(false);
  EXPECT_EQ(scene->ObjectAt(20, 20), nullptr);
  leaf->SetHitTest(true);
  EXPECT_EQ(scene->ObjectAt(20, 20), leaf);
  leaf->SetHitTest(false);
  EXPECT_EQ(scene->ObjectAt(20, 20), nullptr);
  auto *late = Box(0, 0, 40, 40, 0xFFFFFF00u, middle);
  EXPECT_EQ(scene->ObjectAt(20, 20), late);
}

TEST_F(VisualTest, ANonVisualRootLastHidesTheOtherRoots) {
  Root(0, 0, 50, 50);
  auto *plain = new TkpObject(nullptr);
  scene->AddObject(plain);
  EXPECT_EQ(scene->ObjectAt(10, 10), nullptr);
}

class VisualInput : public VisualTest {
protected:
  VisualInput() {
    root = Root(0, 0, 100, 80, 0);
    root->SetHitTest(false);
    button = Box(10, 10, 30, 20, 0xFF00FF00u, root);
    other = Box(60, 10, 30, 20, 0xFF0000FFu, root);
    button->OnClick = TNotifyEvent::FromFunction([this](TObject *) { ++clicks; });
    button->OnDblClick = TNotifyEvent::FromFunction([this](TObject *) { ++double_clicks; });
  }
  void Click(float x, float y, TShiftState shift = {}) {
    scene->MouseDown(mbLeft, shift, x, y);
    scene->MouseUp(mbLeft, shift, x, y);
  }
  TTestBox *root = nullptr, *button = nullptr, *other = nullptr;
  int clicks = 0, double_clicks = 0;
};

TEST_F(VisualInput, APressAndReleaseInsideClicksOnce) {
  Click(20, 20);
  EXPECT_EQ(clicks, 1);
  // Released elsewhere: the captured object gets the release outside itself, and no click.
  button->SetAutoCapture(true);
  scene->MouseDown(mbLeft, {ssLeft}, 20, 20);
  EXPECT_EQ(scene->GetCaptured(), button);
  EXPECT_TRUE(button->IsPressed());
  scene->MouseUp(mbLeft, {}, 70, 20);
  EXPECT_EQ(scene->GetCaptured(), nullptr);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(clicks, 1);
  // A double click gives a double-click event and no click.
  scene->MouseDown(mbLeft, {ssLeft, ssDouble}, 20, 20);
  scene->MouseUp(mbLeft, {}, 20, 20);
  EXPECT_EQ(double_clicks, 1);
  EXPECT_EQ(clicks, 1);
  // The host may forbid the click (the window moved meanwhile).
  scene->MouseDown(mbLeft, {}, 20, 20);
  button->SetClickAllowed(false);
  button->MouseUp(mbLeft, {}, 10, 10);
  EXPECT_EQ(clicks, 1);
}

TEST_F(VisualInput, ShiftHeldGivesNoClick) {
  plat::HeadlessWindowSystem keys(loop);
  plat::set_active_window_system(&keys);
  keys.key_down(0x10);
  Click(20, 20, {ssShift});
  keys.key_up(0x10);
  Click(20, 20);
  plat::set_active_window_system(nullptr);
  EXPECT_EQ(clicks, 1);
}

TEST_F(VisualInput, ARightPressOpensTheContextMenuAtItsScreenPoint) {
  TLocal<TPopupMenu> menu{nullptr};
  TComponent *opened_for = nullptr;
  TPoint at{};
  menu.OnPopup = TNotifyEvent::FromFunction([&](TObject *sender) {
    auto *m = static_cast<TPopupMenu *>(sender);
    opened_for = m->PopupComponent();
    at = m->PopupPoint();
  });
  button->SetPopupMenu(&menu);
  button->SetAutoCapture(true);
  scene->SetScreenOrigin({100, 200});
  scene->BeginDrag();
  scene->MouseDown(mbRight, {}, 20.4f, 15.6f);
  EXPECT_EQ(opened_for, button);
  EXPECT_EQ(at.X, 120);
  EXPECT_EQ(at.Y, 215);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(scene->GetCaptured(), nullptr);
  EXPECT_FALSE(scene->IsDragging()); // the window drag ends
  // The menu key: at the object's centre, and no key event.
  int keys = 0;
  button->OnKeyDown =
      TkpKeyEvent::FromFunction([&](TObject *, uint16_t &, char16_t &, TShiftState) { ++keys; });
  button->SetCanFocused(true);
  button->SetFocus();
  opened_for = nullptr;
  scene->KeyDown(93, 0, {});
  EXPECT_EQ(opened_for, button);
  EXPECT_EQ(at.X, 125);
  EXPECT_EQ(at.Y, 220);
  EXPECT_EQ(keys, 0);
  scene->KeyDown('A', u'a', {});
  EXPECT_EQ(keys, 1);
  button->SetPopupMenu(nullptr);
}

TEST_F(VisualInput, WithoutAMenuTheScenePopupShowsModally) {
  auto *popup = new TTestModalPopup(nullptr);
  root->AddObject(popup);
  popup->SetVisible(false);
  button->SetPopup(popup);
  scene->MouseDown(mbRight, {}, 20, 20);
  EXPECT_EQ(popup->modal_runs, 1);
  EXPECT_FALSE(popup->stays_open_when_shown);
  popup->Free();
  scene->MouseDown(mbRight, {}, 20, 20); // the popup is gone: nothing
  EXPECT_EQ(button->Popup(), nullptr);
}

TEST_F(VisualInput, TheWheelGoesUpTheTreeUntilHandled) {
  auto *inner = Box(5, 5, 10, 10, 0xFF000000u, button);
  TkpPoint seen{};
  int turns = 0;
  button->OnMouseWheel = TkpMouseWheelEvent::FromFunction(
      [&](TObject *, TShiftState, int32_t delta, TkpPoint &pos, bool &handled) {
        turns += delta;
        seen = pos;
        handled = true;
      });
  scene->MouseMove({}, 17, 17);
  EXPECT_EQ(scene->Hovered(), inner);
  EXPECT_TRUE(scene->MouseWheel({}, 120));
  EXPECT_EQ(turns, 120);
  EXPECT_EQ(seen, (TkpPoint{17, 17}));
  scene->MouseMove({}, 95, 75); // over nothing that handles it
  EXPECT_FALSE(scene->MouseWheel({}, -120));
}

TEST_F(VisualInput, KeysGoToTheFocusedObjectAndDialogKeysToTheTreeFirst) {
  button->SetCanFocused(true);
  other->SetCanFocused(true);
  scene->MouseDown(mbLeft, {}, 70, 20); // a press focuses
  scene->MouseUp(mbLeft, {}, 70, 20);
  EXPECT_EQ(scene->GetFocused(), other);
  EXPECT_TRUE(other->IsFocused());
  std::vector<uint16_t> keys;
  other->OnKeyDown = TkpKeyEvent::FromFunction(
      [&](TObject *, uint16_t &key, char16_t &, TShiftState) { keys.push_back(key); });
  scene->KeyDown(0x41, u'a', {});
  scene->KeyDown(0x0D, 0, {});
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x41, 0x0D}));
  // Refused by OnCanFocused.
  button->OnCanFocused =
      TkpCanFocusedEvent::FromFunction([](TObject *, bool &can) { can = false; });
  scene->MouseDown(mbLeft, {}, 20, 20);
  EXPECT_EQ(scene->GetFocused(), other);
}

// Offers Enter to its children and eats it.
class TDialogBox : public TTestBox {
  TAMSEL_CLASS(TDialogBox, TTestBox)
public:
  using TTestBox::TTestBox;
  void DialogKey(uint16_t &key, TShiftState) override {
    if (key == 0x0D) {
      ++eaten;
      key = 0;
    }
  }
  bool EnterFocusChildren(TkpVisualObject *) override {
    ++asked;
    return true;
  }
  int eaten = 0, asked = 0;
};
TAMSEL_PUBLISH(TDialogBox, b) {}

TEST_F(VisualInput, ADialogKeyTakenByAChildReachesNoFocusedObject) {
  auto *dialog = new TDialogBox(nullptr);
  root->AddObject(dialog);
  auto *field = Box(0, 0, 5, 5, 0xFF000000u, dialog);
  field->SetCanFocused(true);
  field->SetFocus();
  EXPECT_EQ(dialog->asked, 1); // the focus asked its ancestors, and stopped at the first yes
  int keys = 0;
  field->OnKeyDown =
      TkpKeyEvent::FromFunction([&](TObject *, uint16_t &, char16_t &, TShiftState) { ++keys; });
  scene->KeyDown(0x0D, 0, {});
  EXPECT_EQ(dialog->eaten, 1);
  EXPECT_EQ(keys, 0);
}

TEST_F(VisualInput, HoverFollowsTheMouseAndStartsTriggers) {
  auto *fade = new TkpFloatAnimation(nullptr);
  fade->SetTrigger("IsMouseOver=true");
  fade->SetTriggerInverse("IsMouseOver=false");
  fade->SetPropertyName("Opacity");
  fade->SetStartValue(1);
  fade->SetStopValue(0.5f);
  fade->SetDuration(0.1f);
  button->AddObject(fade);
  std::vector<std::string> log;
  button->OnMouseEnter = TNotifyEvent::FromFunction([&](TObject *) { log.push_back("enter"); });
  button->OnMouseLeave = TNotifyEvent::FromFunction([&](TObject *) { log.push_back("leave"); });
  scene->MouseMove({}, 20, 20);
  scene->MouseMove({}, 25, 20);
  EXPECT_TRUE(button->IsMouseOver());
  Ticks(5);
  EXPECT_FLOAT_EQ(button->Opacity(), 0.5f);
  scene->MouseMove({}, 70, 20);
  EXPECT_FALSE(button->IsMouseOver());
  EXPECT_EQ(scene->Hovered(), other);
  Ticks(5);
  EXPECT_FLOAT_EQ(button->Opacity(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "leave"}));
  // While an object holds the capture, the hover stays.
  button->Capture();
  scene->MouseMove({}, 20, 20);
  EXPECT_EQ(scene->Hovered(), other);
}

TEST_F(VisualInput, AnAutomaticDragEndsWithoutAClick) {
  button->SetDragMode(plDragAutomatic);
  int ends = 0;
  button->OnDragEnd = TNotifyEvent::FromFunction([&](TObject *) { ++ends; });
  scene->MouseDown(mbLeft, {ssLeft}, 20, 20);
  EXPECT_EQ(scene->DraggedObject(), button);
  EXPECT_EQ(scene->DragRequests(), 1);
  scene->EndObjectDrag();
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(button->IsPressed());
  scene->MouseUp(mbLeft, {}, 20, 20); // the button's release after the drag
  EXPECT_EQ(clicks, 0);
}

TEST_F(VisualInput, ObjectsFreedByTheirHandlersStopThere) {
  button->OnClick = TNotifyEvent::FromFunction([this](TObject *) { button->Free(); });
  button->OnMouseUp = TkpMouseEvent::FromFunction(
      [&](TObject *, TMouseButton, TShiftState, float, float) { ++clicks; });
  Click(20, 20);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(root->ChildrenCount(), 1);
  other->OnMouseEnter = TNotifyEvent::FromFunction([this](TObject *) { other->Free(); });
  scene->MouseMove({}, 70, 20);
  EXPECT_EQ(scene->Hovered(), nullptr);
  scene->MouseMove({}, 71, 20);
}

TEST_F(VisualInput, DropsReachTheAcceptingTarget) {
  testing_support::TempDir dir;
  const WideString there = Utf8ToWide((dir / "kept.txt").string());
  const WideString gone = Utf8ToWide((dir / "gone.txt").string());
  testing_support::WriteFile(dir / "kept.txt", "x");
  TkpDragObject data;
  data.Files = {gone, there};
  EXPECT_EQ(root->FindTarget({20, 20}, data), nullptr); // nobody accepts files
  button->SetAcceptFileDragDrop(true);
  EXPECT_EQ(root->FindTarget({20, 20}, data), button);
  EXPECT_EQ(root->FindTarget({70, 20}, data), nullptr);
  // A disabled object that is no control is still a target.
  button->SetEnabled(false);
  EXPECT_EQ(root->FindTarget({20, 20}, data), button);
  std::vector<WideString> texts;
  button->OnDragDrop =
      TkpDragDropEvent::FromFunction([&](TObject *, const TkpDragObject &d, const TkpPoint &) {
        texts.push_back(TkpVisualObject::DropText(d));
      });
  button->DragEnter(data, {20, 20});
  EXPECT_TRUE(button->IsDragOver());
  button->DragDrop(data, {20, 20});
  EXPECT_FALSE(button->IsDragOver());
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], there); // the missing file is left out, and no "|" is added
  data.Files.push_back(there);
  EXPECT_EQ(TkpVisualObject::DropText(data), there + u"|" + there);
  TkpDragObject text_only;
  text_only.Data = Variant(WideString(u"some text"));
  EXPECT_EQ(TkpVisualObject::DropText(text_only), u"some text");
  // Paths of any length are plain wide texts.
  TkpDragObject long_path;
  long_path.Files = {WideString(70000, u'a')};
  EXPECT_EQ(TkpVisualObject::DropText(long_path), u"");
}

TEST_F(VisualInput, TheCaretBlinksAtAThirdOfTheClockRate) {
  button->SetCaretPos({3.5f, 4.5f});
  TkpCaret *caret = button->Caret();
  ASSERT_NE(caret, nullptr);
  EXPECT_FALSE(caret->Visible());
  EXPECT_FALSE(caret->Stored());
  EXPECT_FALSE(caret->HitTest());
  EXPECT_EQ(caret->Width(), 3);
  EXPECT_EQ(caret->Height(), 20);
  EXPECT_EQ(caret->Position()->Point(), (TkpPoint{4, 4})); // rounded, halves to even
  EXPECT_EQ(caret->Fill()->SolidColor(), 0xFF0000FFu);
  button->SetCaretSize({2, 12});
  button->SetCaretColor(0xFFFF0000u);
  EXPECT_EQ(caret->Height(), 12);
  EXPECT_EQ(caret->Fill()->SolidColor(), 0xFFFF0000u);
  EXPECT_EQ(button->CreateCaret(), caret); // made once
  button->ShowCaretProc();
  EXPECT_TRUE(caret->Visible());
  EXPECT_FLOAT_EQ(caret->Opacity(), 1);
  std::vector<float> seen;
  for (int i = 0; i < 15; ++i) {
    Ticks(1);
    seen.push_back(caret->Opacity());
  }
  // Stepped on every third tick only, by one clock step: a blink takes three times as long.
  EXPECT_EQ(seen[0], 1);
  for (size_t i = 1; i < seen.size(); ++i) {
    if (i % 3 != 2) {
      EXPECT_EQ(seen[i], seen[i - 1]) << i;
    }
  }
  EXPECT_NEAR(seen[2], 0.67f, 0.02f);
  EXPECT_NEAR(seen[5], 0.34f, 0.02f);
  EXPECT_LT(seen[8], 0.05f);
  EXPECT_GT(seen[14], seen[11]); // and it turns round
  button->HideCaret();
  EXPECT_FALSE(caret->Visible());
  // Only drawn where the object is: a caret is a style part of it.
  EXPECT_EQ(root->ObjectByPoint(14, 15), button);
}

TEST_F(VisualInput, TheTooltipPanelFadesWithTheHover) {
  auto *panel = new TTestWidget(nullptr);
  root->AddObject(panel);
  panel->SetBounds(0, 60, 40, 10);
  panel->SetOpacity(0);
  auto *inner = new TTestWidget(nullptr);
  panel->AddObject(inner);
  TLocal<TTestCore> core{nullptr};
  button->SetCore(&core);
  button->SetTooltipPanel(panel);
  button->SetTooltipPanelAutoJustPosition(true);
  button->SetTooltipPanelOffsetX(5);
  button->SetTooltipPanelOffsetY(25);
  button->SetTooltipPanelFadeInDuration(0.1f); // this short: at once
  scene->MouseMove({}, 20, 20);
  EXPECT_FLOAT_EQ(panel->Opacity(), 1);
  EXPECT_TRUE(panel->Visible());
  EXPECT_EQ(panel->Position()->Point(), (TkpPoint{15, 35}));
  EXPECT_EQ(panel->Core(), &core);
  EXPECT_EQ(inner->Core(), &core);
  // Fading out over 0.3 s.
  button->SetTooltipPanelFadeOutDuration(0.3f);
  scene->MouseMove({}, 95, 75);
  EXPECT_FLOAT_EQ(panel->Opacity(), 1);
  Ticks(4);
  EXPECT_GT(panel->Opacity(), 0);
  EXPECT_LT(panel->Opacity(), 1);
  Ticks(10);
  EXPECT_FLOAT_EQ(panel->Opacity(), 0);
  EXPECT_TRUE(panel->Visible()); // never hidden, only faded
  // A panel that is no widget is left alone.
  auto *plain = Box(0, 0, 5, 5, 0xFF000000u, root);
  plain->SetOpacity(0.3f);
  button->SetTooltipPanel(plain);
  scene->MouseMove({}, 20, 20);
  EXPECT_FLOAT_EQ(plain->Opacity(), 0.3f);
}

TEST_F(VisualTest, TheHandCursorBecomesAProgramCursorInASceneOnly) {
  auto *loose = Make<TkpVisualObject>();
  loose->SetCursor(crHandPoint);
  EXPECT_EQ(loose->Cursor(), crHandPoint);
  auto *hosted = Root(0, 0, 10, 10);
  hosted->SetCursor(crHandPoint);
  EXPECT_EQ(hosted->Cursor(), 2);
  ASSERT_NE(Screen, nullptr);
  EXPECT_EQ(Screen->Cursors(2), TCursorShape::HandPoint);
  hosted->SetCursor(crIBeam);
  EXPECT_EQ(hosted->Cursor(), crIBeam);
  loose->Free();
}

TEST_F(VisualTest, AnimateOpacityPausesARunningFadeAndStartsAgain) {
  auto *o = Root(0, 0, 10, 10);
  AnimateOpacity(o, 0, 0.33f, 0);
  Ticks(5);
  const float halfway = o->Opacity();
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 1);
  AnimateOpacity(o, 1, 0.33f, 0);
  Ticks(20);
  EXPECT_FLOAT_EQ(o->Opacity(), 1);
  EXPECT_EQ(o->ChildrenCount(), 1); // one fade, kept
  AnimateOpacity(nullptr, 1, 1, 0);
}

} // namespace
