/*
 * Tests where a popup is placed, what closes it and what happens when objects are freed under it.
 * Popups open in one of two modes: inside the host scene (1) or in a window of their own on a
 * headless window system (0). Opening takes the popup away from its parent and closing puts it
 * back, so many tests check the parent afterwards. Input and activation sent through the headless
 * system take effect on Pump, while modal runs need their ending posted beforehand. The log
 * records close events in order.
 */
#include "forms/forms_classes.h"
#include "platform/headless/headless_window_system.h"
#include "platform/messages.h"
#include "tests/support/expected_failures.h"
#include "tests/vector/controls/controls_fixture.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_popup.h"
#include "vector/core/kp_animations.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/graphics/kp_bounds.h"

#include <cmath>
#include <string>
#include <vector>

using namespace controls_testing;

namespace {

// A form with a scene (root layout covering it) holding an 80 x 20 target at (20, 40), on the
// headless window system; popups of 100 x 50 open against the target.
class PopupTest : public ControlsTest {
protected:
  PopupTest() {
    RegisterFormsClasses();
    // The window system has to be in place before the form is created and shown on it.
    app.SetWindowSystem(&screen);
    form = CreateNew<TForm>(&app);
    form->SetBounds(300, 200, 200, 120);
    host = new TkpOffscreenScene(form, 200, 120);
    // Matches the form's position, so a scene point maps to the screen by adding (300, 200); the
    // target's corner lies at (320, 240).
    host->SetScreenOrigin({300, 200});
    root = new TkpLayout(nullptr);
    root->SetBounds(0, 0, 200, 120);
    host->AddObject(root);
    target = new TkpLayout(nullptr);
    target->SetBounds(20, 40, 80, 20);
    root->AddObject(target);
    form->Show();
    Pump();
  }
  ~PopupTest() override {
    // Popups close while the form, the root and the log still exist, since their close handlers
    // write to the log. Pumping between the steps handles what each one left queued.
    CloseAllPopups();
    Pump();
    TObject::Free(form);
    Pump();
  }

  void Pump() { loop.process_messages(); }

  // Makes a closed 100 x 50 popup, owned by the form and parented to the root. A placement_scene
  // of 1 opens it in the scene, 0 in its own window.
  TkpPopup *NewPopup(int placement_scene, const std::string &name = "p") {
    auto *popup = new TkpPopup(form);
    popup->SetName(name);
    popup->SetBounds(0, 0, 100, 50);
    popup->SetPlacementTarget(target);
    popup->SetPlacementScene(placement_scene);
    root->AddObject(popup);
    // The name is captured by value because the handler outlives this call.
    popup->OnClosePopup =
        TNotifyEvent::FromFunction([this, name](TObject *) { log.push_back("closed " + name); });
    return popup;
  }
  // The popup's top-left relative to the target's, in scene units.
  static TkpPoint Offset(TkpPopup *popup, TkpVisualObject *against) {
    // Both corners go through absolute coordinates because an open popup and the target need not
    // share a parent.
    const TkpPoint p = popup->LocalToAbsolute({0, 0});
    const TkpPoint t = against->LocalToAbsolute({0, 0});
    return {p.X - t.X, p.Y - t.Y};
  }
  // Gives an empty rectangle while the popup has no window, so a failed opening shows up as wrong
  // bounds rather than a null access.
  TRect WindowBounds(TkpPopup *popup) {
    TkpPopupForm *f = popup->PopupForm();
    return f ? f->BoundsRect() : TRect{};
  }

