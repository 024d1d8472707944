// Input of the 3D scene on headless forms with a canvas on the recording GPU driver: what the
// objects do with presses, releases, double clicks, the context menu and focus, and how the scene
// routes the mouse, the wheel, keys and Tab, hints and the owner form's drag and resize. Objects
// are screen-pixel boxes, so a window pixel inside a box picks it.

#include "forms/drag.h"
#include "forms/menus.h"
#include "platform/gpu/recording_device.h"
#include "platform/window.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_drag_object.h"
#include "scene3d/dv_dummy_proxy.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene_window.h"
#include "tests/forms/forms_fixture.h"
#include "tests/support/expected_failures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A box of window pixels that logs its events as "<name>:<event>".
class TBox : public TdvProxyObject {
public:
  // The handlers capture this box and write to a log that belongs to the test, so the log has to
  // outlive the box. Assigning another handler to an event, as some tests do, replaces its log
  // entry.
  TBox(TComponent *owner, Log &log, std::string name) : TdvProxyObject(owner), m_log(log) {
    m_name = std::move(name);
    // Position and size are then window pixels, which lets tests aim the mouse by plain numbers.
    SetScreenPixel(true);
    // Only the right button is told apart, as "rdown"; releases are logged as "up" for any button.
    Events().OnMouseDown = TdvMouseEvent::FromFunction(
        [this](TObject *, TMouseButton button, TShiftState, float, float, TdvVector &,
               TdvVector &) { Note(button == mbRight ? "rdown" : "down"); });
    Events().OnMouseUp =
        TdvMouseEvent::FromFunction([this](TObject *, TMouseButton, TShiftState, float, float,
                                           TdvVector &, TdvVector &) { Note("up"); });
    Events().OnClick = TNotifyEvent::FromFunction([this](TObject *) { Note("click"); });
    Events().OnDblClick = TNotifyEvent::FromFunction([this](TObject *) { Note("dblclick"); });
    // Logs the key code and the character code as decimal numbers, with " ctrl" behind them when
    // Ctrl is held. A typed character has key 0, so the letter c with Ctrl gives "key 0 99 ctrl".
    Events().OnKeyDown =
        TdvKeyEvent::FromFunction([this](uint16_t &key, char16_t &ch, TShiftState s) {
          Note("key " + std::to_string(key) + " " + std::to_string(int(ch)) +
               (s.Contains(ssCtrl) ? " ctrl" : ""));
        });
  }
  // At window pixel (X, Y), W x H pixels.
  TBox *At(float x, float y, float w = 40, float h = 40) {
    // The position is the centre of the box, not its corner: At(50, 50) with the default size
    // covers 30 to 70 both ways. For a child box it counts from the parent's centre.
    Position()->SetPoint({x, y, 0});
    SetWidth(w);
    SetHeight(h);
    return this;
  }
  // The overrides log first and then call the base class, so this entry comes before any that the
  // base call may cause.
  void MouseEnter() override {
    Note("enter");
    TdvProxyObject::MouseEnter();
  }
  void MouseLeave() override {
    Note("leave");
    TdvProxyObject::MouseLeave();
  }
  void EnterFocus() override {
    Note("focus");
    TdvProxyObject::EnterFocus();
  }
  void KillFocus() override {
    Note("unfocus");
    TdvProxyObject::KillFocus();
  }
  void Note(const std::string &what) { m_log.push_back(m_name + ":" + what); }

private:
  Log &m_log;
  std::string m_name;
};

// A base class of its own, listed before FormsTest, so the driver is built before the forms and
// destroyed after them and the canvases made on it.
struct RecordingDriverHolder {
  plat::gpu::RecordingDriver driver;
};

