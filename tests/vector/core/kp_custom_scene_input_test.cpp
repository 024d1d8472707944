// The scene window's input on the headless window system: clicks, hover, the wheel, keys and
// characters, Tab, hints, moving and resizing the form, magnetic borders, size grips, drops,
// weak references, open popups.

#include "tests/vector/core/scene_window_fixture.h"

#include "forms/hint_window.h"
#include "platform/messages.h"
#include "rtl/class_builder.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/graphics/kp_font.h"

#include <gtest/gtest.h>

namespace {

using core_testing::SceneWindowTest;

// A box that resizes the form when pressed.
class TTestGrip : public TTestBox, public IplSizeGrip {
  TAMSEL_CLASS(TTestGrip, TTestBox)
public:
  using TTestBox::TTestBox;
  // The style is a plain field, so a test can switch the same grip from both directions to one
  // between two presses.
  TkpResizeStyle GetResizeStyle() override { return style; }
  TkpResizeStyle style = xrsBoth;
};
TAMSEL_PUBLISH(TTestGrip, b) {}

// A popup double that leaves the list when closed.
class TTestPopup : public TTestBox, public IplOpenPopup {
  TAMSEL_CLASS(TTestPopup, TTestBox)
public:
  using TTestBox::TTestBox;
  // Leaves the list but does not free itself, so the popup's creator still has to free it after
  // closing.
  void ClosePopup() override {
    closed->push_back(Name());
    RemoveOpenPopup(this);
  }
  std::vector<std::string> *closed = nullptr;
};
TAMSEL_PUBLISH(TTestPopup, b) {}

// A text control double: its caret lies at (4, 6) and its text is in Font.
class TTestTextBox : public TTestBox, public IplTextCaret {
  TAMSEL_CLASS(TTestTextBox, TTestBox)
public:
  using TTestBox::TTestBox;
  // The fractions show that the caret is cut to whole pixels, not rounded: 4.9 must come out as 4,
  // where rounding would give 5.
  TkpPoint GetImeCaretPoint() override { return {4.9f, 6.2f}; }
  // Null means the object offers no font. Clearing with_font lets one test check both answers on
  // the same object.
  TkpFont *GetImeFont() override { return with_font ? font.get() : nullptr; }
  TOwned<TkpFont> font = MakeOwned<TkpFont>();
  bool with_font = true;
};
TAMSEL_PUBLISH(TTestTextBox, b) {}

class SceneInput : public SceneWindowTest {
protected:
  // The boxes are 20 pixels wide and start at y = 10, so a point at (x + 5, 15) lies inside one.
  // The x positions used here are 30 apart, which leaves gaps between them.
  TTestBox *Focusable(float x, TkpColor color = 0xFFFF0000u) {
    TTestBox *box = HostBox(x, 10, 20, 20, color);
    box->SetCanFocused(true);
    return box;
  }
};

TEST_F(SceneInput, AClickReachesTheObjectUnderThePointerAndHoverFollowsIt) {
  MakeForm(Bounds(100, 100, 200, 100), true);
  TTestBox *a = HostBox(10, 10, 40, 40);
  TTestBox *b = HostBox(60, 10, 40, 40);
  int clicks = 0;
  std::vector<std::string> log;
  a->OnClick = TNotifyEvent::FromFunction([&](TObject *) { ++clicks; });
  a->OnMouseEnter = TNotifyEvent::FromFunction([&](TObject *) { log.push_back("enter a"); });
  a->OnMouseLeave = TNotifyEvent::FromFunction([&](TObject *) { log.push_back("leave a"); });
  b->OnMouseEnter = TNotifyEvent::FromFunction([&](TObject *) { log.push_back("enter b"); });
  Pump();
  // The click moves the pointer first, which is what puts "enter a" in the log. After the next
  // move the leave of the old object must come before the enter of the new one.
  Click(20, 20);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(host->Hovered(), a);
  MoveTo(70, 20);
  Pump();
  EXPECT_EQ(host->Hovered(), b);
  EXPECT_EQ(log, (std::vector<std::string>{"enter a", "leave a", "enter b"}));
}

TEST_F(SceneInput, TheWheelGoesToTheObjectUnderThePointerAndUpItsAncestors) {
  MakeForm(Bounds(0, 0, 200, 100), true);
  TTestBox *outer = HostBox(10, 10, 100, 60);
  auto *inner = new TTestBox(nullptr);
  inner->SetBounds(10, 10, 20, 20);
  outer->AddObject(inner);
  std::vector<std::string> log;
  outer->OnMouseWheel = TkpMouseWheelEvent::FromFunction(
      [&](TObject *, TShiftState, int32_t, TkpPoint &, bool &handled) {
        log.push_back("outer");
        handled = true;
      });
  // The inner handler leaves handled alone, so the turn goes on to its parent. The outer one sets
  // it.
  inner->OnMouseWheel = TkpMouseWheelEvent::FromFunction(
      [&](TObject *, TShiftState, int32_t, TkpPoint &, bool &) { log.push_back("inner"); });
  Pump();
  // The inner box lies at (10, 10) inside the outer one, so it covers 20 to 40 in the scene and
  // this point is on both.
  MoveTo(25, 25);
  Pump();
  // The wheel takes a point on the screen, not in the scene, so the position is converted first.
  screen.wheel(-120, {ScreenOf(25, 25).X, ScreenOf(25, 25).Y});
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(SceneInput, EmbeddedInputFeedsTheSamePaths) {
  MakeForm(Bounds(0, 0, 200, 100), true);
  TTestBox *box = Focusable(10);
  int turns = 0;
  std::vector<uint16_t> keys;
  box->OnMouseWheel = TkpMouseWheelEvent::FromFunction(
      [&](TObject *, TShiftState, int32_t delta, TkpPoint &, bool &handled) {
        turns += delta;
        handled = true;
      });
  box->OnKeyDown = TkpKeyEvent::FromFunction(
      [&](TObject *, uint16_t &key, char16_t &, TShiftState) { keys.push_back(key); });
  // These calls act at once, without a message loop, so no pump is needed. The move takes a point
  // in the scene and the wheel one on the screen.
  host->EmbeddedMouseMove({}, 15, 15);
  EXPECT_EQ(host->Hovered(), box);
  EXPECT_TRUE(host->EmbeddedMouseWheel({}, 120, ScreenOf(15, 15)));
  EXPECT_EQ(turns, 120);
  host->EmbeddedMouseMove({}, 150, 80); // over nothing: nobody handles the turn
  // The result tells the host program whether the turn was used. Over an empty place it is false,
  // and the box hovered earlier must not get the turn.
  EXPECT_FALSE(host->EmbeddedMouseWheel({}, -120, ScreenOf(150, 80)));
  EXPECT_EQ(turns, 120);
  box->SetFocus();
  host->EmbeddedKeyDown('A', u'a', {});
  EXPECT_EQ(keys, std::vector<uint16_t>{'A'});
}

TEST_F(SceneInput, KeysAndCharactersReachTheFocusedObject) {
  MakeForm(Bounds(0, 0, 200, 100), true);
  TTestBox *box = Focusable(10);
  std::vector<std::string> log;
  box->OnKeyDown =
      TkpKeyEvent::FromFunction([&](TObject *, uint16_t &key, char16_t &ch, TShiftState shift) {
        log.push_back("down " + std::to_string(key) + " " + std::to_string(int(ch)) +
                      (shift.Contains(ssCtrl) ? " ctrl" : ""));
      });
  box->OnKeyUp =
      TkpKeyEvent::FromFunction([&](TObject *, uint16_t &key, char16_t &ch, TShiftState) {
        log.push_back("up " + std::to_string(key) + " " + std::to_string(int(ch)));
      });
  Pump();
  Click(15, 15); // the scene takes the keyboard focus
  // Two kinds of focus are needed: the click gives the window the keyboard, and this call picks
  // the object in the scene that receives the keys.
  box->SetFocus();
  ASSERT_EQ(host->Focused(), box);
  screen.key_down('Q');
  screen.key_up('Q');
  Pump();
  // Ctrl+C: key code 0 with "c", as a key-down and a key-up.
  screen.key_down(plat::key::Control);
  // Character 3 is what Ctrl+C sends. The scene turns it back into the letter, 3 + 96 = 99 for
  // "c", and keeps key code 0, so handlers can tell it from a key press.
  loop.post(form->Window()->handle(), plat::msg::Char, 3, 0);
  Pump();
  // Released after the last pump, and the expected log has no entry for it.
  screen.key_up(plat::key::Control);
  EXPECT_EQ(log, (std::vector<std::string>{"down 81 0", "up 81 0", "down 17 0 ctrl",
                                           "down 0 99 ctrl", "up 0 99"}));
}

struct TabCase {
  const char *name;
  int count;      // focusable boxes A, B, C...
  int hidden;     // index of a hidden one, -1 for none
  int disabled;   // index of a disabled one, -1 for none
  int focused;    // index focused first, -1 for none
  bool backwards; // Shift+Tab
  int expected;   // index focused after
};
// Calls the scene's key handler directly, so the table tests only the choice of the next object
// and not the way the key gets there.
class SceneTab : public SceneInput, public testing::WithParamInterface<TabCase> {};

TEST_P(SceneTab, TabAndShiftTabMoveAmongFocusableObjectsWithWrapAround) {
  const TabCase &c = GetParam();
  MakeForm(Bounds(0, 0, 300, 100), true);
  std::vector<TTestBox *> boxes;
  for (int i = 0; i < c.count; ++i)
    boxes.push_back(Focusable(10.0f + 30 * i));
  if (c.hidden >= 0)
    boxes[c.hidden]->SetVisible(false);
  if (c.disabled >= 0)
    boxes[c.disabled]->SetEnabled(false);
  if (c.focused >= 0)
    boxes[c.focused]->SetFocus();
  // The search starts at the focused object, steps over hidden and disabled ones and wraps at both
  // ends. With three boxes and the middle one hidden, Tab from 0 gives 2. With nothing focused,
  // Tab takes the first box and Shift+Tab the last.
  host->SceneKeyDown(plat::key::Tab, u'\0', c.backwards ? TShiftState{ssShift} : TShiftState{});
  EXPECT_EQ(host->Focused(), boxes[c.expected]) << c.name;
}
INSTANTIATE_TEST_SUITE_P(Table, SceneTab,
                         testing::Values(TabCase{"one stays", 1, -1, -1, 0, false, 0},
                                         TabCase{"two moves", 2, -1, -1, 0, false, 1},
                                         TabCase{"two wraps", 2, -1, -1, 1, false, 0},
                                         TabCase{"two back", 2, -1, -1, 0, true, 1},
                                         TabCase{"three next", 3, -1, -1, 1, false, 2},
                                         TabCase{"three back", 3, -1, -1, 1, true, 0},
                                         TabCase{"three wraps", 3, -1, -1, 2, false, 0},
                                         TabCase{"three back wraps", 3, -1, -1, 0, true, 2},
                                         TabCase{"hidden skipped", 3, 1, -1, 0, false, 2},
                                         TabCase{"disabled skipped", 3, -1, 1, 2, true, 0},
                                         TabCase{"none focused", 3, -1, -1, -1, false, 0},
                                         TabCase{"none focused back", 3, -1, -1, -1, true, 2}),
                         [](const testing::TestParamInfo<TabCase> &case_info) {
                           // GoogleTest allows only letters, digits and underscores in a test
                           // name, so the spaces are replaced.
                           std::string name = case_info.param.name;
                           for (char &ch : name)
                             if (ch == ' ')
                               ch = '_';
                           return name;
                         });

TEST_F(SceneInput, TabFromTheKeyboardMovesTheFocusInsideTheScene) {
  MakeForm(Bounds(0, 0, 300, 100), true);
  TTestBox *a = Focusable(10);
  TTestBox *b = Focusable(40);
  Pump();
  Click(15, 15);
  a->SetFocus();
  // Unlike the table above, this sends the key through the window's messages, so it also covers
  // the way from the form to the scene.
  screen.key_down(plat::key::Tab);
  screen.key_up(plat::key::Tab);
  Pump();
  EXPECT_EQ(host->Focused(), b);
}

TEST_F(SceneInput, HintsOfTwoAdjacentObjectsShowEachTextWithItsRectangle) {
  MakeForm(Bounds(100, 100, 200, 100), true);
  TTestBox *a = HostBox(10, 10, 40, 40);
  // Starts at x = 50, exactly where the first box ends, so no empty place lies between them to
  // hide the first hint on the way.
  TTestBox *b = HostBox(50, 10, 40, 40);
  a->SetHint(u"first");
  a->SetShowHint(true);
  b->SetHint(u"second");
  b->SetShowHint(true);
  Pump();
  MoveTo(20, 20);
  Pump();
  // Ten milliseconds past the pause, so the timer has surely run out.
  Advance(plat::Millis(app.HintPause() + 10));
  ASSERT_TRUE(app.HintShowing());
  EXPECT_EQ(app.HintWindow()->Caption(), u"first");
  MoveTo(60, 20); // out of the first object's rectangle: asked again
  Pump();
  // The wait covers both pauses, because after a hint has been shown the next one may follow
  // either of them.
  Advance(plat::Millis(app.HintShortPause() + app.HintPause() + 10));
  ASSERT_TRUE(app.HintShowing());
  EXPECT_EQ(app.HintWindow()->Caption(), u"second");
}

TEST_F(SceneInput, APressThatMovesDragsTheFormKeepingItsSizeAndClicksNothing) {
  MakeForm(Bounds(100, 100, 200, 100), false); // a layered form takes its scene's size
  TTestBox *box = HostBox(10, 10, 40, 40);
  box->SetAllowDrag(true);
  int clicks = 0, ends = 0;
  box->OnClick = TNotifyEvent::FromFunction([&](TObject *) { ++clicks; });
  host->OnEndDragForm = TNotifyEvent::FromFunction([&](TObject *) { ++ends; });
  form->SetBounds(100, 100, 260, 140); // larger than a scene that does not fill it
  // Alignment is turned off so that the scene stays 200 x 100 inside a form of 260 x 140. A drag
  // that took the scene's size for the form's would then shrink the form.
  host->SetAlign(alNone);
  host->SetBounds(0, 0, 200, 100);
  Pump();
  // Screen points: the form is at (100, 100), so this is (20, 20) in the scene, inside the box.
  screen.move_mouse({120, 120});
  screen.press_mouse(0, {120, 120});
  Pump();
  // The drag begins with the press, before any movement. Whether it ends as a click is settled at
  // the release.
  EXPECT_TRUE(host->IsDragging());
  screen.move_mouse({125, 120});
  Pump();
  EXPECT_EQ(form->Left(), 105);
  EXPECT_EQ(form->Top(), 100);
  EXPECT_EQ(form->Width(), 260); // the form keeps its own size
  EXPECT_EQ(form->Height(), 140);
  screen.release_mouse(0, {125, 120});
  Pump();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(ends, 1);
  // The form is now at 105, and the click goes to the same place in the scene. The drag must have
  // left nothing behind that would swallow it.
  Click(20, 20); // a press and release without moving clicks
  EXPECT_EQ(clicks, 1);
}

TEST_F(SceneInput, MagneticBordersSnapWithinFifteenPixelsOfTheWorkArea) {
  // The work area begins 30 pixels below the top of the monitor, so the test can tell which of the
  // two the form snaps to.
  screen.set_monitors({plat::Monitor{{0, 0, 1920, 1080}, {0, 30, 1920, 1080}, true}});
  MakeForm(Bounds(300, 300, 200, 100), true);
  TPoint at;
  // Twelve pixels from the left edge snaps to 0, while 20 pixels in the next call is too far and
  // stays.
  host->GetMagBorders(Bounds(12, 300, 200, 100), false, at);
  EXPECT_EQ(at.X, 0);
  host->GetMagBorders(Bounds(20, 300, 200, 100), false, at);
  EXPECT_EQ(at.X, 20);
  host->GetMagBorders(Bounds(300, 40, 200, 100), false, at);
  EXPECT_EQ(at.Y, 30); // the work area's top
  // The right side of the form is at 1715 + 200 = 1915, five pixels from the edge at 1920, so the
  // left moves to 1920 - 200 = 1720.
  host->GetMagBorders(Bounds(1715, 300, 200, 100), false, at);
  EXPECT_EQ(at.X, 1720); // right edge: the form's width from the edge
  // Fifty pixels outside is too far to snap. Only the flag, which keeps the form inside the area,
  // brings it back to 0.
  host->GetMagBorders(Bounds(-50, 300, 200, 100), true, at);
  EXPECT_EQ(at.X, 0); // clamped
}

TEST_F(SceneInput, ASizeGripResizesTheForm) {
  MakeForm(Bounds(100, 100, 200, 100), true);
  auto *grip = new TTestGrip(nullptr);
  grip->SetBounds(180, 80, 20, 20);
  HostBox(0, 0, 1, 1); // the layer root
  // The grip is a child of the root that the HostBox call above made sure of, so it is found under
  // the pointer like any other box.
  static_cast<TkpObject *>(host->Root())->AddObject(grip);
  Pump();
  MoveTo(190, 90);
  Pump();
  // The cursor may be set on the form or on the scene, and either one is accepted.
  EXPECT_EQ(form->Cursor() == crSizeNWSE || host->Cursor() == crSizeNWSE, true);
  const TPoint p = ScreenOf(190, 90);
  screen.press_mouse(0, {p.X, p.Y});
  Pump();
  EXPECT_TRUE(host->Resizing());
  screen.move_mouse({p.X + 30, p.Y + 20});
  Pump();
  // The size grows by as much as the pointer moved: 200 + 30 and 100 + 20.
  EXPECT_EQ(form->Width(), 230);
  EXPECT_EQ(form->Height(), 120);
  screen.release_mouse(0, {p.X + 30, p.Y + 20});
  Pump();
  EXPECT_FALSE(host->Resizing());
  grip->style = xrsHorz;
  // The grip has no alignment and stayed at (180, 80) while the form grew, so the same point still
  // hits it.
  MoveTo(190, 90);
  Pump();
  const TPoint q = ScreenOf(190, 90);
  screen.press_mouse(0, {q.X, q.Y});
  screen.move_mouse({q.X + 10, q.Y + 10});
  screen.release_mouse(0, {q.X + 10, q.Y + 10});
  Pump();
  // From 230 to 240. The pointer also moved ten pixels down, which this style ignores.
  EXPECT_EQ(form->Width(), 240);
  EXPECT_EQ(form->Height(), 120); // horizontal only
}

struct DropCase {
  const char *name;
  std::vector<WideString> files;
  WideString text;
};
class SceneDrop : public SceneInput, public testing::WithParamInterface<DropCase> {};

TEST_P(SceneDrop, DropsFromOtherProgramsReachTheObjectWithEnterOverLeaveAndDrop) {
  MakeForm(Bounds(100, 100, 200, 100), true);
  TTestBox *a = HostBox(10, 10, 40, 40);
  TTestBox *b = HostBox(60, 10, 40, 40);
  std::vector<std::string> log;
  std::vector<WideString> files;
  WideString data;
  for (TTestBox *box : {a, b}) {
    // This one switch admits dragged text as well as files, as the second row of the table shows.
    box->SetAcceptFileDragDrop(true);
    const std::string name = box == a ? "a" : "b";
    // The name is captured by value because it belongs to this turn of the loop, while the handler
    // runs long after it. The log outlives the handlers' use and is captured by reference.
    box->OnDragEnter = TkpDragEnterEvent::FromFunction(
        [&log, name](TObject *, const TkpDragObject &, const TkpPoint &) {
          log.push_back("enter " + name);
        });
    box->OnDragLeave =
        TNotifyEvent::FromFunction([&log, name](TObject *) { log.push_back("leave " + name); });
    box->OnDragDrop = TkpDragDropEvent::FromFunction(
        [&, name](TObject *, const TkpDragObject &object, const TkpPoint &) {
          log.push_back("drop " + name);
          files = object.Files;
          data = object.Data.ToWideString();
        });
  }
  Pump();
  plat::DropData dropped{GetParam().files, GetParam().text};
  auto at = [&](int x, int y) {
    const TPoint p = ScreenOf(x, y);
    return plat::IntPoint{p.X, p.Y};
  };
  EXPECT_EQ(screen.drag_enter(dropped, at(20, 20)), plat::DropEffect::Link);
  EXPECT_EQ(screen.drag_over(at(70, 20)), plat::DropEffect::Link);
  // Over an empty place the drop is refused and the object left behind gets its leave. Coming back
  // to it then counts as a new enter, so b is entered twice in the log.
  EXPECT_EQ(screen.drag_over(at(150, 80)), plat::DropEffect::NoEffect);
  EXPECT_EQ(screen.drag_over(at(70, 20)), plat::DropEffect::Link);
  EXPECT_TRUE(screen.drop(at(70, 20)));
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"enter a", "leave a", "enter b", "leave b", "enter b",
                                           "drop b"}))
      << GetParam().name;
  EXPECT_EQ(files, GetParam().files);
  // Data holds the first file's name when files are dropped, "/tmp/a.txt" in the first row, and
  // the text itself otherwise.
  EXPECT_EQ(data, GetParam().files.empty() ? GetParam().text : GetParam().files.front());
  // A new drag over the same object starts with an enter again.
  log.clear();
  // The drop must have cleared the remembered object. If it were still remembered, this drag would
  // start without an enter.
  screen.drag_enter(dropped, at(70, 20));
  screen.drag_leave();
  EXPECT_EQ(log, (std::vector<std::string>{"enter b", "leave b"}));
}
INSTANTIATE_TEST_SUITE_P(Kinds, SceneDrop,
                         testing::Values(DropCase{"files", {u"/tmp/a.txt", u"/tmp/b", u"/c"}, {}},
                                         DropCase{"text", {}, u"dragged words"}),
                         [](const testing::TestParamInfo<DropCase> &case_info) {
                           return std::string(case_info.param.name);
                         });