  plat::HeadlessWindowSystem screen{loop};
  TForm *form = nullptr;
  TkpOffscreenScene *host = nullptr;
  TkpLayout *root = nullptr;
  TkpLayout *target = nullptr;
  std::vector<std::string> log;
};

// --- placement ---------------------------------------------------------------------------------

struct PlacementCase {
  TkpPlacement placement;
  // Offsets push away from the target on the side chosen: Top with vo = 4 gives -50 - 4 = -54,
  // Left with ho = 3 gives -100 - 3 = -103.
  float ho, vo;
  // Relative to the target and used in place of its bounds; left empty, the whole target counts.
  // With {10, 5, 30, 15}, Bottom and offsets of 1 the popup lands at (10 + 1, 15 + 1) = (11, 16).
  TkpRect rectangle;
  TkpPoint expected; // the popup's top-left relative to the target's
};

class PopupPlacement : public PopupTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(PopupPlacement, InTheSceneAndInItsOwnWindow) {
  const PlacementCase c = GetParam();
  // The same table row has to hold in both modes: measured against the target in the scene, and in
  // screen pixels for the window.
  for (int mode : {1, 0}) {
    TkpPopup *popup = NewPopup(mode);
    popup->SetPlacement(c.placement);
    popup->SetHorizontalOffset(c.ho);
    popup->SetVerticalOffset(c.vo);
    popup->PlacementRectangle()->SetRect(c.rectangle);
    popup->Popup();
    ASSERT_TRUE(popup->IsOpen()) << mode;
    if (mode == 1) {
      const TkpPoint at = Offset(popup, target);
      EXPECT_FLOAT_EQ(at.X, c.expected.X);
      EXPECT_FLOAT_EQ(at.Y, c.expected.Y);
    } else {
      const TRect b = WindowBounds(popup);
      // Form origin plus target position plus the expected offset; for the first row that is 300 +
      // 20 + 5 = 325.
      EXPECT_EQ(b.Left, 300 + 20 + int(c.expected.X));
      EXPECT_EQ(b.Top, 200 + 40 + int(c.expected.Y));
      EXPECT_EQ(b.Right - b.Left, 100);
      EXPECT_EQ(b.Bottom - b.Top, 50);
    }
    popup->ClosePopup();
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(popup->Parent(), root); // back where it was
    // Freed here so that the next mode starts without a second popup of the same name under the
    // form.
    TObject::Free(popup);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PopupPlacement,
    testing::Values(PlacementCase{plPlacementBottom, 5, 2, {}, {5, 22}},
                    PlacementCase{plPlacementTop, 0, 4, {}, {0, -54}},
                    PlacementCase{plPlacementLeft, 3, 1, {}, {-103, 1}},
                    PlacementCase{plPlacementRight, 3, 1, {}, {83, 1}},
                    PlacementCase{plPlacementCenter, 0, 0, {}, {-10, -15}},
                    PlacementCase{plPlacementBottomCenter, 0, 0, {}, {-10, 20}},
                    PlacementCase{plPlacementTopCenter, 0, 0, {}, {-10, -50}},
                    PlacementCase{plPlacementLeftCenter, 0, 0, {}, {-100, -15}},
                    PlacementCase{plPlacementRightCenter, 0, 0, {}, {80, -15}},
                    PlacementCase{plPlacementBottom, 1, 1, {10, 5, 30, 15}, {11, 16}},
                    PlacementCase{plPlacementCenter, 0, 0, {0, 0, 40, 10}, {-30, -20}},
                    PlacementCase{plPlacementRightCenter, 0, 0, {10, 5, 30, 15}, {30, 5}}));

struct ClampCase {
  TkpPlacement placement;
  TkpPoint screen_origin; // where the host scene lies on the 1920 x 1080 screen
  TPoint expected;        // the window's top-left
};

class PopupMonitorClamp : public PopupTest, public testing::WithParamInterface<ClampCase> {};

// Moving only the host's screen origin brings the target near an edge; the window is then expected
// to shift back just far enough to fit, leaving the other axis alone.
TEST_P(PopupMonitorClamp, KeepsTheWindowOnItsMonitorOnAllSides) {
  const ClampCase c = GetParam();
  host->SetScreenOrigin(c.screen_origin);
  TkpPopup *popup = NewPopup(0);
  popup->SetPlacement(c.placement);
  popup->Popup();
  const TRect b = WindowBounds(popup);
  EXPECT_EQ(b.Left, c.expected.X);
  EXPECT_EQ(b.Top, c.expected.Y);
}

// Right: 1800 + 20 + 80 + 100 = 2000 passes 1920, so left becomes 1920 - 100 = 1820. Bottom: 1040
// + 40 + 20 + 50 = 1150 passes 1080, so top becomes 1030. Left would start at -90 and top at -40,
// and both become 0.
INSTANTIATE_TEST_SUITE_P(
    Sides, PopupMonitorClamp,
    testing::Values(ClampCase{plPlacementRight, {1800, 100}, {1820, 140}},  // right edge
                    ClampCase{plPlacementBottom, {100, 1040}, {120, 1030}}, // bottom edge
                    ClampCase{plPlacementLeft, {-10, 100}, {0, 140}},       // left edge
                    ClampCase{plPlacementTop, {100, -30}, {120, 0}}));      // top edge

TEST_F(PopupTest, AssignedRectangleIsCopiedAndBadOffsetsAreClamped) {
  TkpPopup *popup = NewPopup(1);
  TkpBounds given({1, 2, 3, 4});
  // The argument is a local that dies before the popup does, so the popup must take the values and
  // not the pointer.
  popup->SetPlacementRectangle(&given);
  EXPECT_NE(popup->PlacementRectangle(), &given);
  EXPECT_EQ(popup->PlacementRectangle()->Rect(), (TkpRect{1, 2, 3, 4}));
  // NaN fails every ordered comparison, so a plain range clamp might let it through; it is
  // expected to become 0, while a finite excess stops at the limit.
  popup->SetHorizontalOffset(NAN);
  popup->SetVerticalOffset(1e30f);
  EXPECT_EQ(popup->HorizontalOffset(), 0.0f);
  EXPECT_EQ(popup->VerticalOffset(), TkpPopup::kMaxOffset);
}

TEST_F(PopupTest, OwnWindowOfHugeSizeStaysBounded) {
  TkpPopup *popup = NewPopup(0);
  popup->SetBounds(0, 0, 1e9f, 50);
  popup->Popup();
  ASSERT_TRUE(popup->IsOpen());
  const TRect b = WindowBounds(popup);
  EXPECT_EQ(b.Right - b.Left, TkpPopup::kMaxWindowSide);
}

TEST_F(PopupTest, PopupWithoutAnySceneDoesNotOpen) {
  // With neither owner nor parent there is no scene to open in. PopupModal must then return 0 at
  // once, as nothing could ever end a wait.
  TLocal<TkpPopup> lonely(nullptr);
  lonely.Popup();
  EXPECT_FALSE(lonely.IsOpen());
  EXPECT_EQ(lonely.PopupModal(), 0);
  EXPECT_EQ(OpenPopupCount(), 0);
}

// --- its own window ------------------------------------------------------------------------------

TEST_F(PopupTest, OwnWindowIsAPopupThatLeavesTheFocusWithItsOwner) {
  // The later focus check means something only if the owner form holds the focus before the popup
  // opens.
  ASSERT_EQ(screen.focused(), static_cast<plat::HeadlessWindow *>(form->Window()));
  TkpPopup *popup = NewPopup(0);
  popup->Popup();
  Pump();
  TkpPopupForm *window = popup->PopupForm();
  ASSERT_TRUE(window && window->Window());
  EXPECT_EQ(window->Window()->kind(), plat::WindowKind::Popup);
  EXPECT_EQ(window->Window()->owner(), form->Window()->handle());
  EXPECT_TRUE(window->Window()->visible());
  EXPECT_EQ(screen.focused(), static_cast<plat::HeadlessWindow *>(form->Window()));
  EXPECT_EQ(window->OwnerForm(), form);
  EXPECT_EQ(window->Tag(), 65535);
  // In its own window the popup belongs to that window's scene and no longer to the host.
  EXPECT_EQ(popup->Scene(), static_cast<IplScene *>(window->PopupScene()));
  EXPECT_EQ(OpenPopupCount(), 1);
  // The owner's keys reach the popup: Escape closes it.
  screen.key_down(plat::key::Escape);
  Pump();
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_EQ(popup->Parent(), root);
  EXPECT_EQ(OpenPopupCount(), 0);
}

TEST_F(PopupTest, ForeignActivationClosesEveryNonStayingPopupNewestFirst) {
  TkpPopup *a = NewPopup(0, "a");
  TkpPopup *b = NewPopup(1, "b");
  TkpPopup *staying = NewPopup(0, "staying");
  staying->SetStaysOpen(true);
  // The opening order a, b sets the closing order: b, the newest, has to go first.
  a->Popup();
  b->Popup();
  staying->Popup();
  Pump();
  EXPECT_EQ(OpenPopupCount(), 2); // a staying popup does not join the list
  screen.activate_foreign(0x4242);
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"closed b", "closed a"}));
  EXPECT_TRUE(staying->IsOpen());
}

