#include "forms/actions.h"
#include "tests/forms/forms_fixture.h"
#include "tests/forms/probe_control.h"

namespace {

using forms_testing::FormsTest;

class ActionsTest : public FormsTest {
protected:
  ActionsTest() {
    form = ShowForm(Bounds(0, 0, 200, 200));
    action = new TAction(form);
    action->SetName("actOpen");
    action->SetHint(u"Open it");
    action->OnExecute = TNotifyEvent::FromFunction([this](TObject *) { log.push_back("execute"); });
    probe = MakeProbe(form, "P", Bounds(0, 0, 50, 50), &log);
    log.clear();
  }
  TForm *form = nullptr;
  TAction *action = nullptr;
  TProbe *probe = nullptr;
};

TEST_F(ActionsTest, ALinkedControlTakesTheActionsValuesAndRunsItOnClick) {
  probe->SetAction(action);
  EXPECT_EQ(probe->Hint(), u"Open it");
  EXPECT_EQ(probe->Action(), action);
  probe->Click();
  action->SetEnabled(false);
  EXPECT_FALSE(probe->Enabled());
  action->SetHint(u"Opens");
  EXPECT_EQ(probe->Hint(), u"Opens");
  probe->Click(); // the action is disabled: nothing runs
  EXPECT_EQ(log, (std::vector<std::string>{"P:click", "execute", "P:click"}));
}

// Every change of the action re-applies its values to the control; a link passes a single
// new value on only while the control still shows the action's.
TEST_F(ActionsTest, AChangeReappliesTheActionAndLinksFollowOnlyMatchingValues) {
  probe->SetAction(action);
  auto *link = probe->ActionLink();
  EXPECT_TRUE(link->IsHintLinked());
  probe->SetHint(u"mine");
  EXPECT_FALSE(link->IsHintLinked());
  EXPECT_TRUE(link->IsEnabledLinked());
  action->SetVisible(false);
  EXPECT_FALSE(probe->Visible());
  EXPECT_EQ(probe->Hint(), u"Open it"); // re-applied with the change
}

TEST_F(ActionsTest, TheIdleUpdateAsksTheLinkedActionsOfShownControls) {
  int updates = 0;
  action->OnUpdate = TNotifyEvent::FromFunction([&](TObject *) { ++updates; });
  probe->SetAction(action);
  app.Idle();
  EXPECT_EQ(updates, 1);
  form->Hide();
  app.Idle();
  EXPECT_EQ(updates, 1);
}

TEST_F(ActionsTest, FreeingTheActionLeavesTheLinkWithout) {
  probe->SetAction(action);
  action->Free();
  EXPECT_EQ(probe->Action(), nullptr);
  probe->Click(); // the handler the control took from the action stays
  EXPECT_EQ(log, (std::vector<std::string>{"P:click", "execute"}));
}

TEST_F(ActionsTest, CheckDefaultsKeepsWhatTheControlAlreadyHas) {
  // As when a stream names the action while both are loading.
  probe->SetHint(u"own hint");
  probe->SetState(csLoading, true);
  action->SetState(csLoading, true);
  probe->SetAction(action);
  EXPECT_EQ(probe->Hint(), u"own hint");
  probe->OnClick = TNotifyEvent::FromFunction([this](TObject *) { log.push_back("own click"); });
  action->SetState(csLoading, false);
  probe->SetState(csLoading, false);
  probe->Click();
  EXPECT_EQ(log, (std::vector<std::string>{"P:click", "own click"}));
}

} // namespace