// A form with one scene of 200 x 150 pixels at (10, 20) and a root that fills in for empty space.
// The helpers take scene pixels, turn them into screen points, feed them to the headless screen
// and then pump the messages, so their effects can be checked as soon as they return.
class SceneInput : public RecordingDriverHolder, public forms_testing::FormsTest {
protected:
  SceneInput() {
    // The driver and the canvas class are set before the scene is made, since the scene takes its
    // canvas from these defaults.
    dvSetCanvasDriver(&driver);
    dvSetDefaultCanvasClass(&dvNewDirectXCanvas);
    form = ShowForm({100, 100, 500, 400});
    scene = new TdvScene(form);
    scene->SetBounds(10, 20, 200, 150);
    scene->SetParent(form);
    // With dragging allowed, a press on empty space would move the form and the root would not
    // hear of it.
    scene->SetAllowDrag(false);
    root = new TdvDummy(scene);
    root->SetScreenPixel(true);
    // Makes the root answer where no box lies; its release is the one event of its that is logged.
    root->SetHitTest(true);
    root->Events().OnMouseUp =
        TdvMouseEvent::FromFunction([this](TObject *, TMouseButton, TShiftState, float, float,
                                           TdvVector &, TdvVector &) { log.push_back("root:up"); });
    scene->AddObject(root);
    Pump();
  }
  ~SceneInput() override {
    // A test may have set a presenter that was a local variable and is gone by now, so the pointer
    // is cleared before the form is freed.
    SetMenuPresenter(nullptr);
    if (form)
      form->Free();
    // The form, and with it the scene, goes while the driver is still set; only then is the global
    // setting withdrawn.
    dvSetCanvasDriver(nullptr);
  }
  // The scene owns the box, and without a parent given it goes under the root. It has no useful
  // place until At is called.
  TBox *Box(const std::string &name, TdvObject *parent = nullptr) {
    auto *box = new TBox(scene, log, name);
    box->SetParent(parent ? parent : root);
    return box;
  }
  plat::IntPoint Screen(int x, int y) const {
    const TPoint at = scene->ClientToScreen({x, y});
    return {at.X, at.Y};
  }
  void Move(int x, int y) {
    screen.move_mouse(Screen(x, y));
    Pump();
  }
  // Moves first, so the object is already hovered when the press comes. Press and release are both
  // queued before the pump. Button 0 is the left one and 1 the right one.
  void Click(int x, int y, int button = 0) {
    Move(x, y);
    screen.press_mouse(button, Screen(x, y));
    screen.release_mouse(button, Screen(x, y));
    Pump();
  }
  void Key(int vk) {
    screen.key_down(vk);
    screen.key_up(vk);
    Pump();
  }

  TForm *form = nullptr;
  TdvScene *scene = nullptr;
  TdvDummy *root = nullptr;
};

constexpr int kTab = 9, kShift = 16, kControl = 17;

// --- what objects do with the mouse -----------------------------------------------------------

TEST_F(SceneInput, APressAndAReleaseOverTheObjectGiveDownClickUp) {
  Box("a")->At(50, 50);
  Click(50, 50);
  // The click comes between the press and the release, so an OnClick handler runs before
  // OnMouseUp.
  EXPECT_EQ(log, (Log{"a:enter", "a:down", "a:click", "a:up"}));
}

TEST_F(SceneInput, APressReleasedAfterLeavingGivesNoClickEvenWithTheCapture) {
  for (bool auto_capture : {false, true}) {
    log.clear();
    TBox *a = Box("a")->At(50, 50);
    // With the capture the release still goes to the box although the pointer is at (150, 120),
    // far outside its 30 to 70. The click must depend on the mouse being over the box, not on who
    // gets the release.
    a->SetAutoCapture(auto_capture);
    Move(50, 50);
    screen.press_mouse(0, Screen(50, 50));
    Pump();
    Move(150, 120);
    screen.release_mouse(0, Screen(150, 120));
    Pump();
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:click"), 0) << auto_capture;
    EXPECT_FALSE(a->IsMouseOver()) << auto_capture;
    EXPECT_EQ(scene->Captured(), nullptr);
    // Freed so that the next round doesn't have two boxes at the same place.
    a->Free();
  }
}