// Closing popups that fade out over 0.2 s on the manual clock; each close waits for its fade.
class ClosingAnimations : public PopupTest {
protected:
  // Adds an opacity animation that the popup's own IsOpen turning false sets off, so closing takes
  // 0.2 s instead of being immediate.
  TkpPopup *FadingPopup(int placement_scene, const std::string &name) {
    TkpPopup *popup = NewPopup(placement_scene, name);
    auto *fade = new TkpFloatAnimation(nullptr);
    fade->SetPropertyName("Opacity");
    fade->SetStartValue(1);
    fade->SetStopValue(0);
    fade->SetDuration(0.2f);
    fade->SetTrigger("IsOpen=false");
    popup->AddObject(fade);
    return popup;
  }
  // Comparing the whole log also catches a close event fired twice, which the state checks below
  // it could not show.
  void ExpectClosedOnce(std::vector<std::string> expected) {
    EXPECT_EQ(log, expected);
    for (TkpPopup *popup : {a, b}) {
      EXPECT_FALSE(popup->IsOpen());
      EXPECT_EQ(popup->Parent(), root);
      EXPECT_EQ(popup->PopupForm(), nullptr);
    }
    EXPECT_EQ(OpenPopupCount(), 0);
  }

  // These initialisers run after the PopupTest constructor, so the form, root and target that
  // NewPopup needs already exist. One popup covers each mode.
  TkpPopup *a = FadingPopup(0, "a");
  TkpPopup *b = FadingPopup(1, "b");
};

