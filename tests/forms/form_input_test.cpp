/*
 * Checks how mouse input to a window is turned into events for the controls inside it: enter and
 * leave, capture, clicks, wheel, popup menus and cursors. The tests queue input at screen points,
 * built with At from form client points, and Pump delivers it. Probes log positions in their own
 * coordinates, so the form point (20, 20) reads as 10,10 in A.
 */
#include "forms/menus.h"
#include "platform/messages.h"
#include "tests/forms/forms_fixture.h"
#include "tests/forms/probe_control.h"

namespace {

using forms_testing::FormsTest;

// A form at (100, 100) holding A (10..110) and B (120..220) side by side, B holding C.
class FormInputTest : public FormsTest {
protected:
  FormInputTest() {
    form = ShowForm(Bounds(100, 100, 400, 300));
    a = MakeProbe(form, "A", Bounds(10, 10, 100, 100), &log);
    b = MakeProbe(form, "B", Bounds(120, 10, 100, 100), &log);
    // On the form C covers x 170 to 190 and y 60 to 80, so the form point (175, 65) used below is
    // 5,5 inside C.
    c = MakeProbe(b, "C", Bounds(50, 50, 20, 20), &log);
    Pump();
    log.clear();
  }
  // Screen point of a form client point.
  static plat::IntPoint At(int x, int y) { return {100 + x, 100 + y}; }
  TForm *form = nullptr;
  TProbe *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(FormInputTest, EnterAndLeaveBetweenSiblingsNestedControlsAndOutOfTheWindow) {
  screen.move_mouse(At(20, 20));
  Pump();
  screen.move_mouse(At(130, 20)); // A to B
  Pump();
  screen.move_mouse(At(175, 65)); // into C, still inside B
  Pump();
  // C lies inside B, so moving into C logged no leave for B. Leaving the window ends both, the
  // inner control first.
  form->WndProc({WindowOf(form)->handle(), plat::msg::MouseLeave, 0, 0}); // the window's notice
  EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "A:move 10,10", "A:leave", "B:enter",
                                           "B:move 10,10", "C:enter", "C:move 5,5", "C:leave",
                                           "B:leave"}));
  EXPECT_FALSE(b->MouseInControl());
}

TEST_F(FormInputTest, APressAndReleaseInsideClicksAndTheCaptureKeepsTheMovesWithThePress) {
  screen.move_mouse(At(20, 20));
  screen.press_mouse(0, At(20, 20));
  screen.move_mouse(At(150, 20)); // over B, but A holds the capture
  // The release at 140,10 is outside A's width of 100, so no click follows. Only once the capture
  // ends do A's leave and B's enter arrive.
  screen.release_mouse(0, At(150, 20));
  Pump();
  EXPECT_EQ(log,
            (std::vector<std::string>{"A:enter", "A:move 10,10", "A:down 0 10,10", "A:move 140,10",
                                      "A:up 0 140,10", "A:leave", "B:enter"}));
  log.clear();
  screen.press_mouse(0, At(130, 20));
  screen.release_mouse(0, At(131, 21));
  // This call brings a whole first click and then the double click, whose second press is logged
  // as "double" and whose release makes no further click.
  screen.double_click(0, At(131, 21));
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"B:down 0 10,10", "B:up 0 11,11", "B:click",
                                           "B:down 0 11,11", "B:up 0 11,11", "B:click",
                                           "B:dblclick", "B:double 0 11,11", "B:up 0 11,11"}));
}

TEST_F(FormInputTest, ConsecutiveMovesAreCompressedButNeverAcrossAPress) {
  // Nothing is pumped until all moves are queued, so only the last of each run survives: 22
  // becomes 12,10 and 25 becomes 15,10. Merging across the press would lose the position the
  // pointer had before it.
  for (int x : {20, 21, 22})
    screen.move_mouse(At(x, 20));
  screen.press_mouse(0, At(22, 20));
  for (int x : {23, 24, 25})
    screen.move_mouse(At(x, 20));
  Pump();
  EXPECT_EQ(
      log, (std::vector<std::string>{"A:enter", "A:move 12,10", "A:down 0 12,10", "A:move 15,10"}));
}

