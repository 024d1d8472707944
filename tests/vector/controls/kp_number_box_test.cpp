/*
 * Drives the number box and the spin box through set values, typed text, keys, wheel and mouse,
 * checking the value, the shown text and the change events together. The number box tests run once
 * per decimal separator, under a locale that lives as long as the fixture. A set value is shown
 * without events, while a typed one counts once it is confirmed.
 */
#include "platform/locale.h"
#include "platform/messages.h"
#include "tests/vector/controls/controls_fixture.h"
#include "vector/controls/kp_number_box.h"

#include <algorithm>
#include <string>

using namespace controls_testing;

namespace {

// Number-box texts are written with "." here and compared in the separator under test.
class NumberBoxTest : public ControlsTest, public testing::WithParamInterface<char16_t> {
protected:
  NumberBoxTest() : locale(GetParam()), scoped(locale) {
    box = Add<TkpNumberBox>(10, 10, 100, 24);
    box->OnChange = TNotifyEvent::FromFunction([this](TObject *) { ++changes; });
    box->OnChangeTracking = TNotifyEvent::FromFunction([this](TObject *) { ++tracked; });
  }
  // Members die before the base class does, so the scene is dropped here, while the counters its
  // handlers write to still exist.
  ~NumberBoxTest() override { scene.reset(); } // the last focus loss counts into this fixture
  // Puts the separator under test in place of each dot: "1.50" becomes "1,50" in the comma run.
  static WideString Shown(const char *dotted) {
    WideString text = W(dotted);
    std::replace(text.begin(), text.end(), u'.', GetParam());
    return text;
  }
  // Types Text over the whole box's text and confirms it with Enter.
  void TypeAndConfirm(const char *dotted) {
    box->SetFocus();
    box->SelectAll();
    // The keys go through the scene to the focused box, so the box's filter for typed characters
    // applies.
    for (char16_t c : Shown(dotted))
      scene->KeyPress(c, {});
    scene->KeyDown(plat::key::Return, 0, {});
  }