TEST_F(ClosingAnimations, ForeignActivationClosesBothNewestFirst) {
  a->Popup();
  b->Popup();
  Pump();
  const int64_t began = NowMs();
  screen.activate_foreign(0x4242);
  Pump();
  // Two fades of 200 ms in a row take at least 400 ms; fades running side by side would end after
  // about 200.
  EXPECT_GE(NowMs() - began, 400); // one fade after the other
  ExpectClosedOnce({"closed b", "closed a"});
}

TEST_F(ClosingAnimations, ClosesArrivingDuringAFadeEndCleanly) {
  a->Popup();
  b->Popup();
  Pump();
  // While b fades: b is closed again, and a starts its own fade inside b's.
  bool mid_fade = false;
  // Fires 50 ms into b's 200 ms fade, from inside the wait of b's close. The close of a therefore
  // nests in it and has to finish first, which is why the log ends up as a, then b. The repeated
  // closes of b must add no event.
  loop.start_one_shot(plat::Millis(50), [&] {
    // Strictly between the ends, to prove that the calls below really arrive during the fade.
    mid_fade = b->Opacity() > 0 && b->Opacity() < 1;
    b->ClosePopup();
    a->ClosePopup();
    b->ClosePopup();
  });
  screen.activate_foreign(0x4242);
  Pump();
  EXPECT_TRUE(mid_fade);
  // Both are closed by now, so these calls must change nothing and log nothing.
  a->ClosePopup();
  b->ClosePopup();
  ExpectClosedOnce({"closed a", "closed b"});
}