TEST_F(SceneInput, ADoubleClickGivesOneClickAndOneDoubleClick) {
  Box("a")->At(50, 50);
  Move(50, 50);
  // Drops the "enter" of the move, leaving only what the double click causes.
  log.clear();
  screen.double_click(0, Screen(50, 50));
  Pump();
  // The second press gives "dblclick" in place of a second "click", and both presses have their
  // own release.
  EXPECT_EQ(log, (Log{"a:down", "a:click", "a:up", "a:down", "a:dblclick", "a:up"}));
}

TEST_F(SceneInput, ARightPressShowsTheObjectsMenuAtItsScreenPoint) {
  TScriptedMenuPresenter presenter;
  SetMenuPresenter(&presenter);
  TBox *a = Box("a")->At(50, 50);
  auto *menu = new TPopupMenu(form);
  a->SetPopupMenu(menu);
  Click(50, 50, 1);
  EXPECT_EQ(presenter.PopupCount, 1);
  EXPECT_EQ(presenter.ShownAt, scene->ClientToScreen({50, 50}));
  // The menu learns which object it was opened for, so one menu can serve several objects.
  EXPECT_EQ(menu->PopupComponent(), a);
  a->SetShowContextMenu(false);
  Click(50, 50, 1);
  // Still 1 from the first press: the menu stays assigned, but it is no longer shown.
  EXPECT_EQ(presenter.PopupCount, 1);
}

TEST_F(SceneInput, AnObjectFreedByItsOwnMenuItemLeavesNothingBehind) {
  TScriptedMenuPresenter presenter;
  SetMenuPresenter(&presenter);
  TBox *a = Box("a")->At(50, 50);
  // Focus and automatic capture give the scene more ways to hold on to the box besides hovering,
  // and all of them have to be dropped when it is freed.
  a->SetCanFocused(true);
  a->SetAutoCapture(true);
  auto *menu = new TPopupMenu(form);
  auto *item = new TMenuItem(form);
  item->SetCaption(u"Delete");
  item->OnClick = TNotifyEvent::FromFunction([a](TObject *) { a->Free(); });
  menu->Items()->Add(item);
  a->SetPopupMenu(menu);
  // The presenter picks this item as soon as the menu pops up, so the box is freed while its own
  // right press is still being handled.
  presenter.Choose({u"Delete"});
  Click(50, 50, 1);
  EXPECT_EQ(scene->Hovered(), nullptr);
  EXPECT_EQ(scene->Focused(), nullptr);
  // Presses and moves at the same place go through the routing once more, where a pointer to the
  // freed box would be used.
  Click(50, 50);
  Move(60, 60);
}

TEST_F(SceneInput, AutomaticDragModeTakesThePressAwayFromTheObject) {
  TBox *a = Box("a")->At(50, 50);
  a->SetCanFocused(true);
  a->SetDragMode(dvDragAutomatic);
  Move(50, 50);
  log.clear();
  screen.press_mouse(0, Screen(50, 50));
  Pump();
  // The press starts a drag, so the box sees no "down" and does not take the focus, although it
  // could be focused.
  EXPECT_EQ(log, Log{});
  EXPECT_FALSE(a->IsFocused());
  // Ends the drag, so that none is under way when the form is torn down.
  screen.release_mouse(0, Screen(50, 50));
  Pump();
}

TEST_F(SceneInput, APressFocusesOnlyAnObjectThatCanBeFocused) {
  TBox *a = Box("a")->At(50, 50);
  TBox *b = Box("b")->At(150, 50);
  a->SetCanFocused(true);
  Click(50, 50);
  EXPECT_EQ(scene->Focused(), a);
  EXPECT_TRUE(a->IsFocused());
  Click(150, 50);
  // A press on an object that can't be focused does not clear the focus; it stays where it was.
  EXPECT_EQ(scene->Focused(), a);
  EXPECT_FALSE(b->IsFocused());
  b->SetCanFocused(true);
  log.clear();
  Click(150, 50);
  EXPECT_EQ(scene->Focused(), b);
  // The old object loses the focus before the new one gets it, and both happen before the press is
  // reported. There is no "b:enter" because the mouse was already over b.
  EXPECT_EQ(log, (Log{"a:unfocus", "b:focus", "b:down", "b:click", "b:up"}));
}