  // Must stay declared before scoped, which is built from it: members are initialised in the order
  // of declaration.
  plat::FixedLocale locale;
  plat::ScopedLocale scoped;
  TkpNumberBox *box = nullptr;
  int changes = 0, tracked = 0;
};

TEST_P(NumberBoxTest, MaxClampsSetAndTypedValues) {
  box->SetValue(25);
  EXPECT_EQ(box->Text(), u"10");
  EXPECT_EQ(tracked, 0); // a set value is shown quietly
  EXPECT_EQ(changes, 0);
  // Moves the value off the maximum, so the typed 25 has to be clamped to 10 by the confirmation
  // and is not just left over from before.
  box->SetValue(3);
  TypeAndConfirm("25");
  EXPECT_FLOAT_EQ(box->Value(), 10);
  EXPECT_EQ(box->Text(), u"10");
}

TEST_P(NumberBoxTest, SetValuesShowDigitsAndConfirmedOnesTheShortestText) {
  box->SetValueType(plValueFloat);
  box->SetValue(1.5f);
  EXPECT_EQ(box->Text(), Shown("1.50"));
  TypeAndConfirm("1.5");
  EXPECT_EQ(box->Text(), Shown("1.5"));
  // A whole number is shown without decimals even in a float box, while 1.5 was padded to two
  // digits.
  box->SetValue(3);
  EXPECT_EQ(box->Text(), u"3");
  TypeAndConfirm("0.1");
  // The value is a float, and 0.1 has no exact float. The text must be the shortest one that names
  // it, not the digits it has as a double.
  EXPECT_FLOAT_EQ(box->Value(), 0.1f);
  EXPECT_EQ(box->Text(), Shown("0.1"));
  EXPECT_GE(changes, 1);
}

TEST_P(NumberBoxTest, TextsThatAreNoNumberKeepTheValue) {
  box->SetMax(100);
  box->SetValue(7);
  // These are set, not typed, because the typing filter would strip the letters. They cover a sign
  // in the middle, an overflow, a word that parsers may take as a number, and an empty text.
  for (const char *text : {"1-2", "1e999", "nan", ""}) {
    box->SetText(W(text));
    box->SetModified(true);
    box->Change();
    EXPECT_FLOAT_EQ(box->Value(), 7) << text;
    EXPECT_EQ(box->Text(), u"7") << text;
  }
  TypeAndConfirm("abc"); // the letters are filtered out, leaving an empty text
  EXPECT_FLOAT_EQ(box->Value(), 7);
}

TEST_P(NumberBoxTest, MinSetAfterValueLeavesTheShownNumber) {
  box->SetValue(2);
  // Raising the minimum does not clamp the value already held, so 2 stays below 5.
  box->SetMin(5);
  EXPECT_FLOAT_EQ(box->Value(), 2);
  EXPECT_EQ(box->Text(), u"2");
}

TEST_P(NumberBoxTest, DecimalDigitsStayWithinFifteen) {
  box->SetValueType(plValueFloat);
  box->SetDecimalDigits(-3);
  EXPECT_EQ(box->DecimalDigits(), 0);
  box->SetValue(2.5f);
  EXPECT_EQ(box->Text(), u"2"); // rounded half to even
  box->SetDecimalDigits(99);
  EXPECT_EQ(box->DecimalDigits(), 15);
}

TEST_P(NumberBoxTest, UpAndDownStepAndConfirm) {
  box->SetHorzIncrement(2);
  box->SetVertIncrement(50); // stored only
  box->SetFocus();
  // Up steps by the horizontal increment, 2, and not by the vertical 50. Each press confirms at
  // once, so OnChange counts every step.
  scene->KeyDown(plat::key::Up, 0, {});
  EXPECT_FLOAT_EQ(box->Value(), 2);
  EXPECT_EQ(changes, 1);
  scene->KeyDown(plat::key::Down, 0, {});
  EXPECT_FLOAT_EQ(box->Value(), 0);
  EXPECT_EQ(changes, 2);
  bool handled = false;
  box->MouseWheel({}, 120, handled);
  // One wheel notch of 120 adds 1, not the increment of 2.
  EXPECT_FLOAT_EQ(box->Value(), 1);
  EXPECT_TRUE(handled);
}

INSTANTIATE_TEST_SUITE_P(Separators, NumberBoxTest, testing::Values(u'.', u','),
                         [](const testing::TestParamInfo<char16_t> &separator) {
                           // Test names may hold letters, digits and underscores, so the
                           // separators are spelled out.
                           return separator.param == u'.' ? std::string("Dot")
                                                          : std::string("Comma");
                         });

TEST_F(ControlsTest, SpinBoxArrowsStepWithoutConfirming) {
  auto *spin = Add<TkpSpinBox>(10, 10, 120, 24);
  int changes = 0;
  spin->OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++changes; });
  spin->SetFocus();
  scene->KeyDown(plat::key::Up, 0, {});
  scene->KeyDown(plat::key::Up, 0, {});
  EXPECT_FLOAT_EQ(spin->Value(), 2);
  EXPECT_EQ(spin->Text(), u"2");
  EXPECT_EQ(changes, 0);
  DrawAll();
  // The box spans x 10 to 130 and y 10 to 34, so 125 and 15 lie 5 inside its ends and 22 is its
  // middle height. Unlike the arrow keys, a button click confirms.
  scene->MouseDown(mbLeft, {ssLeft}, 125, 22); // the plus button at the right end
  scene->MouseUp(mbLeft, {}, 125, 22);
  EXPECT_FLOAT_EQ(spin->Value(), 3);
  EXPECT_EQ(changes, 1);
  scene->MouseDown(mbLeft, {ssLeft}, 15, 22); // the minus button at the left end
  scene->MouseUp(mbLeft, {}, 15, 22);
  EXPECT_FLOAT_EQ(spin->Value(), 2);
  spin->SetIncrement(0.5f);
  spin->SetValueType(plValueFloat);
  spin->SetValueType(plValueInteger);
  // Back in integer mode the fractional increment has become a whole step of 1.
  EXPECT_FLOAT_EQ(spin->Increment(), 1);
  spin->OnChange =
      TNotifyEvent(); // the count dies with the test; the box's last focus loss follows
}

} // namespace
