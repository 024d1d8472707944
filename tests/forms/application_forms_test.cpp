#include "forms/application_events.h"
#include "forms/hint_window.h"
#include "platform/messages.h"
#include "rtl/class_info.h"
#include "tests/forms/forms_fixture.h"
#include "tests/forms/probe_control.h"

namespace {

using namespace std::chrono_literals;
using forms_testing::FormsTest;

class ApplicationFormsTest : public FormsTest {
protected:
};

TEST_F(ApplicationFormsTest, TheApplicationIsActiveWhileOneOfItsWindowsHasTheFocus) {
  auto *events = new TApplicationEvents(&app);
  events->OnActivate = TNotifyEvent::FromFunction([&](TObject *) { log.push_back("activate"); });
  events->OnDeactivate =
      TNotifyEvent::FromFunction([&](TObject *) { log.push_back("deactivate"); });
  TForm *first = ShowForm(Bounds(0, 0, 100, 100), "First");
  EXPECT_TRUE(app.Active());
  ShowForm(Bounds(200, 0, 100, 100), "Second"); // the focus moves between our windows
  EXPECT_TRUE(app.Active());
  // Another program's window takes the focus.
  auto foreign = screen.create_window({"Foreign", u"", plat::IntRect::FromSize(500, 0, 50, 50)},
                                      [](const plat::Message &) { return int64_t{0}; });
  foreign->set_visible(true);
  Pump();
  EXPECT_FALSE(app.Active());
  first->BringToFront();
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"activate", "deactivate", "activate"}));
}

TEST_F(ApplicationFormsTest, OnMessageSeesAKeyBeforeTheControlAndMayKeepIt) {
  TForm *form = ShowForm(Bounds(0, 0, 200, 200));
  TProbe *probe = MakeProbe(form, "P", Bounds(0, 0, 50, 50), &log);
  probe->SetFocus();
  auto *events = new TApplicationEvents(form);
  events->OnMessage = TMessageEvent::FromFunction([&](const plat::Message &m, bool &handled) {
    if (m.id != plat::msg::KeyDown)
      return;
    log.push_back("app:key " + std::to_string(m.wparam));
    handled = m.wparam == (plat::key::F1 + 2);
  });
  Pump();
  log.clear();
  screen.key_down((plat::key::F1 + 2));
  screen.key_down('A');
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"app:key 114", "app:key 65", "P:key 65"}));
  // A streamed component hears the same: it is a registered class.
  EXPECT_NE(FindClass("TApplicationEvents"), nullptr);
}

TEST_F(ApplicationFormsTest, OnIdleOfEveryEventsComponentRuns) {
  auto *one = new TApplicationEvents(&app);
  auto *two = new TApplicationEvents(&app);
  for (auto *e : {one, two})
    e->OnIdle = TIdleEvent::FromFunction(
        [&, e](TObject *, bool &) { log.push_back(e == one ? "one" : "two"); });
  app.Idle();
  two->Free();
  app.Idle();
  EXPECT_EQ(log, (std::vector<std::string>{"one", "two", "one"}));
}

// Hints: the launcher's pauses (100 ms to show, 5000 ms to hide).
class HintTest : public ApplicationFormsTest {
protected:
  HintTest() {
    app.SetHintPause(100);
    app.SetHintHidePause(5000);
    form = ShowForm(Bounds(0, 0, 400, 300));
    probe = MakeProbe(form, "P", Bounds(100, 100, 200, 100), &log);
    probe->SetHint(u"Open|Opens the item");
    probe->SetShowHint(true);
    probe->hint_rect = Bounds(0, 0, 50, 50); // the hint belongs to the top-left part only
    Pump();
  }
  bool HintUp() { return app.HintShowing(); }
  std::string HintText() { return WideToUtf8(app.HintWindow()->Caption()); }
  size_t Asked() {
    return static_cast<size_t>(std::count_if(
        log.begin(), log.end(), [](const std::string &s) { return s.rfind("P:hint?", 0) == 0; }));
  }
  TForm *form = nullptr;
  TProbe *probe = nullptr;
};

TEST_F(HintTest, AHintShowsAfterThePauseAndStaysInsideItsCursorRectangle) {
  screen.move_mouse({110, 110});
  Advance(50ms);
  EXPECT_FALSE(HintUp());
  screen.move_mouse({112, 112}); // moving within the control does not restart the pause
  Advance(60ms);
  ASSERT_TRUE(HintUp());
  EXPECT_EQ(Screen->FormCount(), 1); // the hint window is not one of the program's forms
  EXPECT_EQ(HintText(), "Open");     // the short part of the hint
  EXPECT_EQ(app.HintWindow()->Left(), 112);
  EXPECT_EQ(app.HintWindow()->Top(), 132);
  screen.move_mouse({140, 140}); // still inside the rectangle
  Advance(10ms);
  EXPECT_TRUE(HintUp());
  EXPECT_EQ(Asked(), 1u);
  screen.move_mouse({200, 140}); // out of the rectangle: hidden and asked again
  Advance(1ms);
  EXPECT_FALSE(HintUp());
  Advance(100ms);
  EXPECT_EQ(Asked(), 2u);
  EXPECT_TRUE(HintUp());
}

TEST_F(HintTest, AHintHidesAfterItsTimeAndAControlMayCancelIt) {
  screen.move_mouse({110, 110});
  Advance(150ms);
  ASSERT_TRUE(HintUp());
  Advance(4900ms); // shown at 1100: hidden at 6100
  EXPECT_TRUE(HintUp());
  Advance(100ms);
  EXPECT_FALSE(HintUp());
  screen.move_mouse({115, 115}); // same rectangle: no new hint
  Advance(500ms);
  EXPECT_FALSE(HintUp());
  probe->hint_answer = false;
  screen.move_mouse({250, 150}); // another part: asked, refused
  Advance(500ms);
  EXPECT_FALSE(HintUp());
  EXPECT_EQ(Asked(), 2u);
  screen.move_mouse({390, 290}); // the form, which shows no hints
  screen.press_mouse(0, {390, 290});
  Advance(500ms);
  EXPECT_EQ(Asked(), 2u);
}

TEST_F(HintTest, AControlWithoutShowHintIsNeverAsked) {
  probe->SetShowHint(false);
  screen.move_mouse({110, 110});
  Advance(1000ms);
  EXPECT_EQ(Asked(), 0u);
  EXPECT_FALSE(HintUp());
}

} // namespace