// --- the scene's routing ------------------------------------------------------------------------

TEST_F(SceneInput, EmptySpaceGoesToRootOrDragsTheFormKeepingItsSize) {
  Click(150, 120);
  EXPECT_EQ(log, Log{"root:up"});

  // From here on the same empty spot moves the form instead of reporting to the root.
  scene->SetAllowDrag(true);
  log.clear();
  const TRect before = form->BoundsRect();
  Move(150, 120);
  screen.press_mouse(0, Screen(150, 120));
  Pump();
  EXPECT_TRUE(scene->FormDragging());
  screen.move_mouse(Screen(160, 125));
  Pump();
  // The pointer goes from (150, 120) to (160, 125), and the form follows by the same 10 and 5
  // pixels.
  EXPECT_EQ(form->Left(), before.Left + 10);
  EXPECT_EQ(form->Top(), before.Top + 5);
  EXPECT_EQ(form->Width(), before.Right - before.Left);
  EXPECT_EQ(form->Height(), before.Bottom - before.Top);
  // The scene has moved along with its form, so (150, 120) is now the screen point where the
  // pointer already is.
  screen.release_mouse(0, Screen(150, 120));
  Pump();
  EXPECT_FALSE(scene->FormDragging());
  // The release that ends a form drag is used up by it; the root gets no "up".
  EXPECT_EQ(log, Log{});
}

TEST_F(SceneInput, TheRootDrawnLastAnswersWhereRootsOverlap) {
  Box("a")->At(50, 50);
  auto *second = new TdvDummy(scene);
  second->SetScreenPixel(true);
  scene->AddObject(second);
  Box("b", second)->At(50, 50);
  // Both boxes cover the point, and the one under the root added last wins, as it is drawn over
  // the other.
  EXPECT_EQ(scene->ObjectByPoint(50, 50), second->GetChild(0));
  EXPECT_EQ(scene->ObjectByPoint(10, 10), nullptr); // Root is no longer the first one
}

TEST_F(SceneInput, TheCapturedObjectTakesEveryMoveAndHoverStays) {
  TBox *a = Box("a")->At(50, 50);
  Box("b")->At(150, 50);
  int moves = 0;
  a->Events().OnMouseMove = TdvMouseMoveEvent::FromFunction(
      [&](TObject *, TShiftState, float, float, TdvVector &, TdvVector &) { ++moves; });
  a->SetAutoCapture(true);
  Move(50, 50);
  screen.press_mouse(0, Screen(50, 50));
  Pump();
  EXPECT_EQ(scene->Captured(), a);
  // Forgets the move that led to the box, so only moves made during the capture are counted.
  moves = 0;
  Move(150, 50);
  Move(190, 140);
  // The first move is over b and the second over no box, yet both go to a. Hovering stays with a
  // too, so b is never entered.
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(scene->Hovered(), a);
  screen.release_mouse(0, Screen(190, 140));
  Pump();
  EXPECT_EQ(scene->Captured(), nullptr);
}

