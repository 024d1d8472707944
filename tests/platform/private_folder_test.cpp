// Private folders where other local users can get at shared places first: the runtime folder's
// fallback when $XDG_RUNTIME_DIR is missing, and the folder of font data handed over as bytes.

#include "platform/gfx/font.h"
#include "platform/ipc/instance_lock.h"
#include "platform/ipc/runtime_folder.h"
#include "platform/ipc/window_class_port.h"
#include "platform/private_folder.h"
#include "tests/support/renamed_font.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using plat::PrivateFolder;
using namespace plat::ipc;

constexpr uid_t kOtherUser = 65534;

mode_t ModeOf(const fs::path &path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

enum class Prepared { Missing, Ours0700, Ours0755, Ours0777, RegularFile, SymbolicLink, OtherUser };

struct FolderCase {
  const char *label;
  Prepared state;
  PrivateFolder expected;
};

// Puts Path into the state; false when this user cannot make it so (another user's folder
// needs root).
bool Prepare(const fs::path &path, Prepared state, const fs::path &elsewhere) {
  switch (state) {
  case Prepared::Missing:
    return true;
  case Prepared::Ours0700:
  case Prepared::Ours0755:
  case Prepared::Ours0777:
  case Prepared::OtherUser:
    fs::create_directory(path);
    chmod(path.c_str(), state == Prepared::Ours0755   ? 0755
                        : state == Prepared::Ours0777 ? 0777
                                                      : 0700);
    return state != Prepared::OtherUser || chown(path.c_str(), kOtherUser, kOtherUser) == 0;
  case Prepared::RegularFile:
    testing_support::WriteFile(path, "");
    return true;
  case Prepared::SymbolicLink:
    fs::create_directory(elsewhere);
    chmod(elsewhere.c_str(), 0700);
    fs::create_directory_symlink(elsewhere, path);
    return true;
  }
  return false;
}

class PrivateFolders : public testing::TestWithParam<FolderCase> {};

TEST_P(PrivateFolders, AreCreatedTightenedOrRefused) {
  testing_support::TempDir dir;
  const fs::path path = dir / "folder";
  if (!Prepare(path, GetParam().state, dir / "elsewhere"))
    GTEST_SKIP() << "another user's folder needs root";
  EXPECT_EQ(plat::make_private_folder(path.string()), GetParam().expected);
  if (GetParam().expected == PrivateFolder::Ready) {
    EXPECT_EQ(ModeOf(path), 0700u);
  }
  if (GetParam().state == Prepared::SymbolicLink) {
    EXPECT_TRUE(fs::is_symlink(path));
  }
}

// Without $XDG_RUNTIME_DIR the runtime folder lives in the user's cache folder. Whatever state
// another user left in the shared temporary folder does not matter; a folder of ours in a bad
// state is reported as such, never as a lock someone else holds.
TEST_P(PrivateFolders, TheRuntimeFallbackIsInTheCacheFolder) {
  testing_support::TempDir tmp;
  setenv("TMPDIR", tmp.path().c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");
  // The former fallback, squatted by someone else.
  const fs::path squatted = tmp / ("tamsel-" + std::to_string(geteuid()));
  fs::create_directory(squatted);
  chmod(squatted.c_str(), 0777);
  [[maybe_unused]] const int owned = chown(squatted.c_str(), kOtherUser, kOtherUser);

  const fs::path cache = std::getenv("XDG_CACHE_HOME");
  if (!Prepare(cache / "tamsel", GetParam().state, tmp / "elsewhere"))
    GTEST_SKIP() << "another user's folder needs root";
  const bool usable = GetParam().expected == PrivateFolder::Ready;

  LockResult lock_result = LockResult::Failed;
  auto lock = InstanceLock::try_acquire("Tamsel", &lock_result);
  EXPECT_EQ(lock != nullptr, usable);
  EXPECT_EQ(lock_result, usable ? LockResult::Acquired : LockResult::NoPrivateFolder);
  plat::EventLoop loop;
  const plat::Handle target = loop.create_target([](const plat::Message &) { return int64_t{0}; });
  WindowClassListener listener(loop, target, "Listening");
  EXPECT_EQ(listener.status(), usable ? WindowClassListener::Status::Listening
                                      : WindowClassListener::Status::NoPrivateFolder);
  EXPECT_EQ(send_text_to_class("NobodyServesThis", "x"),
            usable ? SendResult::NoWindow : SendResult::NoPrivateFolder);
  if (usable) {
    const fs::path folder = runtime_folder();
    EXPECT_EQ(folder.parent_path(), cache / "tamsel");
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(cache / "tamsel"), 0700u);
    EXPECT_EQ(InstanceLock::try_acquire("Tamsel", &lock_result), nullptr);
    EXPECT_EQ(lock_result, LockResult::HeldElsewhere);
  } else {
    EXPECT_EQ(runtime_folder(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, PrivateFolders,
    testing::Values(FolderCase{"Missing", Prepared::Missing, PrivateFolder::Ready},
                    FolderCase{"Ours0700", Prepared::Ours0700, PrivateFolder::Ready},
                    FolderCase{"Ours0755", Prepared::Ours0755, PrivateFolder::Ready},
                    FolderCase{"Ours0777", Prepared::Ours0777, PrivateFolder::OpenToOthers},
                    FolderCase{"RegularFile", Prepared::RegularFile, PrivateFolder::NotAFolder},
                    FolderCase{"SymbolicLink", Prepared::SymbolicLink, PrivateFolder::NotAFolder},
                    FolderCase{"OtherUser", Prepared::OtherUser, PrivateFolder::NotOurs}),
    [](const auto &case_info) { return std::string(case_info.param.label); });

// Font data handed over as bytes is written only into our checked folder: a folder that another
// user made in the shared temporary folder, here a link to a victim's folder, is never used.
TEST(PrivateFontData, NeverGoesThroughASharedFolder) {
  testing_support::TempDir tmp, victim;
  setenv("TMPDIR", tmp.path().c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");
  fs::create_directory_symlink(victim.path(), tmp / "tamsel-fonts");

  const std::string data =
      testing_support::RenamedFont("DejaVuSansMono.ttf", "DejaVu Sans Mono", "Tamsel Priv Mono");
  std::vector<std::string> families;
  ASSERT_TRUE(plat::gfx::add_font_data(
      {reinterpret_cast<const uint8_t *>(data.data()), data.size()}, &families));
  EXPECT_EQ(families, std::vector<std::string>{"Tamsel Priv Mono"});
  EXPECT_TRUE(fs::is_empty(victim.path()));
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), {}), 1); // only the link

  const fs::path fonts = runtime_folder() + "/fonts";
  ASSERT_EQ(std::distance(fs::directory_iterator(fonts), {}), 1);
  EXPECT_EQ(ModeOf(fonts), 0700u);
  EXPECT_EQ(ModeOf(fs::directory_iterator(fonts)->path()), 0600u);
}

} // namespace
