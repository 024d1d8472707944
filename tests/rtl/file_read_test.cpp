/*
 * Checks how ReadWholeFile sorts its outcomes: an absent path is Missing, while a folder, a pipe
 * or a file over the given limit is Failed.
 */
#include "rtl/file_stream.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(WholeFileReads, TellMissingFromUnreadableAndNeverWaitOnPipes) {
  testing_support::TempDir dir;
  std::string text;
  EXPECT_EQ(ReadWholeFile((dir / "none").string(), text), TFileReadStatus::Missing);
  EXPECT_EQ(ReadWholeFile((dir / "none/deeper").string(), text), TFileReadStatus::Missing);
  EXPECT_EQ(ReadWholeFile(dir.path().string(), text), TFileReadStatus::Failed); // a folder
  const std::string fifo = (dir / "pipe").string();
  // A plain blocking open of a pipe for reading waits for a writer, and this pipe has none.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadWholeFile(fifo, text), TFileReadStatus::Failed); // returns at once
  EXPECT_FALSE(TFileStream(fifo, fmOpenRead).IsOpen());
  testing_support::WriteFile(dir / "big", std::string(100, 'x'));
  // The limit is inclusive: 100 bytes fail against 99 and pass against 100.
  EXPECT_EQ(ReadWholeFile((dir / "big").string(), text, 99), TFileReadStatus::Failed);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(ReadWholeFile((dir / "big").string(), text, 100), TFileReadStatus::Ok);
  EXPECT_EQ(text.size(), 100u);
}

} // namespace