TEST_F(SceneInput, ASceneWithoutRootsRefusesDrops) {
  MakeForm(Bounds(100, 100, 200, 100), true);
  const TPoint p = ScreenOf(20, 20);
  // No box was added, so the scene has no root and nothing that could take the drop.
  EXPECT_EQ(screen.drag_enter({{u"/tmp/x"}, {}}, {p.X, p.Y}), plat::DropEffect::NoEffect);
  screen.drag_leave();
}

TEST_F(SceneInput, RemovingARootWhoseChildHoldsTheCaptureForgetsItBeforeTheNextMove) {
  MakeForm(Bounds(100, 100, 200, 100), true);
  TTestBox *box = HostBox(10, 10, 40, 40);
  box->SetFocus();
  box->SetCanFocused(true);
  box->SetFocus();
  Pump();
  const TPoint p = ScreenOf(20, 20);
  screen.move_mouse({p.X, p.Y});
  screen.press_mouse(0, {p.X, p.Y});
  Pump();
  // The box is now captured, focused and under the pointer, so the scene refers to it in three
  // ways. Each has to be dropped when it goes.
  box->Capture();
  ASSERT_EQ(host->Captured(), box);
  TkpObject *root = host->Root();
  // The box is only a grandchild of the scene. The scene has to notice that an object deeper in
  // the removed tree is going too.
  host->RemoveObject(root);
  root->Free(); // the captured, focused and hovered box goes with it
  EXPECT_EQ(host->Captured(), nullptr);
  EXPECT_EQ(host->Focused(), nullptr);
  EXPECT_EQ(host->Hovered(), nullptr);
  // Without the reset this move would be sent to the captured box, which no longer exists.
  screen.move_mouse({p.X + 5, p.Y + 5});
  screen.release_mouse(0, {p.X + 5, p.Y + 5});
  Pump();
  EXPECT_EQ(host->Captured(), nullptr);
}