TEST_F(FormInputTest, TheWheelGoesToTheControlUnderThePointerAndUpUntilHandled) {
  a->wheel_handled = true;
  screen.move_mouse(At(175, 65));
  screen.wheel(-120, At(175, 65));
  screen.wheel(120, At(20, 20));
  Pump();
  // The moves also log enter and leave entries, which are dropped here so that only the wheel's
  // path is compared: C, then its parent B, since neither handles it.
  std::erase_if(log, [](const std::string &s) { return s.find("wheel") == std::string::npos; });
  EXPECT_EQ(log, (std::vector<std::string>{"C:wheel -120", "B:wheel -120", "A:wheel 120"}));
}

TEST_F(FormInputTest, ARightClickOpensThePopupMenuOfTheControlOrItsParent) {
  TScriptedMenuPresenter presenter;
  SetMenuPresenter(&presenter);
  auto *menu = new TPopupMenu(form);
  auto *item = new TMenuItem(form);
  item->SetCaption(u"Open");
  menu->Items()->Add(item);
  b->SetPopupMenu(menu);
  screen.press_mouse(1, At(175, 65)); // on C, which has no menu of its own
  screen.release_mouse(1, At(175, 65));
  Pump();
  EXPECT_EQ(presenter.PopupCount, 1);
  EXPECT_EQ(presenter.ShownAt, (TPoint{275, 165}));
  // The menu belongs to B, but the component it reports is C, the control that was clicked.
  EXPECT_EQ(menu->PopupComponent(), c);
  // The presenter lives on this test's stack, so the pointer to it is withdrawn before it goes. A
  // failed EXPECT does not leave the test, so this line is still reached.
  SetMenuPresenter(nullptr);
}

TEST_F(FormInputTest, TheCursorComesFromTheControlOrItsParentsAndTheScreen) {
  b->SetCursor(crHandPoint);
  screen.move_mouse(At(175, 65)); // C has crDefault: B's
  Pump();
  EXPECT_EQ(form->WindowCursor(), TCursorShape::HandPoint);
  EXPECT_EQ(form->Window()->cursor(), plat::PointerShape::Hand); // set on the window
  EXPECT_EQ(screen.cursor_shape(), plat::PointerShape::Hand);
  c->SetCursor(crIBeam);
  EXPECT_EQ(form->WindowCursor(), TCursorShape::IBeam);
  Screen->SetCursors(1, TCursorShape::Cross); // a slot a program fills
  c->SetCursor(1);
  EXPECT_EQ(form->WindowCursor(), TCursorShape::Cross);
  // The screen's cursor overrides the one C has set, until crDefault lifts it again.
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(form->WindowCursor(), TCursorShape::Wait);
  Screen->SetCursor(crDefault);
  screen.move_mouse(At(300, 250)); // the form itself
  Pump();
  EXPECT_EQ(form->WindowCursor(), TCursorShape::Arrow);
}

TEST_F(FormInputTest, AControlFreedInsideItsOwnHandlerLeavesNothingBehind) {
  // A is freed while its own press is being delivered and with moves still queued for it. Nothing
  // may refer to it afterwards: B is the one control left, and the point (30, 30) now belongs to
  // the form.
  a->OnMouseDown = TMouseEvent::FromFunction(
      [](TObject *sender, TMouseButton, TShiftState, int, int) { sender->Free(); });
  screen.move_mouse(At(20, 20));
  screen.press_mouse(0, At(20, 20));
  screen.move_mouse(At(30, 30));
  screen.release_mouse(0, At(30, 30));
  Pump();
  EXPECT_EQ(form->ControlCount(), 1);
  EXPECT_EQ(form->CaptureControl(), nullptr);
  EXPECT_EQ(form->MouseControl(), form);
}

} // namespace