TEST_F(PopupTest, PressOnAnotherWindowClosesTheDropDown) {
  TkpPopup *popup = NewPopup(0);
  popup->Popup();
  Pump();
  screen.press_mouse(0, {310, 210}); // on the owner form, outside the popup
  Pump();
  EXPECT_FALSE(popup->IsOpen());
}

TEST_F(PopupTest, PressInsideThePopupWindowKeepsItOpen) {
  TkpPopup *popup = NewPopup(0);
  popup->Popup();
  Pump();
  const TRect b = WindowBounds(popup);
  // The press is given in screen coordinates, 5 pixels inside the window's corner.
  screen.press_mouse(0, {b.Left + 5, b.Top + 5});
  Pump();
  EXPECT_TRUE(popup->IsOpen());
}

// --- in the scene ------------------------------------------------------------------------------

TEST_F(PopupTest, EscapeReachesTheOpenPopupBeforeAnEarlierCancelButton) {
  auto *cancel = new TkpButton(nullptr);
  cancel->SetCancel(true);
  root->AddObject(cancel);
  // As the first child the button would meet the key before the popup in plain tree order, so the
  // popup has to be given precedence.
  root->Exchange(cancel, root->Children(0)); // earliest in the tree
  int clicks = 0;
  cancel->OnClick = TNotifyEvent::FromFunction([&](TObject *) { ++clicks; });
  TkpPopup *popup = NewPopup(1);
  popup->Popup();
  host->KeyDown(plat::key::Escape, 0, {});
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_EQ(clicks, 0);
  host->KeyDown(plat::key::Escape, 0, {}); // no popup now: the cancel button takes it
  EXPECT_EQ(clicks, 1);
}

TEST_F(PopupTest, StayingPopupIgnoresEscape) {
  TkpPopup *popup = NewPopup(1);
  popup->SetStaysOpen(true);
  popup->Popup();
  // DialogKey takes the key by reference, so an unchanged value afterwards shows that the popup
  // did not consume it.
  uint16_t key = plat::key::Escape;
  popup->DialogKey(key, {});
  EXPECT_TRUE(popup->IsOpen());
  EXPECT_EQ(key, plat::key::Escape);
}

TEST_F(PopupTest, ClickOnTheOverlayClosesAndGivesTheFocusBack) {
  auto *button = new TkpButton(nullptr);
  button->SetBounds(0, 0, 10, 10);
  root->AddObject(button);
  // Gives the popup a previous focus to return when it closes.
  button->SetFocus();
  TkpPopup *popup = NewPopup(1);
  popup->Popup();
  EXPECT_EQ(host->GetFocused(), popup);
  // Near the root's far corner, outside the popup, so the overlay gets the press.
  host->MouseDown(mbLeft, {ssLeft}, 190, 110);
  host->MouseUp(mbLeft, {}, 190, 110);
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_EQ(host->GetFocused(), button);
  EXPECT_EQ(root->ChildrenCount(), 3); // target, button, popup: the overlay is gone
}

// --- modal runs and lifetimes -----------------------------------------------------------------

TEST_F(PopupTest, PopupModalReturnsCancelOnEscapeOrClosePopup) {
  for (int mode : {0, 1}) {
    TkpPopup *popup = NewPopup(mode);
    // PopupModal blocks until the popup closes, so the close is posted first and runs inside its
    // loop. Ending without an explicit result gives 2.
    loop.post_task([&] { popup->ClosePopup(); });
    EXPECT_EQ(popup->PopupModal(), 2);
    EXPECT_FALSE(popup->IsOpen());
    loop.post_task([&] {
      uint16_t key = plat::key::Escape;
      popup->DialogKey(key, {});
    });
    EXPECT_EQ(popup->PopupModal(), 2);
    // A result set explicitly ends the run and is returned unchanged.
    loop.post_task([&] { popup->SetModalResult(7); });
    EXPECT_EQ(popup->PopupModal(), 7);
    EXPECT_EQ(popup->Parent(), root);
    TObject::Free(popup);
  }
}