TEST_F(SceneInput, TheWheelClimbsToTheFirstAncestorThatHandlesIt) {
  TBox *outer = Box("outer")->At(50, 50, 80, 80);
  // At the centre of the outer box, so pixel (50, 50) picks the inner one, which has no wheel
  // handler.
  TBox *inner = Box("inner", outer)->At(0, 0, 20, 20);
  (void)inner;
  std::vector<int> deltas;
  outer->Events().OnMouseWheel = TdvMouseWheelEvent::FromFunction(
      [&](TObject *, TShiftState, int32_t delta, TdvPoint &at, bool &handled) {
        deltas.push_back(delta);
        EXPECT_EQ(at.X, 50);
        // Setting handled tells the scene that the wheel was taken and need not climb any further.
        handled = true;
      });
  Move(50, 50);
  // The climb has to start at the inner box; if the outer one were hovered, the test would prove
  // nothing.
  ASSERT_EQ(scene->Hovered(), inner);
  screen.wheel(120, Screen(50, 50));
  Pump();
  EXPECT_EQ(deltas, std::vector<int>{120});
}

TEST_F(SceneInput, ControlCharactersReachTheFocusedObjectAsLetters) {
  TBox *a = Box("a")->At(50, 50);
  a->SetCanFocused(true);
  Click(50, 50);
  log.clear();
  screen.key_down(kControl);
  screen.type_text(u"\x03\x01");
  Pump(); // the characters are read with Ctrl still held
  screen.key_up(kControl);
  Pump();
  // Keeps only typed characters, which have key 0, and drops entries such as the press of Ctrl
  // itself.
  std::erase_if(log, [](const std::string &s) { return s.rfind("a:key 0 ", 0) != 0; });
  // The character 3 arrives as 99, which is 3 + 96, the letter c, while 1 arrives as it is.
  EXPECT_EQ(log, (Log{"a:key 0 99 ctrl", "a:key 0 1 ctrl"}));
}

TEST_F(SceneInput, TabWrapsBothWaysAmongFocusableObjects) {
  struct Case {
    int boxes;     // focusable boxes in tree order
    int start;     // focused before the key, -1 for none
    bool backward; // Shift+Tab
    int expected;
  };
  // Forward from the last box goes to the first and backward from the first to the last. With
  // nothing focused, Tab starts at the first box and Shift+Tab at the last.
  for (const Case c :
       {Case{3, 2, false, 0}, Case{3, 0, true, 2}, Case{3, -1, false, 0}, Case{3, -1, true, 2},
        Case{2, 0, false, 1}, Case{2, 1, false, 0}, Case{2, 1, true, 0}}) {
    std::vector<TBox *> boxes;
    for (int i = 0; i < c.boxes; ++i) {
      boxes.push_back(Box("t" + std::to_string(i))->At(30 + 50 * i, 30, 20, 20));
      boxes.back()->SetCanFocused(true);
    }
    Box("plain")->At(30, 120, 20, 20); // not focusable: passed over
    // The keyboard goes to the scene first; setting the focused object alone says which object is
    // active inside it.
    scene->SetFocus();
    scene->SetFocused(c.start < 0 ? nullptr : boxes[c.start]);
    // Shift is held around the whole key press, as the direction is taken from its state when Tab
    // arrives.
    if (c.backward)
      screen.key_down(kShift);
    Key(kTab);
    if (c.backward)
      screen.key_up(kShift);
    Pump();
    EXPECT_EQ(scene->Focused(), boxes[c.expected])
        << c.boxes << " " << c.start << " " << c.backward;
    EXPECT_EQ(form->ActiveControl(), scene);
    // Removes all boxes, the plain one included, so the next case counts only its own. Freeing
    // shortens the list, so the first child is taken each time.
    while (root->GetChildrenCount() > 0)
      root->GetChild(0)->Free();
  }
}

TEST_F(SceneInput, TabStaysInTheSceneOnAFormWithASecondControl) {
  auto *other = new TCustomControl(form);
  other->SetBounds(300, 20, 50, 20);
  other->SetParent(form);
  // A second tab stop gives the form somewhere else to go, so the scene has to take the Tab for
  // itself before the form does.
  other->SetTabStop(true);
  TBox *a = Box("a")->At(50, 50, 20, 20);
  TBox *b = Box("b")->At(100, 50, 20, 20);
  a->SetCanFocused(true);
  b->SetCanFocused(true);
  scene->SetFocus();
  scene->SetFocused(a);
  Key(kTab);
  EXPECT_EQ(scene->Focused(), b);
  EXPECT_EQ(form->ActiveControl(), scene);
}

