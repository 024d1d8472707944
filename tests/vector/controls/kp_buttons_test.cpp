// Push buttons on the headless scene with the manual clock: pressing, dragging out and back in,
// latching, repeating while held, double clicks, closing a modal form, and the keys.

#include "tests/vector/controls/controls_fixture.h"

#include "forms/form.h"
#include "forms/forms_classes.h"
#include "platform/headless/headless_window_system.h"
#include "platform/messages.h"
#include "rtl/class_builder.h"
#include "vector/controls/kp_buttons.h"
#include "vector/core/kp_background.h"
#include "vector/graphics/kp_object_refs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

// A handler's target for data binding.
class TButtonTarget : public TObject {
  TAMSEL_CLASS(TButtonTarget, TObject)
public:
  // A real method, because the data binding test passes on the event's Method() and so needs an
  // object and a member function behind it.
  void Clicked(TObject *) { ++clicks; }
  int clicks = 0;
};
TAMSEL_PUBLISH(TButtonTarget, b) {}

namespace {

using namespace std::chrono_literals;
using controls_testing::ControlsTest;

class ButtonTest : public ControlsTest {
protected:
  // A button at (10, 10) of 80 x 22 whose clicks are counted.
  template <class T = TkpButton> T *CountedButton() {
    auto *button = Add<T>(10, 10, 80, 22);
    // Stores the time of each click and not just a number, so the size gives the count and the
    // values give the repeat schedule.
    button->OnClick = TNotifyEvent::FromFunction([this](TObject *) { clicks.push_back(NowMs()); });
    return button;
  }
  void Press(float x, float y) { scene->MouseDown(mbLeft, {ssLeft}, x, y); }
  // Reports the left button as held, so every move made through this helper is part of a drag.
  void Move(float x, float y) { scene->MouseMove({ssLeft}, x, y); }
  void Release(float x, float y) { scene->MouseUp(mbLeft, {}, x, y); }

