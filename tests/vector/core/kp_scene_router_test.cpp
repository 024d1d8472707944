// One table of input scripts runs against both hosts the scene router serves: the scene window
// on a headless form (input through the window system) and the offscreen host (input at scene
// points). Every object records the calls it receives; both hosts must deliver the same calls in
// the same order, and the ones the table lists.

#include "tests/vector/core/scene_window_fixture.h"

#include "platform/messages.h"
#include "rtl/class_builder.h"
#include "tests/support/expected_failures.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using core_testing::SceneWindowTest;
using Log = std::vector<std::string>;

// A box that records every input call it receives as "name.Call args". Told to, it frees itself
// at one call, or throws at its first such call (named by the call's first word), right after
// recording it.
class TRecorder : public TTestBox {
  TAMSEL_CLASS(TRecorder, TTestBox)
public:
  using TTestBox::TTestBox;

  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override {
    if (Record("MouseDown",
               Button(button) + (shift.Contains(ssDouble) ? " double" : "") + At(x, y)))
      Super::MouseDown(button, shift, x, y);
  }
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override {
    if (Record("MouseMove", At(x, y)))
      Super::MouseMove(shift, x, y, dx, dy);
  }
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override {
    if (Record("MouseUp", Button(button) + At(x, y)))
      Super::MouseUp(button, shift, x, y);
  }
  void MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) override {
    if (!Record("Wheel", " " + std::to_string(wheel_delta)))
      return;
    Super::MouseWheel(shift, wheel_delta, handled);
    handled = handled || handles_wheel;
  }
  void MouseEnter() override {
    if (Record("Enter"))
      Super::MouseEnter();
  }
  void MouseLeave() override {
    if (Record("Leave"))
      Super::MouseLeave();
  }
  void Click() override {
    if (Record("Click"))
      Super::Click();
  }
  void DblClick() override {
    if (Record("DblClick"))
      Super::DblClick();
  }
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override {
    if (Record("KeyDown", Key(key, key_char)))
      Super::KeyDown(key, key_char, shift);
  }
  void KeyUp(uint16_t &key, char16_t &key_char, TShiftState shift) override {
    if (Record("KeyUp", Key(key, key_char)))
      Super::KeyUp(key, key_char, shift);
  }
  void DialogKey(uint16_t &key, TShiftState shift) override {
    if (Record("DialogKey", " " + std::to_string(key)))
      Super::DialogKey(key, shift);
  }
  void EnterFocus() override {
    if (Record("EnterFocus"))
      Super::EnterFocus();
  }
  void KillFocus() override {
    if (Record("KillFocus"))
      Super::KillFocus();
  }

  Log *log = nullptr;
  std::string frees_at, throws_at; // a call's first word
  bool handles_wheel = false;

private:
  static std::string Button(TMouseButton button) {
    return button == mbLeft ? " L" : button == mbRight ? " R" : " M";
  }
  static std::string At(float x, float y) {
    return " " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
  }
  static std::string Key(uint16_t key, char16_t key_char) {
    return " " + std::to_string(key) + " " + std::to_string(static_cast<int>(key_char));
  }
  // False when the object freed itself here.
  bool Record(const std::string &call, const std::string &args = {}) {
    log->push_back(Name() + "." + call + args);
    if (call == throws_at) {
      throws_at.clear(); // once
      throw std::runtime_error(Name() + "." + call + " failed");
    }
    if (call == frees_at) {
      Free();
      return false;
    }
    return true;
  }
};
TAMSEL_PUBLISH(TRecorder, b) {}

enum class Op { Move, Press, Release, DoubleClick, Wheel, Key, Char, ShiftTab, Focus, EscModal };
struct Step {
  Op op;
  int x = 0, y = 0;        // Move, Press, Release, DoubleClick: a scene point
  int value = 0;           // Wheel: the delta; Key: the key code; Char: the character
  const char *target = ""; // Focus: the object given the focus
};
Step MoveTo(int x, int y) { return {Op::Move, x, y}; }
Step Press(int x, int y) { return {Op::Press, x, y}; }
Step Release(int x, int y) { return {Op::Release, x, y}; }
Step DoubleClick(int x, int y) { return {Op::DoubleClick, x, y}; }
Step Wheel(int delta) { return {Op::Wheel, 0, 0, delta}; }
Step Key(int key) { return {Op::Key, 0, 0, key}; }
Step Char(char16_t ch) { return {Op::Char, 0, 0, ch}; }
Step ShiftTab() { return {Op::ShiftTab}; }
Step Focus(const char *name) { return {Op::Focus, 0, 0, 0, name}; }
Step EscModal() { return {Op::EscModal}; }