// Makes HintShow callable from the test, which can then pass in a hint request without waiting for
// a real one.
class HintScene : public TdvScene {
public:
  using TdvScene::HintShow;
  using TdvScene::TdvScene;
};

TEST_F(SceneInput, AHintComesFromTheObjectThatShowsOne) {
  auto *probe = new HintScene(form);
  probe->SetBounds(10, 20, 200, 150);
  probe->SetParent(form);
  Pump();
  auto *probe_root = new TdvDummy(probe);
  probe_root->SetScreenPixel(true);
  probe->AddObject(probe_root);
  auto *box = new TBox(probe, log, "h");
  box->SetParent(probe_root);
  box->At(50, 50);
  box->SetHint(u"Größe ✓");
  for (bool show : {true, false}) {
    box->SetShowHint(show);
    // A new request for each round, so the empty text expected without ShowHint can't be a
    // leftover.
    THintInfo info;
    info.CursorPos = {50, 50};
    EXPECT_EQ(probe->HintShow(info), show);
    EXPECT_EQ(info.HintStr, show ? WideString(u"Größe ✓") : WideString());
    if (show) {
      // The area of the hint is 10 pixels to each side of the cursor, 50 - 10 to 50 + 10, and not
      // the box, which covers 30 to 70.
      EXPECT_EQ(info.CursorRect, (TRect{40, 40, 60, 60}));
    }
  }
}

TEST_F(SceneInput, OnlyAResizeOfTheFormEndsWithOnEndDragForm) {
  int ends = 0;
  scene->OnEndDragForm = TNotifyEvent::FromFunction([&](TObject *) { ++ends; });
  // Covers 180 to 200 and 130 to 150, the lower right corner of the scene.
  TBox *grip = Box("grip")->At(190, 140, 20, 20);
  // The resize is started from inside the press handler and then follows the mouse until the
  // button is released.
  grip->Events().OnMouseDown =
      TdvMouseEvent::FromFunction([&](TObject *, TMouseButton, TShiftState, float, float,
                                      TdvVector &, TdvVector &) { scene->BeginResize(); });
  const int width = form->Width(), height = form->Height();
  Move(190, 140);
  screen.press_mouse(0, Screen(190, 140));
  Pump();
  screen.move_mouse(Screen(200, 145));
  Pump();
  // The pointer moves by 10 and 5, and the form's size grows by that much.
  EXPECT_EQ(form->Width(), width + 10);
  EXPECT_EQ(form->Height(), height + 5);
  screen.release_mouse(0, Screen(200, 145));
  Pump();
  EXPECT_EQ(ends, 1);

  scene->SetAllowDrag(true);
  Click(100, 100);
  // A press on empty space starts a move of the form; its end does not raise the event, so the
  // count stays at 1.
  EXPECT_EQ(ends, 1);
}

// --- handlers that free what routing holds -------------------------------------------------------

TEST_F(SceneInput, AnObjectFreedWhenTheMouseEntersIsForgotten) {
  TBox *a = Box("a")->At(50, 50);
  struct Freeing : TBox {
    using TBox::TBox;
    // Frees the box inside the call by which the scene tells it of the mouse, so the scene must
    // not touch it once the call returns.
    void MouseEnter() override { Free(); }
  };
  auto *b = new Freeing(scene, log, "b");
  b->SetParent(root);
  b->At(150, 50);
  Move(150, 50);
  EXPECT_EQ(scene->Hovered(), nullptr);
  // A move over the place of the freed box finds nothing there, and the next one shows that
  // entering another box still works.
  Move(155, 55);
  Move(50, 50);
  EXPECT_EQ(scene->Hovered(), a);
}

