/*
 * Checks the path and file helpers in two ways. Functions that work on path text run through
 * tables of cases, one parameterised suite for each group, with no files involved. Functions that
 * look at the disk run in FileTests, where each test builds real files in its own temporary folder
 * and passes their full paths as wide strings.
 */
#include "util/file_utils.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteFile;

WideString P(const fs::path &p) { return Utf8ToWide(p.string()); }

// One row for both path suites: the base folder, the path to convert and the result.
struct PathCase {
  const char16_t *base, *path, *expected;
};

class AbsolutePaths : public testing::TestWithParam<PathCase> {};
TEST_P(AbsolutePaths, JoinAndNormaliseOnlyRelativePaths) {
  EXPECT_EQ(MakeAbsolutePath(GetParam().base, GetParam().path), GetParam().expected);
}
// With the base /apps/, "../tools/x" climbs out of apps and gives /tools/x, and surplus ".." steps
// stop at the root. A base without a trailing slash is joined as if it had one. Rooted paths,
// drive paths and addresses with a scheme come back unchanged, so the "a/../b" inside one is not
// folded. A blank base or a blank path also leaves the path as it was.
INSTANTIATE_TEST_SUITE_P(Cases, AbsolutePaths,
                         testing::Values(PathCase{u"/apps/", u"../tools/x", u"/tools/x"},
                                         PathCase{u"/apps", u"./sub/./x.png", u"/apps/sub/x.png"},
                                         PathCase{u"/apps/", u"/opt/y", u"/opt/y"},
                                         PathCase{u"/apps/", u"https://example.org/a/../b",
                                                  u"https://example.org/a/../b"},
                                         PathCase{u"/apps/", u"C:\\x.exe", u"C:\\x.exe"},
                                         PathCase{u"  ", u"x", u"x"},
                                         PathCase{u"/apps/", u" ", u" "},
                                         PathCase{u"/apps/", u"../../../x", u"/x"}));

class RelativePaths : public testing::TestWithParam<PathCase> {};
TEST_P(RelativePaths, OnlyBelowTheBase) {
  EXPECT_EQ(MakeRelativePath(GetParam().base, GetParam().path), GetParam().expected);
}
// A path below the base loses the base. The name /apps2 merely begins with the same letters as
// /apps, so the result is "../apps2/x" and not a piece cut out of the name, while /opt/x stays
// absolute. A path that is already relative, or an empty base, changes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, RelativePaths,
                         testing::Values(PathCase{u"/apps/", u"/apps/sub/x", u"sub/x"},
                                         PathCase{u"/apps/", u"/opt/x", u"/opt/x"},
                                         PathCase{u"/Apps/", u"/apps/x",
                                                  u"/apps/x"}, // paths are case-sensitive here
                                         PathCase{u"/apps", u"/apps2/x", u"../apps2/x"},
                                         PathCase{u"/apps/", u"sub/x", u"sub/x"},
                                         PathCase{u"", u"/apps/x", u"/apps/x"}));

// One path with the results expected from PathDisplayName, ExtractFileNameNoExt and
// ExtractFileNameOrDrive, in that order.
struct NameCase {
  const char16_t *path, *display, *no_ext, *name_or_drive;
};
class Names : public testing::TestWithParam<NameCase> {};
TEST_P(Names, DisplayAndFileNames) {
  EXPECT_EQ(PathDisplayName(GetParam().path), GetParam().display);
  EXPECT_EQ(ExtractFileNameNoExt(GetParam().path), GetParam().no_ext);
  EXPECT_EQ(ExtractFileNameOrDrive(GetParam().path), GetParam().name_or_drive);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, Names,
    testing::Values(NameCase{u"http://www.example.org/", u"example.org", u"", u""},
                    NameCase{u"HTTP://example.org/a/", u"example.org/a", u"", u""},
                    NameCase{u"https://www.example.org/", u"example.org", u"", u""},
                    NameCase{u"ftp://www.files.net/", u"files.net", u"", u""},
                    NameCase{u"/opt/tools/App.sh", u"App", u"App", u"App.sh"},
                    NameCase{u"/home/me/Music/", u"Music", u"", u""},
                    NameCase{u"/home/me/.config", u".config", u".config", u".config"},
                    NameCase{u"/backup/x.auto.tmb", u"x.auto", u"x.auto", u"x.auto.tmb"},
                    NameCase{u"d:\\", u"D", u"d:\\", u"D"}, NameCase{u"/", u"/", u"", u"/"},
                    NameCase{u"   ", u"   ", u"", u"   "}));

class FileTests : public testing::Test {
protected:
  TempDir dir;
  // Ends in a slash, so the tests can append a bare name.
  WideString Root() const { return P(dir.path()) + u"/"; }
};

// With b.png and "b (1).png" taken, the next free name is "b (2).png". The number goes before the
// last extension, a free name comes back unchanged, and a folder makes a name taken just as a file
// does.
TEST_F(FileTests, UniqueNamesCountUpPastTakenOnes) {
  WriteFile(dir / "b.png", "x");
  WriteFile(dir / "b (1).png", "x");
  EXPECT_EQ(GetUniqueFileName(Root() + u"b.png"), Root() + u"b (2).png");
  EXPECT_EQ(GetUniqueFileName(Root() + u"c.png"), Root() + u"c.png");
  WriteFile(dir / "n.auto.tmb", "x");
  EXPECT_EQ(GetUniqueFileName(Root() + u"n.auto.tmb"), Root() + u"n.auto (1).tmb");
  fs::create_directory(dir / "taken");
  EXPECT_EQ(GetUniqueFileName(Root() + u"taken"), Root() + u"taken (1)");
}