// The tree every script runs on, in a 200 x 100 scene: "root" fills it and is not hit; "a",
// "b" and "c" are focusable 40 x 40 boxes at x 10, 60 and 110 (y 10), "inner" a 10 x 10 box
// inside "a" at (5, 5). "a" handles the wheel. Every box takes the capture on a press.
struct Script {
  const char *name;
  std::vector<Step> steps;
  Log expected;
  const char *frees = "";  // "object.Call": that object frees itself at that call
  const char *throws = ""; // "object.Call": that object throws at that call
  const char *disabled = "";
  const char *hidden = "";
  int failures = 0;
};

// Esc, Enter and the other dialog keys go to the root first, which offers them to its
// children in order.
Log DialogWalk(int key) {
  Log walk;
  for (const char *name : {"root", "a", "inner", "b", "c"})
    walk.push_back(std::string(name) + ".DialogKey " + std::to_string(key));
  return walk;
}
Log operator+(Log a, const Log &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Script> kScripts = {
    {"PressAndReleaseClick",
     {MoveTo(40, 40), Press(40, 40), Release(40, 40)},
     {"a.Enter", "a.MouseMove 30,30", "a.MouseDown L 30,30", "a.EnterFocus", "a.MouseUp L 30,30",
      "a.Click"}},
    {"HoverFollowsTheMouse",
     {MoveTo(40, 40), MoveTo(70, 20), MoveTo(180, 90)},
     {"a.Enter", "a.MouseMove 30,30", "a.Leave", "b.Enter", "b.MouseMove 10,10", "b.Leave"}},
    {"TheCaptureTakesMovesAndTheReleaseWithoutAClick",
     {MoveTo(40, 40), Press(40, 40), MoveTo(70, 20), Release(70, 20), MoveTo(71, 20)},
     {"a.Enter", "a.MouseMove 30,30", "a.MouseDown L 30,30", "a.EnterFocus", "a.MouseMove 60,10",
      "a.MouseUp L 60,10", "a.Leave", "b.Enter", "b.MouseMove 11,10"}},
    {"DoubleClick",
     {MoveTo(40, 40), DoubleClick(40, 40)},
     {"a.Enter", "a.MouseMove 30,30", "a.MouseDown L 30,30", "a.EnterFocus", "a.MouseUp L 30,30",
      "a.Click", "a.MouseDown L double 30,30", "a.DblClick", "a.MouseUp L 30,30"}},
    {"TheWheelGoesUpTheTreeUntilHandled",
     {MoveTo(20, 20), Wheel(120), MoveTo(70, 20), Wheel(-120)},
     {"inner.Enter", "inner.MouseMove 5,5", "inner.Wheel 120", "a.Wheel 120", "inner.Leave",
      "b.Enter", "b.MouseMove 10,10", "b.Wheel -120", "root.Wheel -120"}},
    {"KeysGoToTheFocusedObjectAndDialogKeysToTheRootFirst",
     {Focus("b"), Key('A'), Key(plat::key::Return)},
     Log{"b.EnterFocus", "b.KeyDown 65 0", "b.KeyUp 65 0"} + DialogWalk(plat::key::Return) +
         Log{"b.KeyDown 13 0", "b.KeyUp 13 0"}},
    {"CharactersAndTheEditingShortcuts",
     {Focus("b"), Char(u'x'), Char(3), Char(u'\r')},
     {"b.EnterFocus", "b.KeyDown 0 120", "b.KeyDown 0 99", "b.KeyUp 0 99"}},
    {"TabMovesForwardAndWraps",
     {Focus("b"), Key(plat::key::Tab), Key(plat::key::Tab)},
     {"b.EnterFocus", "b.KillFocus", "c.EnterFocus", "c.KeyUp 9 0", "c.KillFocus", "a.EnterFocus",
      "a.KeyUp 9 0"}},
    {"ShiftTabMovesBackSkippingADisabledObject",
     {Focus("c"), ShiftTab()},
     {"c.EnterFocus", "c.KeyDown 16 0", "c.KillFocus", "a.EnterFocus", "a.KeyUp 9 0",
      "a.KeyUp 16 0"},
     "",
     "",
     "b"},
    {"TabSkipsAHiddenObject",
     {Focus("a"), Key(plat::key::Tab)},
     {"a.EnterFocus", "a.KillFocus", "c.EnterFocus", "c.KeyUp 9 0"},
     "",
     "",
     "",
     "b"},
    {"EscClosesTheModalOwnerFormAfterTheRootsDialogKey",
     {EscModal()},
     DialogWalk(plat::key::Escape) + Log{"modal result 2"}},
    {"AnObjectFreedByItsPressGetsNothingMore",
     {MoveTo(70, 20), Press(70, 20), Release(70, 20), MoveTo(40, 40), Wheel(120)},
     {"b.Enter", "b.MouseMove 10,10", "b.MouseDown L 10,10", "a.Enter", "a.MouseMove 30,30",
      "a.Wheel 120"},
     "b.MouseDown"},
    {"AnObjectFreedWhenTheMouseEntersIsNotHovered",
     {MoveTo(70, 20), MoveTo(71, 20), MoveTo(40, 40)},
     {"b.Enter", "a.Enter", "a.MouseMove 30,30"},
     "b.Enter"},
    {"AFailingPressIsReportedAndTheReleaseStillArrives",
     {MoveTo(40, 40), Press(40, 40), Release(40, 40)},
     {"a.Enter", "a.MouseMove 30,30", "a.MouseDown L 30,30", "a.MouseUp L 30,30"},
     "",
     "a.MouseDown",
     "",
     "",
     1},
    {"AFailingKeyIsReportedAndTheNextKeyArrives",
     {Focus("a"), Key('A'), Key('B')},
     {"a.EnterFocus", "a.KeyDown 65 0", "a.KeyUp 65 0", "a.KeyDown 66 0", "a.KeyUp 66 0"},
     "",
     "a.KeyDown",
     "",
     "",
     1},
};

// The two hosts behind one set of input operations.
class Host {
public:
  virtual ~Host() = default;
  virtual IplScene &Scene() = 0;
  virtual void Move(int x, int y) = 0;
  virtual void Press(int x, int y) = 0;
  virtual void Release(int x, int y) = 0;
  virtual void DoubleClick(int x, int y) = 0;
  virtual void Wheel(int delta) = 0; // at the last mouse position
  virtual void Key(uint16_t key) = 0;
  virtual void Char(char16_t ch) = 0;
  virtual void ShiftTab() = 0;
  // Esc while the host's owner form runs modally; the run's result.
  virtual TModalResult EscInModalOwner() = 0;
};

// The scene window on a shown headless form, driven through the window system.
class WindowHost : public Host {
public:
  WindowHost(plat::HeadlessWindowSystem &screen, plat::EventLoop &loop, TKestleMain *scene,
             TForm *form)
      : m_screen(screen), m_loop(loop), m_scene(scene), m_form(form) {
    scene->SetAllowDrag(false); // presses stay with the objects; no form drags
    scene->SetFocus();
    Pump();
  }
  IplScene &Scene() override { return *m_scene; }
  void Move(int x, int y) override {
    m_screen.move_mouse(At(x, y));
    Pump();
  }
  void Press(int x, int y) override {
    m_screen.press_mouse(0, At(x, y));
    Pump();
  }
  void Release(int x, int y) override {
    m_screen.release_mouse(0, At(x, y));
    Pump();
  }
  void DoubleClick(int x, int y) override {
    m_screen.double_click(0, At(x, y));
    Pump();
  }
  void Wheel(int delta) override {
    m_screen.wheel(delta, m_screen.cursor_pos());
    Pump();
  }
  void Key(uint16_t key) override {
    m_screen.key_down(key);
    m_screen.key_up(key);
    Pump();
  }
  void Char(char16_t ch) override {
    m_screen.type_text(std::u16string(1, ch));
    Pump();
  }
  void ShiftTab() override {
    m_screen.key_down(plat::key::Shift);
    m_screen.key_down(plat::key::Tab);
    m_screen.key_up(plat::key::Tab);
    m_screen.key_up(plat::key::Shift);
    Pump();
  }
  TModalResult EscInModalOwner() override {
    m_loop.post_task([this] {
      m_screen.key_down(plat::key::Escape);
      m_screen.key_up(plat::key::Escape);
    });
    return m_form->ShowModal();
  }

private:
  plat::IntPoint At(int x, int y) {
    const TPoint p = m_scene->ClientToScreen({x, y});
    return {p.X, p.Y};
  }
  void Pump() { m_loop.process_messages(); }

  plat::HeadlessWindowSystem &m_screen;
  plat::EventLoop &m_loop;
  TKestleMain *m_scene;
  TForm *m_form;
};

// The offscreen host, owned by a form that is not shown until it runs modally; input arrives as
// the window system would deliver it.
class OffscreenHost : public Host {
public:
  OffscreenHost(plat::EventLoop &loop, TkpOffscreenScene *scene, TForm *owner)
      : m_loop(loop), m_scene(scene), m_owner(owner) {}
  IplScene &Scene() override { return *m_scene; }
  void Move(int x, int y) override { m_scene->MouseMove({}, F(x), F(y)); }
  void Press(int x, int y) override { m_scene->MouseDown(mbLeft, {ssLeft}, F(x), F(y)); }
  void Release(int x, int y) override { m_scene->MouseUp(mbLeft, {}, F(x), F(y)); }
  void DoubleClick(int x, int y) override {
    Press(x, y);
    Release(x, y);
    m_scene->MouseDown(mbLeft, {ssLeft, ssDouble}, F(x), F(y));
    Release(x, y);
  }
  void Wheel(int delta) override { m_scene->MouseWheel({}, delta); }
  void Key(uint16_t key) override {
    m_scene->KeyDown(key, 0, {});
    m_scene->KeyUp(key, 0, {});
  }
  void Char(char16_t ch) override { m_scene->KeyPress(ch, {}); }
  void ShiftTab() override {
    m_scene->KeyDown(plat::key::Shift, 0, {ssShift});
    m_scene->KeyDown(plat::key::Tab, 0, {ssShift});
    m_scene->KeyUp(plat::key::Tab, 0, {ssShift});
    m_scene->KeyUp(plat::key::Shift, 0, {});
  }
  TModalResult EscInModalOwner() override {
    m_loop.post_task([this] { Key(plat::key::Escape); });
    return m_owner->ShowModal();
  }

private:
  static float F(int v) { return static_cast<float>(v); }
  plat::EventLoop &m_loop;
  TkpOffscreenScene *m_scene;
  TForm *m_owner;
};

class SceneRouterScripts : public SceneWindowTest {
protected:
  // The script's tree under Host's scene, and the script run through Host; the calls recorded.
  Log Run(Host &target, const Script &script) {
    Log &log = logs.emplace_back(); // outlives the run: the tree records until it goes
    std::map<std::string, TRecorder *> boxes;
    auto make = [&](const char *name, float x, float y, float w, float h, TkpObject *parent) {
      auto *box = new TRecorder(nullptr);
      boxes[name] = box;
      box->SetName(name);
      box->SetBounds(x, y, w, h);
      box->SetCanFocused(parent != nullptr);
      box->SetAutoCapture(true);
      box->log = &log;
      if (parent)
        parent->AddObject(box);
      return box;
    };
    TRecorder *root = make("root", 0, 0, 200, 100, nullptr);
    root->SetHitTest(false);
    target.Scene().AddObject(root);
    TRecorder *a = make("a", 10, 10, 40, 40, root);
    make("inner", 5, 5, 10, 10, a)->SetCanFocused(false);
    make("b", 60, 10, 40, 40, root);
    make("c", 110, 10, 40, 40, root);
    a->handles_wheel = true;
    auto find = [&](const std::string &name) { return boxes.at(name); };
    if (*script.disabled)
      find(script.disabled)->SetEnabled(false);
    if (*script.hidden)
      find(script.hidden)->SetVisible(false);
    auto split = [](const std::string &at) {
      const size_t dot = at.find('.');
      return std::pair{at.substr(0, dot), at.substr(dot + 1)};
    };
    if (*script.frees) {
      const auto [name, call] = split(script.frees);
      find(name)->frees_at = call;
    }
    if (*script.throws) {
      const auto [name, call] = split(script.throws);
      find(name)->throws_at = call;
    }
    Pump();
    log.clear(); // what building the tree caused is no input

    testing_support::ExpectedFailures expected;
    for (const Step &step : script.steps) {
      switch (step.op) {
      case Op::Move:
        target.Move(step.x, step.y);
        break;
      case Op::Press:
        target.Press(step.x, step.y);
        break;
      case Op::Release:
        target.Release(step.x, step.y);
        break;
      case Op::DoubleClick:
        target.DoubleClick(step.x, step.y);
        break;
      case Op::Wheel:
        target.Wheel(step.value);
        break;
      case Op::Key:
        target.Key(static_cast<uint16_t>(step.value));
        break;
      case Op::Char:
        target.Char(static_cast<char16_t>(step.value));
        break;
      case Op::ShiftTab:
        target.ShiftTab();
        break;
      case Op::Focus:
        find(step.target)->SetFocus();
        break;
      case Op::EscModal:
        log.push_back("modal result " + std::to_string(target.EscInModalOwner()));
        break;
      }
    }
    EXPECT_EQ(expected.Count(), script.failures);
    return log;
  }

  // The forms, and with them the trees that record into Logs, go first.
  void TearDown() override {
    for (auto &f : forms)
      if (TCustomForm *live = f.Get())
        live->Free();
    Pump();
  }

  std::deque<Log> logs;

  Log RunOnWindow(const Script &script) {
    MakeForm(Bounds(100, 100, 200, 100), true);
    WindowHost window(screen, loop, host, form);
    return Run(window, script);
  }

  Log RunOffscreen(const Script &script) {
    TForm *owner = CreateNew<TForm>(&app);
    owner->SetBounds(400, 100, 200, 100);
    forms.emplace_back(owner);
    OffscreenHost offscreen(loop, new TkpOffscreenScene(owner, 200, 100), owner);
    return Run(offscreen, script);
  }
};

class SceneRouterTable : public SceneRouterScripts, public testing::WithParamInterface<Script> {};

TEST_P(SceneRouterTable, BothHostsDeliverTheSameCallsInTheSameOrder) {
  const Script &script = GetParam();
  const Log window = RunOnWindow(script);
  const Log offscreen = RunOffscreen(script);
  EXPECT_EQ(window, offscreen);
  EXPECT_EQ(window, script.expected);
}
INSTANTIATE_TEST_SUITE_P(Scripts, SceneRouterTable, testing::ValuesIn(kScripts),
                         [](const testing::TestParamInfo<Script> &case_info) {
                           return std::string(case_info.param.name);
                         });

// Without an expectation, a failure on the scene's key path fails the running test.
TEST_F(SceneRouterScripts, AFailingSceneKeyHandlerFailsATestThatDidNotExpectIt) {
  for (int kind = 0; kind < 2; ++kind) {
    MakeForm(Bounds(100, 100, 200, 100), true);
    WindowHost window(screen, loop, host, form);
    TForm *owner = CreateNew<TForm>(&app);
    forms.emplace_back(owner);
    OffscreenHost offscreen(loop, new TkpOffscreenScene(owner, 200, 100), owner);
    Host &target = kind == 0 ? static_cast<Host &>(window) : offscreen;
    Log &log = logs.emplace_back();
    auto *root = new TRecorder(nullptr);
    root->SetName("root");
    root->log = &log;
    target.Scene().AddObject(root);
    auto *a = new TRecorder(nullptr);
    a->SetName("a");
    a->SetBounds(10, 10, 40, 40);
    a->SetCanFocused(true);
    a->log = &log;
    a->throws_at = "KeyDown";
    root->AddObject(a);
    a->SetFocus();
    EXPECT_NONFATAL_FAILURE(target.Key('A'), "a.KeyDown failed");
    EXPECT_EQ(log, (Log{"a.EnterFocus", "a.KeyDown 65 0", "a.KeyUp 65 0"})) << kind;
  }
}

// The old focus's KillFocus may free the object that was to take the focus: nothing is focused
// then, and the freed object is never touched.
TEST_F(SceneRouterScripts, AKillFocusThatFreesTheNextObjectLeavesNothingFocused) {
  TTestBox *a = Root(0, 0, 10, 10);
  TTestBox *b = Root(20, 0, 10, 10);
  a->SetCanFocused(true);
  b->SetCanFocused(true);
  a->SetFocus();
  a->OnKillFocus = TNotifyEvent::FromFunction([b](TObject *) { b->Free(); });
  scene->SetFocused(b);
  EXPECT_EQ(scene->GetFocused(), nullptr);
  EXPECT_FALSE(a->IsFocused());
}

} // namespace