TEST_F(SceneInput, FreeingTheFocusedObjectOrTheActiveControlForgetsThem) {
  MakeForm(Bounds(0, 0, 200, 100), true);
  TTestBox *box = Focusable(10);
  box->SetFocus();
  host->SetActiveControl(box);
  ASSERT_EQ(host->Focused(), box);
  // Freed directly, without being removed from the scene first. The focus and the active control
  // are separate references to the same box, and both must become null.
  box->Free();
  EXPECT_EQ(host->Focused(), nullptr);
  EXPECT_EQ(host->ActiveControl(), nullptr);
}

TEST_F(SceneInput, CloseAllPopupsClosesTheLastOpenedFirst) {
  std::vector<std::string> closed;
  std::vector<TTestPopup *> popups;
  for (const char *name : {"one", "two", "three"}) {
    auto *popup = new TTestPopup(nullptr);
    popup->SetName(name);
    popup->closed = &closed;
    AddOpenPopup(popup);
    popups.push_back(popup);
  }
  // The freed popup must leave the list by itself. ClosePopup is not called for it, so its name is
  // missing from the log below.
  popups[1]->Free(); // freed while open: skipped
  EXPECT_EQ(OpenPopupCount(), 2);
  CloseAllPopups();
  EXPECT_EQ(closed, (std::vector<std::string>{"three", "one"}));
  EXPECT_EQ(OpenPopupCount(), 0);
  // Closing only took these two out of the list, so they are still freed here.
  popups[0]->Free();
  popups[2]->Free();
}