// --- drags and drops ---------------------------------------------------------------------------

// A box that takes every drag and notes what it got.
TBox *Accepting(TBox *box, std::vector<TdvDragObject> &drops) {
  // Accepting is needed before a drop can arrive; a box without this handler refuses.
  box->Events().OnDragOver = TdvDragOverEvent::FromFunction(
      [](TObject *, const TdvDragObject *, TdvPoint &, bool &accept) { accept = true; });
  // Stores a copy of the drag data, so tests can look at it after the drag is over. The vector is
  // held by reference and has to live as long as drops can come.
  box->Events().OnDragDrop = TdvDragDropEvent::FromFunction(
      [&drops](TObject *, const TdvDragObject *data, TdvPoint &) { drops.push_back(*data); });
  return box;
}

TEST_F(SceneInput, DroppedFilesComeAsTheirListAndTheFirstNameADroppedTextAsData) {
  std::vector<TdvDragObject> drops;
  Accepting(Box("a")->At(50, 50), drops);
  // 605 characters with the leading folder, to show that a long name is not cut short.
  const WideString long_name = u"/tmp/" + WideString(600, u'n');
  plat::DropData files;
  files.files = {long_name, u"/tmp/b", u"/tmp/c"};
  plat::DropData text;
  text.text = u"42";
  for (const plat::DropData &data : {files, text}) {
    EXPECT_EQ(screen.drag_enter(data, Screen(50, 50)), plat::DropEffect::Link);
    EXPECT_TRUE(screen.drop(Screen(50, 50)));
    Pump();
  }
  ASSERT_EQ(drops.size(), 2u);
  EXPECT_EQ(drops[0].Files, files.files); // the long name whole
  // A handler that looks only at Data gets the first file's name; the full list is in Files.
  EXPECT_EQ(drops[0].Data.ToWideString(), long_name);
  EXPECT_TRUE(drops[1].Files.empty());
  EXPECT_TRUE(drops[1].Data.IsText()); // a text, never an object
  EXPECT_EQ(drops[1].Data.ToWideString(), u"42");
  // Data from outside the scene has no source object, so handlers have to expect null here.
  EXPECT_EQ(drops[1].Source, nullptr);
}

TEST_F(SceneInput, ADropOutsideEveryAcceptingObjectOrWithoutDataIsRefused) {
  std::vector<TdvDragObject> drops;
  Accepting(Box("a")->At(50, 50), drops);
  Box("b")->At(150, 50); // no OnDragOver: refuses
  plat::DropData data;
  data.files = {u"/tmp/x"};
  EXPECT_EQ(screen.drag_enter(data, Screen(150, 50)), plat::DropEffect::NoEffect);
  EXPECT_FALSE(screen.drop(Screen(150, 50)));
  // The box accepts everything, so this refusal comes from the missing data alone.
  EXPECT_EQ(screen.drag_enter(plat::DropData{}, Screen(50, 50)), plat::DropEffect::NoEffect);
  screen.drag_leave();
  Pump();
  EXPECT_TRUE(drops.empty());
}

TEST_F(SceneInput, AnObjectDraggedOntoAnotherIsDroppedThereAndHearsItsEnd) {
  std::vector<TdvDragObject> drops;
  TBox *source = Box("source")->At(50, 50);
  source->SetDragMode(dvDragAutomatic);
  int ends = 0;
  source->Events().OnDragEnd = TNotifyEvent::FromFunction([&](TObject *) { ++ends; });
  Accepting(source, drops); // never its own target
  TBox *target = Accepting(Box("target")->At(150, 50), drops);
  Move(50, 50);
  screen.press_mouse(0, Screen(50, 50));
  Pump();
  // The press alone starts the drag; no movement is needed first.
  EXPECT_NE(ControlDragSource(), nullptr);
  Move(55, 50);
  // The source accepts every drag, yet it is not marked as a target while its own drag is over it.
  EXPECT_FALSE(source->IsDragOver());
  Move(150, 50);
  EXPECT_TRUE(target->IsDragOver());
  screen.release_mouse(0, Screen(150, 50));
  Pump();
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].Source, source);
  EXPECT_FALSE(target->IsDragOver());
  // The source hears the end once, after a drop that succeeded.
  EXPECT_EQ(ends, 1);
}