TEST_F(PopupTest, PopupFreedDuringItsModalRunEndsTheRun) {
  for (int mode : {0, 1}) {
    TkpPopup *popup = NewPopup(mode);
    // The popup disappears while its own PopupModal is still on the stack; the call must still
    // return, with 2, and the pointer is not used again.
    loop.post_task([&] { TObject::Free(popup); });
    EXPECT_EQ(popup->PopupModal(), 2);
    EXPECT_EQ(OpenPopupCount(), 0);
    Pump();
  }
}

TEST_F(PopupTest, SavedParentFreedWhileOpenLeavesThePopupParentless) {
  for (int mode : {0, 1}) {
    auto *panel = new TkpLayout(nullptr);
    root->AddObject(panel);
    TkpPopup *popup = NewPopup(mode);
    // Moves the popup from the root, so that the panel is the parent remembered on opening.
    panel->AddObject(popup);
    popup->Popup();
    ASSERT_TRUE(popup->IsOpen());
    // The open popup is not among the panel's children at this point and survives. Closing then
    // finds no parent to return to, hence the null below.
    TObject::Free(panel);
    popup->ClosePopup();
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(popup->Parent(), nullptr);
    TObject::Free(popup);
    Pump();
  }
}

TEST_F(PopupTest, SceneRootFreedUnderAnOpenPopup) {
  TkpPopup *popup = NewPopup(1);
  // Tells whether the popup is gone without touching the raw pointer, which dangles once the root
  // is freed.
  const TWeakRef<TkpPopup> ref(popup);
  popup->Popup();
  TObject::Free(root); // the popup lies in it and goes with it
  root = nullptr;
  EXPECT_FALSE(ref.Get());
  EXPECT_EQ(OpenPopupCount(), 0);
}

TEST_F(PopupTest, FollowTimerPlacesOnlyWhenTheTargetMoved) {
  TkpPopup *popup = NewPopup(0);
  popup->SetStaysOpen(true);
  popup->SetDragWithParent(true);
  popup->Popup();
  const TRect before = WindowBounds(popup);
  // Shifts the scene 100 pixels right without telling the popup; only its timer can notice.
  host->SetScreenOrigin({400, 200});
  // Moves the manual clock on so that the follow timer gets to fire; the window should shift by
  // the same 100 pixels.
  Advance(std::chrono::milliseconds(10));
  EXPECT_EQ(WindowBounds(popup).Left, before.Left + 100);
  TObject::Free(target); // the target goes: the popup follows its saved parent, root
  target = nullptr;
  Advance(std::chrono::milliseconds(20));
  EXPECT_TRUE(popup->IsOpen());
}

} // namespace

namespace {

TEST_F(PopupTest, RightClickOpensTheObjectsPopupModally) {
  // The popup is set to stay open on purpose: the right click is expected to clear that flag, as
  // the later check shows.
  TkpPopup *popup = NewPopup(1);
  popup->SetStaysOpen(true);
  // The click at (30, 45) lies inside the target, which must take part in hit testing to receive
  // it.
  target->SetHitTest(true);
  target->SetPopup(popup);
  bool was_open = false;
  // The popup runs modally inside the mouse handling below, so its closing is posted beforehand;
  // otherwise the click would not return.
  loop.post_task([&] {
    was_open = popup->IsOpen();
    popup->ClosePopup();
  });
  host->MouseDown(mbRight, {ssRight}, 30, 45);
  host->MouseUp(mbRight, {}, 30, 45);
  EXPECT_TRUE(was_open);
  EXPECT_FALSE(popup->StaysOpen());
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_EQ(log, (std::vector<std::string>{"closed p"}));
}

} // namespace