  std::vector<int64_t> clicks; // the clock at each click
};

// --- press, drag and latch -------------------------------------------------------------------

enum class Act { Press, Move, Release };
// One mouse event and the pressed state expected right after it, so a wrong state is caught at the
// step that caused it and not only at the end.
struct Step {
  Act act;
  float x, y;
  bool pressed_after; // IsPressed once the step is done
};
struct PressCase {
  const char *name;
  // Turns the button into a latching one before the first step.
  bool stays_pressed;
  std::vector<Step> steps;
  int clicks;
};
class ButtonPress : public ButtonTest, public testing::WithParamInterface<PressCase> {};

TEST_P(ButtonPress, FollowsTheMouse) {
  auto *button = CountedButton();
  button->SetStaysPressed(GetParam().stays_pressed);
  int index = 0;
  for (const Step &step : GetParam().steps) {
    switch (step.act) {
    case Act::Press:
      Press(step.x, step.y);
      break;
    case Act::Move:
      Move(step.x, step.y);
      break;
    case Act::Release:
      Release(step.x, step.y);
      break;
    }
    // The step number tells which event of the table row failed.
    EXPECT_EQ(button->IsPressed(), step.pressed_after) << "after step " << index;
    ++index;
  }
  EXPECT_EQ(static_cast<int>(clicks.size()), GetParam().clicks);
}

// The button spans (10, 10) to (90, 32), and a release exactly on the far corner still counts as
// inside. In the latching case the state flips on each press and ignores dragging. Its three
// presses give two clicks because the first release happens outside.
INSTANTIATE_TEST_SUITE_P(
    Table, ButtonPress,
    testing::Values(PressCase{"ClickInside",
                              false,
                              {{Act::Press, 20, 20, true}, {Act::Release, 20, 20, false}},
                              1},
                    PressCase{"ReleaseOnTheEdgeClicks",
                              false,
                              {{Act::Press, 20, 20, true}, {Act::Release, 90, 32, false}},
                              1},
                    PressCase{"DragOutAndRelease",
                              false,
                              {{Act::Press, 20, 20, true},
                               {Act::Move, 150, 100, false},
                               {Act::Release, 150, 100, false}},
                              0},
                    PressCase{"OutAndBackIn",
                              false,
                              {{Act::Press, 20, 20, true},
                               {Act::Move, 150, 100, false},
                               {Act::Move, 30, 15, true},
                               {Act::Release, 30, 15, false}},
                              1},
                    PressCase{"StaysPressedLatchesAndDragDoesNotChangeIt",
                              true,
                              {{Act::Press, 20, 20, true},
                               {Act::Move, 150, 100, true},
                               {Act::Release, 150, 100, true},
                               {Act::Press, 20, 20, false},
                               {Act::Release, 20, 20, false},
                               {Act::Press, 20, 20, true},
                               {Act::Release, 20, 20, true}},
                              2}),
    [](const testing::TestParamInfo<PressCase> &case_info) { return case_info.param.name; });

TEST_F(ButtonTest, IsPressedIsSetOnlyOnALatchingButton) {
  auto *button = CountedButton();
  // A button that does not latch ignores the assignment, so its pressed state can come only from
  // the mouse.
  button->SetIsPressed(true);
  EXPECT_FALSE(button->IsPressed());
  button->SetStaysPressed(true);
  button->SetIsPressed(true);
  EXPECT_TRUE(button->IsPressed());
}

// --- repeating -------------------------------------------------------------------------------

TEST_F(ButtonTest, AHeldSpeedButtonRepeatsEveryTenthOfASecondAfterHalfASecond) {
  auto *button = CountedButton<TkpSpeedButton>();
  EXPECT_TRUE(button->RepeatClick());
  // The manual clock need not start at zero, so click times are compared relative to the press.
  const int64_t start = NowMs();
  Press(15, 15);
  Advance(1000ms);
  Release(15, 15);
  std::vector<int64_t> at;
  for (int64_t t : clicks)
    at.push_back(t - start);
  // The 500 ms delay only starts the repeating, and the first click comes one 100 ms period later,
  // at 600. The value 1000 appears twice: once for the repeat due at that moment and once for the
  // ordinary click on release.
  EXPECT_EQ(at, (std::vector<int64_t>{600, 700, 800, 900, 1000, 1000}));
  Advance(1000ms); // released: no more
  EXPECT_EQ(clicks.size(), 6u);
  // A second press starts over at 500 ms.
  clicks.clear();
  Press(15, 15);
  // Past the 500 ms delay but before the first repeat at 600 ms, so nothing has been clicked yet.
  // A delay left over from the first press would show up here.
  Advance(550ms);
  EXPECT_TRUE(clicks.empty());
  Advance(50ms);
  EXPECT_EQ(clicks.size(), 1u);
  // Leaving before the release suppresses the final click, so the one repeat remains the only
  // click.
  Move(150, 100);
  Release(150, 100);
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ButtonTest, ARepeatClickThatFreesTheButtonStopsCleanly) {
  auto *button = CountedButton<TkpSpeedButton>();
  // Replaces the counting handler. The button is destroyed inside its own repeat click, with the
  // repeat code still on the call stack.
  button->OnClick = TNotifyEvent::FromFunction([](TObject *sender) { TObject::Free(sender); });
  const TWeakRef<TkpSpeedButton> ref(button);
  Press(15, 15);
  // The first repeat at 600 ms frees the button; the remaining 100 ms reach the moment when the
  // next one would have been due.
  Advance(700ms);
  EXPECT_EQ(ref.Get(), nullptr);
  // The scene gets the release for a press whose button no longer exists and must cope with that.
  Release(15, 15);
}

// --- double click ----------------------------------------------------------------------------

TEST_F(ButtonTest, ADoubleClickGivesTwoClicks) {
  CountedButton();
  Press(20, 20);
  Release(20, 20);
  // The second press arrives marked as a double click and must act like an ordinary press, or the
  // second click would be lost.
  scene->MouseDown(mbLeft, {ssLeft, ssDouble}, 20, 20);
  Release(20, 20);
  EXPECT_EQ(clicks.size(), 2u);
}

// --- data binding ----------------------------------------------------------------------------

TEST_F(ButtonTest, SetDataTakesAnEventAndIgnoresEverythingElse) {
  auto *button = CountedButton();
  button->SetText(u"OK");
  // Neither a string nor a number replaces the text, although GetData returns that same text:
  // reading and writing data are not symmetrical here.
  button->SetData(Variant(u"other"));
  button->SetData(Variant(int32_t(3)));
  EXPECT_EQ(button->Text(), u"OK");
  EXPECT_EQ(button->GetData().ToWideString(), u"OK");
  TButtonTarget target;
  // The event given as data takes the place of OnClick, so the click reaches the target and the
  // counting handler stays silent.
  button->SetData(EventToVariant(TNotifyEvent::Bind<&TButtonTarget::Clicked>(&target).Method()));
  Press(20, 20);
  Release(20, 20);
  EXPECT_EQ(target.clicks, 1);
  EXPECT_TRUE(clicks.empty());
}

// --- keys ------------------------------------------------------------------------------------

struct KeyCase {
  const char *name;
  // The two roles are independent: the default button answers Enter, the cancel button answers
  // Escape, and one button may hold both.
  bool is_default, cancel;
  uint16_t key;
  int clicks;
};
class ButtonDialogKey : public ButtonTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(ButtonDialogKey, ClicksTheRightButton) {
  auto *root = Add<TkpLayout>(0, 0, 200, 120);
  auto *button = new TkpButton(nullptr);
  button->SetBounds(10, 10, 80, 22);
  // The button sits inside a layout and not at the root, so the key has to find it further down
  // the tree.
  button->SetParent(root);
  button->SetDefault(GetParam().is_default);
  button->SetCancel(GetParam().cancel);
  int count = 0;
  button->OnClick = TNotifyEvent::FromFunction([&](TObject *) { ++count; });
  // Sent to the scene without focusing the button, so a click can come only from its default or
  // cancel role.
  scene->KeyDown(GetParam().key, 0, {});
  EXPECT_EQ(count, GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ButtonDialogKey,
    testing::Values(KeyCase{"DefaultTakesEnter", true, false, plat::key::Return, 1},
                    KeyCase{"DefaultIgnoresEscape", true, false, plat::key::Escape, 0},
                    KeyCase{"CancelTakesEscape", false, true, plat::key::Escape, 1},
                    KeyCase{"CancelIgnoresEnter", false, true, plat::key::Return, 0},
                    KeyCase{"PlainIgnoresEnter", false, false, plat::key::Return, 0},
                    KeyCase{"BothTakeBoth", true, true, plat::key::Escape, 1}),
    [](const testing::TestParamInfo<KeyCase> &case_info) { return case_info.param.name; });

TEST_F(ButtonTest, EnterAndSpaceClickTheFocusedButton) {
  auto *button = CountedButton();
  button->SetFocus();
  // Space goes through the scene and reaches the button by way of the focus.
  scene->KeyDown(plat::key::Space, u' ', {});
  // Enter is handed straight to the button, in a variable, so the test can see whether the handler
  // changed it.
  uint16_t key = plat::key::Return;
  char16_t ch = 0;
  button->KeyDown(key, ch, {});
  EXPECT_EQ(clicks.size(), 2u);
  // The key keeps its value although it caused a click, so whoever called KeyDown can still act on
  // it.
  EXPECT_EQ(key, plat::key::Return); // not consumed
}

// --- ModalResult -----------------------------------------------------------------------------

class ButtonModalTest : public ButtonTest {
protected:
  ButtonModalTest() {
    // The form classes and the window system have to be in place before a test creates a form.
    RegisterFormsClasses();
    app.SetWindowSystem(&screen);
  }
  // Runs on the fixture's own loop, so the modal form and the posted clicks share one queue.
  plat::HeadlessWindowSystem screen{loop};
};

TEST_F(ButtonModalTest, ModalResultClosesTheModalFormBeforeOnClick) {
  TForm *form = CreateNew<TForm>(&app);
  // Owned by the form, in contrast to the fixture's scene, so the button on it belongs to a form
  // it can close.
  auto *host = new TkpOffscreenScene(form, 200, 120);
  auto *button = new TkpButton(nullptr);
  button->SetBounds(10, 10, 80, 22);
  host->AddObject(button);
  button->SetModalResult(mrOk);
  TModalResult seen_in_click = mrNone;
  // Reads the form's result from inside the handler. Seeing mrOk there proves that the result was
  // set before OnClick ran, and not afterwards.
  button->OnClick =
      TNotifyEvent::FromFunction([&](TObject *) { seen_in_click = form->ModalResult(); });
  // Posted before ShowModal, because that call does not return until the form closes. The click
  // therefore runs from the loop while the form is showing.
  loop.post_task([&] {
    host->MouseDown(mbLeft, {ssLeft}, 20, 20);
    host->MouseUp(mbLeft, {}, 20, 20);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(seen_in_click, mrOk);
}

TEST_F(ButtonTest, ModalResultWithoutAFormChangesNothing) {
  auto *button = CountedButton();
  // The fixture's scene has no owner and so no form to close; the click itself must still go
  // through.
  button->SetModalResult(mrOk);
  Press(20, 20);
  Release(20, 20);
  EXPECT_EQ(clicks.size(), 1u);
}

} // namespace
