/*
 * Plays mouse input through the simulated screen and checks a drag from a control on one form to a
 * control on another. The handlers installed by the fixture write each step to the shared log, so
 * a test compares the whole sequence, including what must not happen. Input is served when the
 * loop is pumped, so state is checked after a pump.
 */
#include "forms/drag.h"
#include "platform/messages.h"
#include "tests/forms/forms_fixture.h"
#include "tests/forms/probe_control.h"

namespace {

using forms_testing::FormsTest;

// A source on one form and a target on another; the target accepts only in its left half.
class DragTest : public FormsTest {
protected:
  DragTest() {
    left = ShowForm(Bounds(0, 0, 300, 300), "Left");
    right = ShowForm(Bounds(400, 0, 300, 300), "Right");
    // The null log keeps the probes' own notices out of the sequences compared below.
    source = MakeProbe(left, "Source", Bounds(10, 10, 50, 50), nullptr);
    target = MakeProbe(right, "Target", Bounds(10, 10, 200, 100), nullptr);
    source->SetDragMode(dmAutomatic);
    target->OnDragOver = TDragOverEvent::FromFunction(
        [this](TObject *, TObject *from, int x, int y, TDragState state, bool &accept) {
          // Indexed by the state's value, so the order of the names must match TDragState.
          static const char *kStates[] = {"enter", "leave", "move"};
          log.push_back(std::string("over ") + kStates[state] + " " + std::to_string(x) + "," +
                        std::to_string(y) + (from == source ? "" : " ?"));
          // The target starts at screen (410, 10): screen x 450 is local 40 and accepted, 560 is
          // local 150 and refused.
          accept = x < 100;
        });
    target->OnDragDrop = TDragDropEvent::FromFunction([this](TObject *, TObject *, int x, int y) {
      log.push_back("drop " + std::to_string(x) + "," + std::to_string(y));
    });
    source->OnEndDrag = TEndDragEvent::FromFunction([this](TObject *, TObject *on, int, int) {
      log.push_back(on == target ? "end on target" : "end on nothing");
    });
    Pump();
  }
  void MoveTo(int x, int y) {
    screen.move_mouse({x, y});
    // Pumping after each move has it handled before the next one is injected.
    Pump();
  }
  TForm *left = nullptr, *right = nullptr;
  TProbe *source = nullptr, *target = nullptr;
};

TEST_F(DragTest, ADragBeginsPastTheThresholdAndDropsOnAnAcceptingControlOfAnotherForm) {
  screen.press_mouse(0, {20, 20});
  MoveTo(22, 22); // within the threshold: still a press
  EXPECT_FALSE(ControlDragActive());
  MoveTo(30, 30);
  EXPECT_TRUE(ControlDragActive());
  // The cursor is read from the source's form even while the pointer is over the other one.
  EXPECT_EQ(left->WindowCursor(), TCursorShape::No); // over nothing that accepts
  MoveTo(450, 50);                                   // target at (40, 40): accepts
  EXPECT_EQ(left->WindowCursor(), TCursorShape::Drag);
  EXPECT_EQ(screen.cursor_shape(), plat::PointerShape::Drag); // what the pointer shows
  MoveTo(560, 50);                                            // (150, 40): refuses
  EXPECT_EQ(left->WindowCursor(), TCursorShape::No);
  MoveTo(460, 60);
  screen.release_mouse(0, {460, 60});
  Pump();
  // The drop reaches the target before the source hears of the end.
  EXPECT_EQ(log, (std::vector<std::string>{"over enter 40,40", "over move 150,40",
                                           "over move 50,50", "drop 50,50", "end on target"}));
  EXPECT_FALSE(ControlDragSource());
  EXPECT_EQ(left->CaptureControl(), nullptr);
  EXPECT_EQ(left->WindowCursor(), TCursorShape::Arrow);
}

TEST_F(DragTest, EscCancelsAndDroppingOnARefusingControlDropsNothing) {
  screen.press_mouse(0, {20, 20});
  // One jump both passes the threshold and enters the target, hence no "move" entry.
  MoveTo(450, 50);
  screen.key_down(plat::key::Escape);
  Pump();
  EXPECT_FALSE(ControlDragSource());
  // The drag is already over, so this release must add nothing to the log.
  screen.release_mouse(0, {450, 50});
  Pump();
  screen.press_mouse(0, {20, 20});
  MoveTo(560, 50);
  screen.release_mouse(0, {560, 50});
  Pump();
  // The first three entries come from Escape, the last three from the refused release: the target
  // gets a leave instead of a drop, and the source an end without a target.
  EXPECT_EQ(log,
            (std::vector<std::string>{"over enter 40,40", "over leave 40,40", "end on nothing",
                                      "over enter 150,40", "over leave 150,40", "end on nothing"}));
}

TEST_F(DragTest, APressThatNeverPassesTheThresholdStaysAClick) {
  source->OnClick = TNotifyEvent::FromFunction([this](TObject *) { log.push_back("click"); });
  screen.press_mouse(0, {20, 20});
  MoveTo(23, 21);
  screen.release_mouse(0, {23, 21});
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"click"}));
}

TEST_F(DragTest, FreeingTheTargetOrTheSourceMidDragEndsItCleanly) {
  screen.press_mouse(0, {20, 20});
  MoveTo(450, 50);
  target->Free();
  MoveTo(470, 50);
  // A freed target must not linger as the drag's target; the next move looks up what is under the
  // pointer again.
  EXPECT_EQ(ControlDragTarget(), right); // the form under the pointer now
  right->Free();
  source->Free();
  MoveTo(480, 50);
  screen.release_mouse(0, {480, 50});
  Pump();
  EXPECT_FALSE(ControlDragSource());
  // No leave, drop or end follows, since the controls holding those handlers were freed before
  // they could be called.
  EXPECT_EQ(log, (std::vector<std::string>{"over enter 40,40"}));
}

} // namespace
