// The open-file and colour dialog services: scripted ones answer from their queue and report a
// request nobody queued an answer for; the colour dialog cancels on a display for now.

#include "platform/dialogs/file_dialogs.h"
#include "tests/support/expected_failures.h"

#include <gtest/gtest.h>

namespace {

// A nullopt in the queue plays the user cancelling, so it is a normal answer and not a failure.
// The hook runs once for each request, and the requests are kept for checking.
TEST(FileDialogs, AScriptedOpenDialogAnswersFromItsQueueInOrder) {
  plat::ScriptedFileOpenDialog dialog;
  plat::ScopedFileOpenDialog scoped(dialog);
  dialog.answers = {std::string("/tmp/a.png"), std::nullopt};
  int shown = 0;
  dialog.on_request = [&] { ++shown; };
  plat::FileOpenRequest request;
  request.patterns = {"*.png"};
  EXPECT_EQ(plat::CurrentFileOpenDialog().open(request), std::optional<std::string>("/tmp/a.png"));
  EXPECT_EQ(plat::CurrentFileOpenDialog().open(request), std::nullopt);
  EXPECT_EQ(shown, 2);
  ASSERT_EQ(dialog.requests.size(), 2u);
  EXPECT_EQ(dialog.requests[0].patterns, std::vector<std::string>{"*.png"});
}

TEST(FileDialogs, ARequestWithoutAnAnswerIsReportedAndCancelled) {
  // Takes in the failures that the two dialogs report, so that they can be counted here instead of
  // failing this test.
  testing_support::ExpectedFailures expected;
  plat::ScriptedFileOpenDialog files;
  plat::ScriptedColorDialog colors;
  plat::ScopedFileOpenDialog scoped_files(files);
  plat::ScopedColorDialog scoped_colors(colors);
  EXPECT_EQ(plat::CurrentFileOpenDialog().open({}), std::nullopt);
  EXPECT_EQ(plat::CurrentColorDialog().choose(0xFF102030u), std::nullopt);
  EXPECT_EQ(expected.Count(), 2);
  // The request is recorded even though no answer was waiting for it.
  EXPECT_EQ(colors.requests, std::vector<uint32_t>{0xFF102030u});
}

TEST(FileDialogs, AScriptedColourDialogAnswersAndTheDisplaysCancels) {
  plat::ScriptedColorDialog colors;
  colors.answers = {0xFF00FF00u};
  {
    plat::ScopedColorDialog scoped(colors);
    EXPECT_EQ(plat::CurrentColorDialog().choose(0), std::optional<uint32_t>(0xFF00FF00u));
  }
  // The scoped dialog has ended with its block, so this call reaches the display's own dialog,
  // which returns no colour.
  EXPECT_EQ(plat::CurrentColorDialog().choose(0xFFFFFFFFu), std::nullopt);
}

} // namespace