TEST_F(SceneInput, TheInputMethodWindowGoesToTheFocusedObject) {
  MakeForm(Bounds(100, 100, 200, 100), true);
  TTestBox *box = Focusable(30);
  Pump();
  Click(35, 15);
  box->SetFocus();
  screen.ime_start();
  Pump();
  // The box offers no caret of its own, so the spot is its top left corner.
  EXPECT_EQ(form->Window()->ime_placement().spot.x, 30);
  EXPECT_EQ(form->Window()->ime_placement().spot.y, 10);
  std::u16string typed;
  // Committed text arrives as key-downs that carry one character each. Putting them together again
  // shows that none was lost and that the order was kept.
  box->OnKeyDown = TkpKeyEvent::FromFunction(
      [&](TObject *, uint16_t &, char16_t &ch, TShiftState) { typed += ch; });
  screen.ime_commit(u"日本");
  Pump();
  EXPECT_EQ(typed, u"日本");
}

// The composition font: the text's size cut to whole pixels, taken as points on the screen.
struct ImeFontCase {
  TkpFontStyle style;
  float size;
  int ppi;
  int height;
  bool bold, italic;
  // Zero by default, so only the row that needs extra styles names them. There Style gives italic,
  // this adds bold, and the composition font must have both.
  TFontStyles font_style = 0; // styles set apart from Style
};
class SceneImeFont : public SceneInput, public testing::WithParamInterface<ImeFontCase> {};

