/*
 * Checks which folders start-up creates and where the path globals then point. The first three
 * tests call InitStartupPaths and then InitDataFolders, with a fresh TempDir as the program
 * folder, and compare folder listings and globals such as DataRoot with the expected layout. HOME
 * and the globals belong to the whole process, so what one test leaves in them is still there for
 * the next one in that process.
 */
#include "util/data_folders.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Gives paths relative to root, so that two listings of one folder can be compared or subtracted;
// the set makes the order of iteration irrelevant. Throws when root does not exist.
std::set<std::string> Tree(const fs::path &root) {
  std::set<std::string> entries;
  for (const auto &e : fs::recursive_directory_iterator(root))
    entries.insert(fs::relative(e.path(), root).string());
  return entries;
}

fs::path Home() { return std::getenv("HOME"); }

TEST(DataFolders, CreatesExactlyTheListedFoldersUnderHome) {
  TempDir program;
  // The sandbox home already holds folders such as .config, so what is found now is taken out of
  // the later listing.
  const auto before = Tree(Home());
  InitStartupPaths();
  InitDataFolders(Utf8ToWide(program.path().string()));
  auto after = Tree(Home());
  for (const auto &e : before)
    after.erase(e);
  EXPECT_EQ(after,
            (std::set<std::string>{"Tamsel", "Tamsel/Themes", "Tamsel/Data", "Tamsel/Backup",
                                   "Tamsel/Shortcuts", "Tamsel/Shortcuts/Icons",
                                   "Tamsel/Shortcuts/Icons/Folders", "Tamsel/Shortcuts/Links"}));
  EXPECT_EQ(Tree(program.path()), (std::set<std::string>{"Res", "Lang"}));
  const WideString home = Utf8ToWide(Home().string());
  EXPECT_EQ(DocumentsFolder, home + u"/");
  EXPECT_EQ(DataRoot, home + u"/Tamsel/");
  EXPECT_EQ(ItemsFile, home + u"/Tamsel/Shortcuts/items.xml");
  EXPECT_EQ(FolderIconsFolder, home + u"/Tamsel/Shortcuts/Icons/Folders/");
  EXPECT_EQ(ProgramFolder, Utf8ToWide(program.path().string()) + u"/");
  EXPECT_EQ(SystemDriveRoot, u"/");
  // No pictures or music folder is configured: the temporary folder stands in.
  EXPECT_EQ(PicturesFolder, TempFolder);
  EXPECT_EQ(MusicFolder, TempFolder);
}

TEST(DataFolders, UsesTheXdgDocumentsFolder) {
  fs::create_directories(Home() / "Docs");
  fs::create_directories(Home() / "Pics");
  // Docs and Pics exist but Gone does not, so documents and pictures follow this file while music
  // falls back to the temporary folder.
  testing_support::WriteFile(Home() / ".config/user-dirs.dirs",
                             "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_PICTURES_DIR=\"$HOME/Pics\"\n"
                             "XDG_MUSIC_DIR=\"$HOME/Gone\"\n");
  TempDir program;
  InitStartupPaths();
  InitDataFolders(Utf8ToWide(program.path().string()));
  const WideString home = Utf8ToWide(Home().string());
  EXPECT_EQ(DataRoot, home + u"/Docs/Tamsel/");
  EXPECT_TRUE(fs::is_directory(Home() / "Docs/Tamsel/Shortcuts/Links"));
  EXPECT_EQ(PicturesFolder, home + u"/Pics/");
  EXPECT_EQ(MusicFolder, TempFolder); // configured but missing
}

TEST(DataFolders, AppDataBesideTheProgramTakesEverything) {
  TempDir program;
  fs::create_directory(program.path() / "AppData");
  const auto before = Tree(Home());
  InitStartupPaths();
  // This call passes a trailing slash and the earlier ones none; the path expected below still has
  // a single slash before AppData.
  InitDataFolders(Utf8ToWide(program.path().string()) + u"/");
  EXPECT_EQ(Tree(Home()), before);
  EXPECT_EQ(DataRoot, Utf8ToWide(program.path().string()) + u"/AppData/");
  EXPECT_TRUE(fs::is_directory(program.path() / "AppData/Shortcuts/Icons/Folders"));
  EXPECT_TRUE(fs::is_directory(program.path() / "AppData/Backup"));
}

TEST(DataFolders, EnsureFolderNeverTouchesTheRootOrBlankPaths) {
  // These two calls leave nothing to compare; they pass by returning normally.
  EnsureFolder(u"/");
  EnsureFolder(u"   ");
  TempDir dir;
  EnsureFolder(Utf8ToWide((dir.path() / "a/b").string())); // parent missing: not created
  EXPECT_FALSE(fs::exists(dir.path() / "a"));
  EnsureFolder(Utf8ToWide((dir.path() / "a").string()));
  EXPECT_TRUE(fs::is_directory(dir.path() / "a"));
}

} // namespace