TEST_F(SceneInput, AnObjectFreedDuringItsDragEndsTheDragCleanly) {
  std::vector<TdvDragObject> drops;
  TBox *source = Box("source")->At(50, 50);
  source->SetDragMode(dvDragAutomatic);
  TBox *target = Accepting(Box("target")->At(150, 50), drops);
  // Runs when the drag first reaches the target, so the source disappears in the middle of its own
  // drag.
  target->Events().OnDragEnter = TdvDragEnterEvent::FromFunction(
      [&](TObject *, const TdvDragObject *, TdvPoint &) { source->Free(); });
  Move(50, 50);
  screen.press_mouse(0, Screen(50, 50));
  Pump();
  Move(150, 50);
  screen.release_mouse(0, Screen(150, 50));
  Pump();
  EXPECT_EQ(ControlDragSource(), nullptr);
  // The drag goes on without its source, and the target still gets its one drop.
  ASSERT_EQ(drops.size(), 1u);
  Click(150, 50);
}

// --- the form's view of the keys, and the input method
// ---------------------------------------------

TEST_F(SceneInput, KeysAndTheWheelPassTheApplicationAndTheFormsPreviewFirst) {
  TBox *a = Box("a")->At(50, 50);
  a->SetCanFocused(true);
  Click(50, 50);
  std::vector<uint32_t> seen;
  app.OnMessage = TMessageEvent::FromFunction([&](const plat::Message &message, bool &) {
    // Notes only the two kinds of message sent below, in the order in which the application sees
    // them.
    if (message.id == plat::msg::KeyDown || message.id == plat::msg::MouseWheel)
      seen.push_back(message.id);
  });
  form->SetKeyPreview(true);
  form->OnKeyDown = TKeyEvent::FromFunction([&](TObject *, uint16_t &key, TShiftState) {
    log.push_back("form:key " + std::to_string(key));
  });
  log.clear();
  Key(34);
  screen.wheel(-120, Screen(50, 50));
  Pump();
  EXPECT_EQ(seen, (std::vector<uint32_t>{plat::msg::KeyDown, plat::msg::MouseWheel}));
  ASSERT_GE(log.size(), 2u);
  // The form's preview comes before the focused object, and the key still goes on to the object
  // afterwards.
  EXPECT_EQ(log[0], "form:key 34");
  EXPECT_EQ(log[1], "a:key 34 0");
}

TEST_F(SceneInput, TheCompositionStartsAtTheFocusedObjectsCornerAndItsTextComesAsCharacters) {
  TBox *a = Box("a")->At(50, 60, 40, 20);
  a->SetCanFocused(true);
  Click(50, 60);
  log.clear();
  screen.ime_start();
  Pump();
  const TPoint offset{10, 20}; // the scene on its form
  // The box is centred on (50, 60) and is 40 x 20, so its corner is at 50 - 20 = 30 and 60 - 10 =
  // 50. The form's window needs the scene's offset added, which gives (40, 70); the scene's own
  // window does not.
  EXPECT_EQ(form->Window()->ime_placement().spot, (plat::IntPoint{30 + offset.X, 50 + offset.Y}));
  EXPECT_EQ(scene->SceneWindow()->ime_placement().spot, (plat::IntPoint{30, 50}));
  screen.ime_commit(u"한글");
  Pump();
  // The committed text comes one character at a time with key 0: 54620 and 44544 are the codes of
  // its two syllables.
  EXPECT_EQ(log, (Log{"a:key 0 54620", "a:key 0 44544"}));
}

} // namespace
