/*
 * Checks how the keyboard focus moves through a form and which control hears a key. Simulated keys
 * wait in the screen's queue until Pump delivers them, and the probes append what they hear to one
 * shared log. The fixture ends with A focused and the log emptied, so an expected list holds only
 * what the test itself caused, in order.
 */
#include "platform/messages.h"
#include "tests/forms/forms_fixture.h"
#include "tests/forms/probe_control.h"

namespace {

using forms_testing::FormsTest;
namespace key = plat::key;

// Three focusable controls in Tab order A, B, C, with C inside a panel.
class FocusTest : public FormsTest {
protected:
  FocusTest() {
    form = ShowForm(Bounds(0, 0, 400, 300));
    a = MakeProbe(form, "A", Bounds(0, 0, 50, 50), &log);
    b = MakeProbe(form, "B", Bounds(60, 0, 50, 50), &log);
    panel = MakeProbe(form, "Panel", Bounds(0, 100, 200, 100), &log);
    c = MakeProbe(panel, "C", Bounds(10, 10, 50, 50), &log);
    // The panel gets no tab stop, so Tab has to go through it to reach C instead of stopping on
    // it.
    for (TProbe *p : {a, b, c})
      p->SetTabStop(true);
    a->SetFocus();
    Pump();
    log.clear();
  }
  void Press(int vk) {
    screen.key_down(vk);
    screen.key_up(vk);
    Pump();
  }
  TForm *form = nullptr;
  TProbe *a = nullptr, *b = nullptr, *c = nullptr, *panel = nullptr;
};

TEST_F(FocusTest, TabAndShiftTabMoveAmongControlsInTabOrderAndWrap) {
  EXPECT_TRUE(a->Focused());
  Press(key::Tab);
  EXPECT_TRUE(b->Focused());
  Press(key::Tab);
  EXPECT_TRUE(c->Focused()); // inside the panel, which has no TabStop itself
  Press(key::Tab);
  EXPECT_TRUE(a->Focused());
  // Shift stays down while Press sends Tab, which makes it a step backwards from A to C. A logs
  // the Shift itself as key 160, but the Tab shows up only as a change of focus.
  screen.key_down(key::LShift);
  Press(key::Tab);
  screen.key_up(key::LShift);
  EXPECT_TRUE(c->Focused());
  EXPECT_EQ(log, (std::vector<std::string>{"A:blur", "B:focus", "B:blur", "C:focus", "C:blur",
                                           "A:focus", "A:key 160", "A:blur", "C:focus"}));
}

TEST_F(FocusTest, AKeyTheControlClaimsReachesItInsteadOfMovingTheFocus) {
  b->wanted = dlgcWantTab | dlgcWantArrows;
  b->SetFocus();
  log.clear();
  Press(key::Tab);
  Press(key::Right);
  screen.type_text(u"x");
  Pump();
  EXPECT_TRUE(b->Focused());
  EXPECT_EQ(log, (std::vector<std::string>{"B:key 9", "B:key 39", "B:char 120"}));
  b->wanted = 0;
  Press(key::Right); // now a dialog key: to the next sibling
  EXPECT_TRUE(panel->Focused() || c->Focused() || a->Focused());
  EXPECT_FALSE(b->Focused());
}

// All input is queued before the single Pump. Tab moves the focus to B, so a tab character that
// was not dropped would appear as "B:char 9"; the y (121) shows that later typing still arrives.
TEST_F(FocusTest, TheTabCharacterOfANavigationKeyIsNotTyped) {
  screen.key_down(key::Tab);
  screen.type_text(u"\t"); // the character the system sends with Tab
  screen.key_up(key::Tab);
  screen.type_text(u"y");
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"A:blur", "B:focus", "B:char 121"}));
}

TEST_F(FocusTest, KeyPreviewLetsTheFormSeeAndSwallowKeysFirst) {
  form->SetKeyPreview(true);
  form->OnKeyDown = TKeyEvent::FromFunction([&](TObject *, uint16_t &key, TShiftState) {
    log.push_back("form:key " + std::to_string(key));
    // The key is passed by reference and setting it to 0 swallows it: Q (81) stops at the form, W
    // (87) goes on to A.
    if (key == 'Q')
      key = 0;
  });
  Press('Q');
  Press('W');
  EXPECT_EQ(log, (std::vector<std::string>{"form:key 81", "form:key 87", "A:key 87"}));
}

TEST_F(FocusTest, EnterAndEscapeAreOfferedToTheControlsFirst) {
  struct TDefaultButton : TProbe {
    using TProbe::TProbe;
    // The button is not focused, yet its claim on Return keeps key 13 from A. It declines Escape,
    // which A then logs as 27.
    bool DialogKey(uint16_t Key, TShiftState) override { return Key == key::Return; }
  };
  auto *button = new TDefaultButton(form);
  button->SetParent(form);
  Press(key::Return);
  Press(key::Escape);
  EXPECT_EQ(log, (std::vector<std::string>{"A:key 27"}));
}

TEST_F(FocusTest, HidingDisablingOrFreeingTheFocusedControlDropsTheFocus) {
  b->SetFocus();
  b->Hide();
  EXPECT_EQ(form->ActiveControl(), nullptr);
  c->SetFocus();
  panel->SetEnabled(false);
  EXPECT_EQ(form->ActiveControl(), nullptr);
  EXPECT_FALSE(c->CanFocus());
  a->SetFocus();
  a->Free();
  EXPECT_EQ(form->ActiveControl(), nullptr);
  // A is freed, B hidden and C inside a disabled panel, so Tab finds no control to focus and logs
  // nothing. The pointer a must not be used from here on.
  Press(key::Tab); // goes on from nothing
  EXPECT_EQ(log, (std::vector<std::string>{"A:blur", "B:focus", "B:hidden", "B:blur", "C:focus",
                                           "C:blur", "A:focus", "A:hidden"}));
}

TEST_F(FocusTest, FocusBelongsToTheActiveForm) {
  TForm *other = ShowForm(Bounds(500, 0, 100, 100), "Other");
  EXPECT_TRUE(other->Active());
  EXPECT_FALSE(form->Active());
  EXPECT_FALSE(a->Focused());
  EXPECT_EQ(form->ActiveControl(), a); // kept for when the form is active again
  EXPECT_EQ(Screen->ActiveForm(), other);
  a->SetFocus(); // activates its form
  Pump();
  EXPECT_TRUE(a->Focused());
  EXPECT_EQ(Screen->ActiveForm(), form);
}

} // namespace
