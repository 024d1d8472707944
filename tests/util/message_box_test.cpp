/*
 * Checks how ShowMessageBox turns a kind number into an icon, a set of buttons and a default
 * button, and what it returns. A recording message box takes the place of the real one while its
 * scoped guard lives, and keeps the requests for inspection.
 */
#include "util/message_box.h"

#include "platform/dialogs/message_box.h"
#include "tests/support/temp_dir.h"
#include "util/lang.h"
#include "util/text_file.h"

#include <gtest/gtest.h>

namespace {

using plat::MessageButtons;
using plat::MessageIcon;

// The default button counts from 0, so 2 of Yes, No and Cancel is Cancel, as is 1 of OK and
// Cancel. The neutral value is what comes back when the recording has no answer set: OK for boxes
// with one button, otherwise Cancel.
struct KindCase {
  int kind;
  MessageIcon icon;
  MessageButtons buttons;
  int default_button;
  int neutral;
};

class MessageBoxKinds : public testing::TestWithParam<KindCase> {};
TEST_P(MessageBoxKinds, MapToIconButtonsAndDefault) {
  plat::RecordingMessageBox recording;
  plat::ScopedMessageBox scoped(recording);
  EXPECT_EQ(ShowMessageBox(u"Text", GetParam().kind), GetParam().neutral);
  ASSERT_EQ(recording.shown().size(), 1u);
  const plat::MessageBoxRequest r = recording.shown()[0];
  EXPECT_EQ(r.text, u"Text");
  EXPECT_EQ(r.icon, GetParam().icon);
  EXPECT_EQ(r.buttons, GetParam().buttons);
  EXPECT_EQ(r.default_button, GetParam().default_button);
  EXPECT_TRUE(r.top_most);
}
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageBoxKinds,
    testing::Values(
        KindCase{0, MessageIcon::Information, MessageButtons::Ok, 0, plat::IdOk},
        KindCase{1, MessageIcon::Error, MessageButtons::Ok, 0, plat::IdOk},
        KindCase{2, MessageIcon::Question, MessageButtons::OkCancel, 0, plat::IdCancel},
        KindCase{3, MessageIcon::Question, MessageButtons::YesNoCancel, 2, plat::IdCancel},
        KindCase{4, MessageIcon::Question, MessageButtons::OkCancel, 1, plat::IdCancel}));

TEST(MessageBoxTitle, IsTheTranslatedApplicationTitle) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "x.txt",
                             EncodeUtf16LeWithBom(u"[Lang]\r\nTamsel=T\u00E4msel\r\n"));
  // The title is looked up under the text "Tamsel", so the language must be loaded before the box
  // is shown.
  LoadLangFile(Utf8ToWide((dir / "x.txt").string()));
  plat::RecordingMessageBox recording;
  recording.answer = plat::IdYes;
  plat::ScopedMessageBox scoped(recording);
  EXPECT_EQ(ShowMessageBox(u"Sure?", 3), plat::IdYes);
  EXPECT_EQ(recording.shown().at(0).title, u"T\u00E4msel");
}

} // namespace
