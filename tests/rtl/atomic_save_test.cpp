// Atomic saves interrupted by a crash: what the interrupted save leaves must not expose a private
// file's new contents, and the next save of the same file clears it away.

#include "rtl/file_stream.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

bool Save(const fs::path &path, std::string_view text) {
  return WriteFileAtomic(path.string(),
                         std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
}

std::vector<fs::path> Temporaries(const fs::path &folder) {
  std::vector<fs::path> out;
  for (const auto &entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".tmp-") != std::string::npos)
      out.push_back(entry.path());
  return out;
}

// Saves in a child that the file size limit kills half way through writing, as a crash would.
void SaveAndDieHalfWay(const fs::path &path) {
  const pid_t child = fork();
  if (child == 0) {
    umask(022);
    signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    Save(path, std::string(64 * 1024, 's'));
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save should have been cut off";
}

TEST(AtomicSave, AnInterruptedSaveOfAPrivateFileLeavesNothingReadableToOthers) {
  TempDir dir;
  const fs::path file = dir / "Settings.ini";
  WriteFile(file, "old");
  chmod(file.c_str(), 0600);
  SaveAndDieHalfWay(file);
  EXPECT_EQ(ReadFile(file), "old");
  const auto left = Temporaries(dir.path());
  ASSERT_EQ(left.size(), 1u);
  struct stat info {};
  ASSERT_EQ(stat(left[0].c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u) << "the partial new contents were open to others";
}

TEST(AtomicSave, TheNextSaveRemovesTemporariesOfWritersThatAreGone) {
  TempDir dir;
  const fs::path file = dir / "items.xml";
  WriteFile(file, "old");
  // Every save clears what the saves before it left, so crashes never pile up files.
  for (int i = 0; i < 3; ++i)
    SaveAndDieHalfWay(file);
  ASSERT_EQ(Temporaries(dir.path()).size(), 1u);

  // A writer that is still at work (a live process) keeps its temporary file, and files that
  // only look alike stay too.
  const pid_t live = fork();
  if (live == 0) {
    pause();
    _exit(0);
  }
  const fs::path live_temp = dir / ("items.xml.tmp-" + std::to_string(live) + "-0");
  WriteFile(live_temp, "busy");
  WriteFile(dir / "items.xml.tmp-notes", "mine");
  WriteFile(dir / "other.xml.tmp-1-1", "other file");

  EXPECT_TRUE(Save(file, "new"));
  EXPECT_EQ(ReadFile(file), "new");
  EXPECT_TRUE(fs::exists(live_temp));
  EXPECT_TRUE(fs::exists(dir / "items.xml.tmp-notes"));
  EXPECT_TRUE(fs::exists(dir / "other.xml.tmp-1-1"));
  EXPECT_EQ(Temporaries(dir.path()).size(), 3u);

  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);
  EXPECT_TRUE(Save(file, "newer"));
  EXPECT_FALSE(fs::exists(live_temp));
}

} // namespace