TEST_P(SceneImeFont, TheCompositionTakesTheFocusedTextsFontInsideTheScene) {
  const ImeFontCase c = GetParam();
  screen.set_pixels_per_inch(c.ppi);
  MakeForm(Bounds(100, 100, 200, 100), true);
  // The scene lies inside the form, so its area and the spot are shifted by its place.
  host->SetAlign(alNone);
  host->SetBounds(20, 10, 150, 80);
  auto *text = new TTestTextBox(nullptr);
  text->SetBounds(30, 10, 40, 20);
  text->SetCanFocused(true);
  text->font->SetFamily("DejaVu Sans");
  text->font->SetStyle(c.style);
  text->font->SetFontStyle(c.font_style);
  text->font->SetSize(c.size);
  HostBox(0, 0, 1, 1); // the layer the boxes go in
  static_cast<TkpObject *>(host->Root())->AddObject(text);
  Pump();
  Click(35, 15); // the scene takes the keyboard focus
  text->SetFocus();
  screen.ime_start();
  Pump();
  const plat::ImePlacement &placed = form->Window()->ime_placement();
  // Scene offset plus box position plus caret, cut to whole pixels: (20 + 30 + 4, 10 + 10 + 6) =
  // (54, 26). The area runs from the offset to 20 + 150 = 170 and 10 + 80 = 90.
  EXPECT_EQ(placed.spot, (plat::IntPoint{20 + 30 + 4, 10 + 10 + 6}));
  EXPECT_EQ(placed.area, (plat::IntRect{20, 10, 170, 90}));
  // The height is the size cut to whole points, times pixels per inch, divided by 72 and cut
  // again: 12.7 at 96 gives 12 * 96 / 72 = 16. A size of 0.6 is cut to 0.
  EXPECT_EQ(placed.font, (plat::ImeFont{"DejaVu Sans", c.height, c.bold, c.italic}));

  // Without a font from the focused object the method's default font comes back.
  text->with_font = false;
  screen.ime_start();
  Pump();
  EXPECT_EQ(form->Window()->ime_placement().font, plat::ImeFont{});
  // Only the font falls back. The object still supplies its caret, so the spot stays where it was.
  EXPECT_EQ(form->Window()->ime_placement().spot, placed.spot);
}
INSTANTIATE_TEST_SUITE_P(
    Table, SceneImeFont,
    testing::Values(ImeFontCase{plFontBoldItalic, 12.7f, 96, 16, true, true},
                    ImeFontCase{plFontBold, 10.0f, 96, 13, true, false},   // 13.33
                    ImeFontCase{plFontItalic, 9.9f, 120, 15, false, true}, // 9 x 120 / 72
                    ImeFontCase{plFontUnderline, 12.0f, 144, 24, false, false},
                    ImeFontCase{plFontRegular, 0.6f, 96, 0, false, false}, // default size
                    ImeFontCase{plFontItalic, 12.0f, 96, 16, true, true, fsBold}));

TEST_F(SceneInput, WithoutATextObjectTheCompositionUsesTheDefaultFont) {
  MakeForm(Bounds(100, 100, 200, 100), true);
  TTestBox *box = Focusable(30);
  Pump();
  // Values that match nothing in this test, so the final check shows that spot, area and font are
  // all written anew and were not simply left at their defaults.
  form->Window()->set_ime_placement({{1, 1}, {0, 0, 5, 5}, {"Sans", 20, true, false}});
  Click(35, 15);
  box->SetFocus();
  screen.ime_start();
  Pump();
  // The scene fills the form here, so the area is the whole 200 x 100. The font is given back as
  // the default even though another one was set before.
  EXPECT_EQ(form->Window()->ime_placement(),
            (plat::ImePlacement{{30, 10}, {0, 0, 200, 100}, plat::ImeFont{}}));
}

} // namespace