// IsFolder answers for plain folders: one whose name starts with a dot, or that its owner may not
// write to, gives false although it exists. Code that needs to know whether a path exists cannot
// rely on it.
TEST_F(FileTests, FolderTestsFollowTheAttributes) {
  fs::create_directories(dir / "plain");
  fs::create_directories(dir / ".hidden");
  fs::create_directories(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_write, fs::perm_options::remove);
  WriteFile(dir / "file.txt", "hello");
  EXPECT_TRUE(IsFolder(Root() + u"plain"));
  EXPECT_TRUE(IsFolder(Root() + u"plain/"));
  EXPECT_FALSE(IsFolder(Root() + u".hidden"));
  EXPECT_FALSE(IsFolder(Root() + u"locked"));
  EXPECT_FALSE(IsFolder(Root() + u"file.txt"));
  EXPECT_FALSE(IsFolder(Root() + u"missing"));
  EXPECT_TRUE(FileExistsWide(Root() + u"file.txt"));
  EXPECT_FALSE(FileExistsWide(Root() + u"plain"));
  EXPECT_EQ(FileSizeByName(Root() + u"file.txt"), 5);
  // A missing file counts as size 0; there is no separate error value.
  EXPECT_EQ(FileSizeByName(Root() + u"missing"), 0);
  EXPECT_TRUE(IsDriveRoot(u"/"));
  EXPECT_FALSE(IsDriveRoot(Root()));
  // With a trailing slash the path names the folder itself; without one the last part is taken as
  // a file and its parent is named.
  EXPECT_EQ(GetFolderName(Root() + u"plain/"), u"plain");
  EXPECT_EQ(GetFolderName(Root() + u"plain/file.txt"), u"plain");
  EXPECT_EQ(GetFolderName(u"c:\\"), u"C");
  EXPECT_TRUE(IsShortcutFile(u"/a/App.LNK"));
  EXPECT_TRUE(IsShortcutFile(u"/a/app.desktop"));
  EXPECT_FALSE(IsShortcutFile(u"/a/lnk"));
  fs::permissions(dir / "locked", fs::perms::owner_write, fs::perm_options::add);
}

// The result does not tell whether the folder is there: the second call for "one" gives false
// though it exists, and "two/three" gives true though nothing was made.
TEST_F(FileTests, CreateFolderMakesOneLevel) {
  EXPECT_TRUE(CreateFolder(Root() + u"one"));
  EXPECT_TRUE(fs::is_directory(dir / "one"));
  EXPECT_FALSE(CreateFolder(Root() + u"one"));      // exists
  EXPECT_TRUE(CreateFolder(Root() + u"two/three")); // tried, but the parent is missing
  EXPECT_FALSE(fs::exists(dir / "two"));
  EXPECT_FALSE(CreateFolder(u"/"));
  EXPECT_FALSE(CreateFolder(u"  "));
}

TEST_F(FileTests, ListFilesByExtSortsAndDropsTheLastExtension) {
  for (const char *name : {"b.txt", "A.TXT", "c.txt.bak", ".txt", "d.auto.tmb", "e.tmb"})
    WriteFile(dir / name, "");
  // The old entry shows that the list is replaced, not added to.
  std::vector<WideString> list{u"stale"};
  ListFilesByExt(Root(), list, u"txt");
  // The extension matches in any case, so A.TXT counts. In c.txt.bak it is not at the end, and
  // .txt would leave an empty name.
  EXPECT_EQ(list, (std::vector<WideString>{u"A", u"b"}));
  ListFilesByExt(Root(), list, u"auto.tmb");
  // The match is on the whole "auto.tmb", which leaves out e.tmb, but just ".tmb" is removed from
  // the name.
  EXPECT_EQ(list, (std::vector<WideString>{u"d.auto"}));
  ListFilesByExt(Root() + u"missing/", list, u"txt");
  EXPECT_TRUE(list.empty());
}

TEST_F(FileTests, CopyFolderCopiesTreeAndOverwrites) {
  WriteFile(dir / "src/a.png", "new");
  WriteFile(dir / "src/sub/deep/b.png", "b");
  WriteFile(dir / "dst/a.png", "old");
  // The link points back to the folder that holds it, so following it would descend without end.
  // The copy leaves it out altogether.
  fs::create_directory_symlink(dir / "src", dir / "src/loop"); // must not recurse forever
  CopyFolder(Root() + u"src", Root() + u"dst");
  EXPECT_EQ(testing_support::ReadFile(dir / "dst/a.png"), "new");
  EXPECT_EQ(testing_support::ReadFile(dir / "dst/sub/deep/b.png"), "b");
  EXPECT_FALSE(fs::exists(dir / "dst/loop"));
  CopyFolder(Root() + u"missing", Root() + u"dst2"); // creates the target, copies nothing
  EXPECT_TRUE(fs::is_directory(dir / "dst2"));
  EXPECT_TRUE(fs::is_empty(dir / "dst2"));
}

} // namespace
