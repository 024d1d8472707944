/*
 * Checks the life of a form from modal run to close and release, including forms that are freed
 * while their own code is still running. ShowModal and Run block the test, so During arranges for
 * a timer to act from inside them. A weak reference tells whether a form is still there, because
 * the plain pointer cannot be asked once the form is gone. Messages queued for a freed form must
 * come to nothing when Pump reaches them.
 */
#include "forms/timer.h"
#include "platform/messages.h"
#include "tests/forms/forms_fixture.h"
#include "tests/forms/probe_control.h"

namespace {

using namespace std::chrono_literals;
using forms_testing::FormsTest;

class FormModalTest : public FormsTest {
protected:
  // Runs Action 100 ms into the modal run of Form.
  void During(std::function<void()> action) {
    // During returns before the timer fires, so the handler keeps its own copies of the timer
    // pointer and the action. Call it before the blocking call it is meant to interrupt.
    auto *timer = new TTimer(&app);
    timer->SetInterval(100);
    timer->OnTimer = TNotifyEvent::FromFunction([timer, action](TObject *) {
      // The timer is stopped before the action, because an action may pump messages itself and a
      // second tick would run it again.
      timer->SetEnabled(false);
      action();
    });
  }
};

TEST_F(FormModalTest, ARunEndsWhenModalResultIsSet) {
  TForm *dialog = CreateNew<TForm>(&app);
  During([dialog] { dialog->SetModalResult(mrOk); });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_FALSE(dialog->Modal());
  EXPECT_EQ(app.ModalLevel(), 0);
}

TEST_F(FormModalTest, ARunEndsWhenTheFormClosesWithOnCloseQueryAskedFirst) {
  TForm *dialog = CreateNew<TForm>(&app);
  int asked = 0;
  dialog->OnCloseQuery = TCloseQueryEvent::FromFunction([&](TObject *, bool &can_close) {
    can_close = ++asked > 1; // the first close is refused
  });
  // The refused close leaves the run going, so a second timer, started from inside the first,
  // closes again.
  During([dialog, this] {
    dialog->Close();
    auto *again = new TTimer(&app);
    again->SetInterval(100);
    again->OnTimer = TNotifyEvent::FromFunction([dialog, again](TObject *) {
      again->SetEnabled(false);
      dialog->Close();
    });
  });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_EQ(asked, 2);
  // The two waits of 100 ms follow one another, so the run that began at 1000 ends at 1200. A
  // refused close that ended the run would stop the clock at 1100.
  EXPECT_EQ(NowMs(), 1200);
}

TEST_F(FormModalTest, ARunEndsWhenTheProgramQuits) {
  TForm *dialog = CreateNew<TForm>(&app);
  // Nobody closes the dialog or sets a result here; the program's end alone must stop the run, and
  // it counts as a cancel.
  During([this] { app.Terminate(); });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
}

TEST_F(FormModalTest, ARunEndsCleanlyWhenTheFormIsFreedInsideIt) {
  TForm *dialog = CreateNew<TForm>(&app);
  const TWeakRef<TForm> ref(dialog);
  // The form goes while its own ShowModal is still on the stack. Afterwards the test asks only the
  // weak reference and the application, since dialog no longer points to anything.
  During([dialog] { dialog->Free(); });
  EXPECT_EQ(dialog->ShowModal(), mrCancel); // returns without touching the freed form
  EXPECT_FALSE(ref);
  EXPECT_EQ(app.ModalLevel(), 0);
}

TEST_F(FormModalTest, OtherFormsTakeNoInputDuringTheRunButFormsShownInsideItDo) {
  TForm *main = ShowForm(Bounds(0, 0, 300, 300), "Main");
  TProbe *below = MakeProbe(main, "Below", Bounds(0, 0, 300, 300), &log);
  TForm *dialog = CreateNew<TForm>(&app);
  dialog->SetBounds(400, 0, 200, 200);
  During([&] {
    screen.press_mouse(0, {10, 10}); // on the main form: ignored
    TForm *popup = ShowForm(Bounds(700, 0, 100, 100), "Popup");
    MakeProbe(popup, "Inside", Bounds(0, 0, 100, 100), &log);
    screen.press_mouse(0, {710, 10});
    screen.release_mouse(0, {710, 10});
    // The clicks must be delivered while the run lasts, so the queue is pumped before the result
    // is set.
    Pump();
    dialog->SetModalResult(mrOk);
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  // There is no "Below:down" entry, although the press at (10, 10) was queued first.
  EXPECT_EQ(log, (std::vector<std::string>{"Below:showing", "Inside:showing", "Inside:down 0 10,10",
                                           "Inside:up 0 10,10", "Inside:click", "Inside:enter"}));
  screen.press_mouse(0, {10, 10}); // after the run the main form takes input again
  Pump();
  EXPECT_EQ(log.back(), "Below:down 0 10,10");
  (void)below;
}

// One answer to OnClose and the state expected after it. For a freed form the visible and
// minimised fields are not looked at, as there is no form left to ask.
struct CloseCase {
  const char *name;
  TCloseAction action;
  bool visible_after, freed_after, minimised_after;
};

class FormCloseTest : public FormModalTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(FormCloseTest, CloseRunsOnCloseAndActsOnItsAnswer) {
  TForm *form = ShowForm(Bounds(0, 0, 100, 100));
  const TWeakRef<TForm> ref(form);
  // GetParam is a static member, so the lambda can call it without capturing anything.
  form->OnClose = TCloseEvent::FromFunction(
      [](TObject *, TCloseAction &action) { action = GetParam().action; });
  form->Close();
  Pump(); // a freed form goes from the loop
  EXPECT_EQ(static_cast<bool>(ref), !GetParam().freed_after);
  if (TForm *f = ref.Get()) {
    EXPECT_EQ(f->Visible(), GetParam().visible_after);
    EXPECT_EQ(f->WindowState() == wsMinimized, GetParam().minimised_after);
  }
}

// The last argument turns the name field into the test's suffix, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Actions, FormCloseTest,
                         testing::Values(CloseCase{"none", caNone, true, false, false},
                                         CloseCase{"hide", caHide, false, false, false},
                                         CloseCase{"free", caFree, false, true, false},
                                         CloseCase{"minimise", caMinimize, true, false, true}),
                         [](const auto &case_info) { return std::string(case_info.param.name); });

TEST_F(FormModalTest, ReleaseFreesTheFormAfterTheCurrentMessage) {
  TForm *form = ShowForm(Bounds(0, 0, 100, 100));
  const TWeakRef<TForm> ref(form);
  form->OnClick = TNotifyEvent::FromFunction([](TObject *sender) {
    // Release puts the freeing off, so the sender may still be used on the next line, which would
    // not hold after Free.
    static_cast<TForm *>(sender)->Release();
    static_cast<TForm *>(sender)->SetCaption(u"still here"); // the handler goes on safely
  });
  screen.press_mouse(0, {10, 10});
  screen.release_mouse(0, {10, 10});
  screen.move_mouse({20, 20}); // queued behind: dropped with the window
  Pump();
  EXPECT_FALSE(ref);
}

TEST_F(FormModalTest, ClosingTheMainFormEndsTheProgram) {
  TForm *main = nullptr;
  app.CreateForm(main);
  EXPECT_EQ(app.MainForm(), main);
  TForm *second = nullptr;
  app.CreateForm(second);
  EXPECT_EQ(app.MainForm(), main); // the first one
  // The timer is set up before Run, which does not return until the main form closes.
  During([main] { main->Close(); });
  app.Run(); // shows the main form, ends when it closes
  EXPECT_TRUE(app.Terminated());
  EXPECT_TRUE(main->Visible()); // the program ends; the form is not hidden first
}

TEST_F(FormModalTest, AFormFreedInsideItsOwnHandlersLeavesNothingBehind) {
  TForm *clicked = ShowForm(Bounds(0, 0, 100, 100), "Clicked");
  clicked->OnClick = TNotifyEvent::FromFunction([](TObject *sender) { sender->Free(); });
  screen.press_mouse(0, {10, 10});
  screen.release_mouse(0, {10, 10});
  screen.move_mouse({20, 20});
  Pump();
  EXPECT_EQ(Screen->FormCount(), 0);
  TForm *closed = ShowForm(Bounds(0, 0, 100, 100), "Closed");
  closed->OnClose =
      TCloseEvent::FromFunction([](TObject *sender, TCloseAction &) { sender->Free(); });
  closed->Close();
  TForm *keyed = ShowForm(Bounds(0, 0, 100, 100), "Keyed");
  keyed->SetKeyPreview(true);
  keyed->OnKeyDown =
      TKeyEvent::FromFunction([](TObject *sender, uint16_t &, TShiftState) { sender->Free(); });
  // The key press frees the form, so the character queued behind it finds no window to go to.
  screen.key_down('A');
  screen.type_text(u"a");
  Pump();
  // The count also covers the form freed inside its OnClose, where Close itself had to return
  // without it.
  EXPECT_EQ(Screen->FormCount(), 0);
}

} // namespace
