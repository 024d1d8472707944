// The compound editors: the value labels, values passed to and from the editors, the editor's
// change passed on with the editor as sender, and a stream that writes the caption and editor
// inline and reads them back into the parts.

#include "platform/locale.h"
#include "rtl/filer.h"
#include "rtl/object_text.h"
#include "tests/vector/controls/controls_fixture.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_compound_editors.h"
#include "vector/controls/kp_image_control.h"
#include "vector/controls/kp_memo.h"
#include "vector/controls/kp_number_box.h"
#include "vector/controls/kp_popup_box.h"
#include "vector/controls/kp_text_box.h"
#include "vector/controls/kp_text_control.h"
#include "vector/controls/kp_track.h"
#include "vector/graphics/kp_wide_strings.h"

using namespace controls_testing;

namespace {

// Builds compound editors and records who sends their OnChange, and turns components into text and
// back for the stream test.
class CompoundTest : public ControlsTest {
protected:
  // The handler keeps the sender rather than a count, so a test can tell the inner editor from the
  // compound around it.
  template <class T> T *Compound() {
    T *compound = Add<T>(0, 0, 200, 21);
    compound->OnChange =
        TNotifyEvent::FromFunction([this](TObject *sender) { senders.push_back(sender); });
    return compound;
  }
  // Writes the component in binary form and converts that to the readable text the test searches.
  static std::string Text(TComponent *root) {
    TMemoryStream stream;
    {
      // The writer lives in its own block so that it is finished with the stream before the bytes
      // are taken below.
      TWriter writer(stream);
      EXPECT_TRUE(writer.WriteRootComponent(root));
    }
    std::string text;
    EXPECT_TRUE(ObjectBinaryToText(TBytes(stream.Bytes().begin(), stream.Bytes().end()), text));
    return text;
  }
  // Loads the text into an existing component: the reader must return the very root it was given,
  // not a new object. A reader error is reported as a test failure with its message.
  static void Read(TComponent *root, const std::string &text) {
    TBytes bytes;
    ASSERT_TRUE(ObjectTextToBinary(text, bytes));
    TBytesStream stream(bytes);
    TReader reader(stream);
    reader.OnError = [](TReader &, const std::string &message, bool &) {
      ADD_FAILURE() << message;
    };
    EXPECT_EQ(reader.ReadRootComponent(root), root);
  }
  std::vector<TObject *> senders;
};

// One row of the label test: the bar's frequency, decimal digits and value, the locale's decimal
// separator, and the label text expected with the suffix.
struct TrackCase {
  float frequency;
  int digits;
  float value;
  char16_t separator;
  const char16_t *shown;
};
class CompoundTrackLabel : public CompoundTest, public testing::WithParamInterface<TrackCase> {};

// The locale is in force until the test ends; it is declared before the scope that uses it, so it
// is also destroyed after it. The value is set last, when suffix, frequency and digits are all in
// place.
TEST_P(CompoundTrackLabel, ShowsTheValueWithTheSuffix) {
  plat::FixedLocale locale(GetParam().separator);
  plat::ScopedLocale scoped(locale);
  auto *bar = Compound<TkpCompoundTrackBar>();
  bar->SetSuffix(u" px");
  bar->TrackBar()->SetFrequency(GetParam().frequency);
  bar->SetDecimalDigits(GetParam().digits);
  bar->SetValue(GetParam().value);
  EXPECT_EQ(bar->ValueLabel()->Text(), GetParam().shown);
}
// A whole frequency such as 1 or 2 shows no decimals, whatever the digits say; 0 and 0.25 follow
// the digits. The text is rounded, so 42.75 with 0 digits gives 43. Digits are held between 0 and
// 15: 40 shows fifteen decimals, and -3 acts as 0, turning 7.75 into 8.
INSTANTIATE_TEST_SUITE_P(Compound, CompoundTrackLabel,
                         testing::Values(TrackCase{0, 1, 42.94f, u'.', u"42.9 px"},
                                         TrackCase{0, 1, 42.94f, u',', u"42,9 px"},
                                         TrackCase{1, 1, 43, u'.', u"43 px"},
                                         TrackCase{2, 3, 42, u'.', u"42 px"},
                                         TrackCase{0.25f, 0, 42.75f, u'.', u"43 px"},
                                         TrackCase{0, 40, 0.25f, u'.', u"0.250000000000000 px"},
                                         TrackCase{0, -3, 7.75f, u'.', u"8 px"}));

TEST_F(CompoundTest, TheTrackBarsLabelFollowsItsEditor) {
  auto *bar = Compound<TkpCompoundTrackBar>();
  // The label starts as a bare 0 although two digits are set; the first change brings the
  // formatted 12.50.
  EXPECT_EQ(bar->ValueLabel()->Text(), u"0");
  EXPECT_EQ(bar->DecimalDigits(), 2);
  bar->TrackBar()->SetValue(12.5f); // a click or a key: the label follows as well
  EXPECT_EQ(bar->ValueLabel()->Text(), u"12.50");
  EXPECT_EQ(senders, std::vector<TObject *>{bar->TrackBar()});
  bar->TrackBar()->SetRangeQuietly(0, 100, 55);
  // OnTracking is called by hand, standing for a drag in progress; after it both the label and
  // Value() must give 55.
  bar->TrackBar()->OnTracking(bar->TrackBar());
  EXPECT_EQ(bar->ValueLabel()->Text(), u"55.00");
  EXPECT_EQ(bar->Value(), 55);
  bar->SetDecimalDigits(40);
  EXPECT_EQ(bar->DecimalDigits(), 15);
}

// The label cuts the fraction off towards zero: -30.7 shows -30, where rounding down would give
// -31, and 90.9 shows 90. The button's value keeps its fraction.
TEST_F(CompoundTest, TheAngleBarShowsWholeDegreesAfterItsChange) {
  auto *bar = Compound<TkpCompoundAngleBar>();
  bar->SetValue(-30.7f);
  EXPECT_EQ(bar->ValueLabel()->Text(), u"-30");
  EXPECT_EQ(bar->AngleButton()->Value(), -30.7f);
  WideString seen;
  // This replaces the handler set by Compound(), so senders gets nothing more from this bar.
  bar->OnChange = TNotifyEvent::FromFunction([&](TObject *sender) {
    EXPECT_EQ(sender, bar->AngleButton());
    seen = bar->ValueLabel()->Text(); // the label is refreshed after OnChange
  });
  bar->AngleButton()->SetValue(90.9f);
  EXPECT_EQ(seen, u"-30");
  EXPECT_EQ(bar->ValueLabel()->Text(), u"90");
}

TEST_F(CompoundTest, ValuesAreTheEditorsAndChangesComeFromThem) {
  auto *text = Compound<TkpCompoundTextBox>();
  text->SetValue(u"abc");
  EXPECT_EQ(text->TextBox()->Text(), u"abc");
  auto *memo = Compound<TkpCompoundMemo>();
  memo->SetValue(u"one\r\ntwo");
  EXPECT_EQ(memo->Memo()->Text(), u"one\r\ntwo");
  EXPECT_EQ(memo->Value(), u"one\r\ntwo");
  auto *number = Compound<TkpCompoundNumberBox>();
  number->SetValue(7);
  EXPECT_EQ(number->NumberBox()->Value(), 7);
  // The steps above may have left senders behind; the comparison below needs a list with the
  // colour button's one call in it.
  senders.clear();
  auto *color = Compound<TkpCompoundColorButton>();
  color->SetValue("#FF102030");
  EXPECT_EQ(color->ColorButton()->Color(), "#FF102030");
  EXPECT_EQ(senders, std::vector<TObject *>{color->ColorButton()});
  auto *popup = Compound<TkpCompoundPopupBox>();
  popup->PopupBox()->Items()->SetTextStr(u"a\nb\nc");
  // Filling the items chooses none of them, so the value is -1 until it is set.
  EXPECT_EQ(popup->Value(), -1);
  popup->SetValue(2);
  EXPECT_EQ(popup->PopupBox()->Text(), u"c");
  EXPECT_EQ(senders.back(), popup->PopupBox());
  auto *image = Compound<TkpCompoundImage>();
  // The inner image's event is raised directly, with no picture loaded, to see that the compound
  // passes it on.
  image->Image()->OnChange(image->Image());
  EXPECT_EQ(senders.back(), image->Image());
  EXPECT_EQ(image->TextLabel()->Text(), u"Caption");
  EXPECT_EQ(image->TextLabel()->Width(), 70);
}

TEST_F(CompoundTest, AStreamWritesCaptionAndEditorInlineAndReadsThemBack) {
  auto *popup = Compound<TkpCompoundPopupBox>();
  popup->TextLabel()->SetText(u"Mode");
  popup->PopupBox()->Items()->SetTextStr(u"a\nb\nc");
  popup->SetValue(1);
  const std::string text = Text(popup);
  for (const char *line : {"TextLabel.Text = W'Mode'", "PopupBox.Items.strings = (", "Value = 1"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  EXPECT_EQ(text.find("object "), 0u) << text; // one record: no part is written as a child
  EXPECT_EQ(text.find("object ", 1), std::string::npos) << text;
  auto *copy = Add<TkpCompoundPopupBox>(0, 30, 200, 21);
  Read(copy, text);
  EXPECT_EQ(copy->TextLabel()->Text(), u"Mode");
  EXPECT_EQ(copy->PopupBox()->Items()->GetCount(), 3);
  EXPECT_EQ(copy->Value(), 1);
  // Value 1 reads as "b" only if the strings came back along with the index.
  EXPECT_EQ(copy->PopupBox()->Text(), u"b");

  auto *bar = Compound<TkpCompoundTrackBar>();
  bar->TrackBar()->SetMax(10);
  bar->SetValue(4);
  bar->SetSuffix(u" s");
  const std::string bar_text = Text(bar);
  EXPECT_NE(bar_text.find("TrackBar.Max = 10"), std::string::npos) << bar_text;
  // The line break and two spaces match a property of the record itself, not a dotted one such as
  // TrackBar.Value. The 4 read back below therefore travels with the inner bar.
  EXPECT_EQ(bar_text.find("\n  Value ="), std::string::npos) << bar_text; // the bar's own
  // The bounds are those Compound() gave the first bar, as the two texts are compared whole at the
  // end.
  auto *bar_copy = Add<TkpCompoundTrackBar>(0, 0, 200, 21);
  Read(bar_copy, bar_text);
  EXPECT_EQ(bar_copy->TrackBar()->Max(), 10);
  EXPECT_EQ(bar_copy->Value(), 4);
  EXPECT_EQ(bar_copy->Suffix(), u" s");
  EXPECT_EQ(Text(bar_copy), bar_text);
}

} // namespace
