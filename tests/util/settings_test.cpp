/*
 * Pins how settings travel between the read and write calls, the store held in memory and the
 * UTF-16 file on disk. SettingsFile names the file and SettingsIni holds the loaded copy; both are
 * globals, so a test sets the path and drops the copy before it starts. Reads and writes work on
 * that copy, and the file changes at FlushSettings. Many tests therefore prepare a file, make some
 * calls, flush and compare the result byte for byte, while the name table also drops the copy to
 * force a reload.
 */
#include "util/settings.h"

#include "tests/support/expected_failures.h"
#include "tests/support/temp_dir.h"
#include "util/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

class SettingsTest : public testing::Test {
protected:
  TempDir dir;
  fs::path file = dir / "Settings.ini";

  void SetUp() override {
    // The path has to be in place before the first read or write, because that call loads the
    // file. Dropping the old copy keeps values of an earlier test from answering for this one.
    SettingsFile = Utf8ToWide(file.string());
    SettingsIni.reset();
  }
  void TearDown() override { SettingsIni.reset(); }
  void Store(std::u16string_view text) { WriteFile(file, EncodeUtf16LeWithBom(text)); }
  std::string Flushed() {
    FlushSettings();
    return ReadFile(file);
  }
  static std::string Bytes(std::u16string_view text) { return EncodeUtf16LeWithBom(text); }
};

TEST_F(SettingsTest, WritesTheFileByteForByte) {
  // The single 0.6f widened to double is 0.6000000238418579, which 15 significant digits turn into
  // 0.600000023841858. A value equal to its default, such as Same or Title, leaves no line in the
  // file; kAlwaysStore as the default gets even a 0 written.
  WriteSettingFloat(u"Root", u"Opacity", 0.6f, 1.0f);
  WriteSettingFloat(u"Root", u"Speed", 0.25f, 0.2f);
  WriteSettingFloat(u"Root", u"Same", 0.2f, 0.2f);
  WriteSettingInt(u"Root", u"IconSize", 64, 60);
  WriteSettingInt(u"Root", u"Page", 0, kAlwaysStore);
  WriteSettingBool(u"Root", u"Blur", true, true); // always written
  WriteSettingBool(u"Root", u"Tray", false, false);
  WriteSettingStr(u"Root", u"LangName", u"\u7B80\u4F53", u"Default");
  WriteSettingStr(u"Root", u"Title", u"Tamsel", u"Tamsel");
  EXPECT_EQ(Flushed(), Bytes(u"[Root]\r\nOpacity=0.600000023841858\r\nSpeed=0.25\r\n"
                             u"IconSize=64\r\nPage=0\r\nBlur=1\r\nTray=0\r\n"
                             u"LangName=\u7B80\u4F53\r\n\r\n"));
}

TEST_F(SettingsTest, ReadingTheDefaultRemovesTheKey) {
  // A read changes the store too: a key whose value equals the default passed in is dropped, so
  // after the flush just Keep (61 against 60) and Case (other letter case) are left. Missing keys
  // return the default and add nothing.
  Store(u"[Root]\r\nIconsize=60\r\nKeep=61\r\nTitle=Tamsel\r\nCase=tamsel\r\nF=0.600000023841858"
        u"\r\nOn=1\r\nJunk=abc\r\n");
  EXPECT_EQ(ReadSettingInt(u"Root", u"Iconsize", 60), 60);
  EXPECT_EQ(ReadSettingInt(u"Root", u"Keep", 60), 61);
  EXPECT_EQ(ReadSettingStr(u"Root", u"Title", u"Tamsel"), u"Tamsel");
  EXPECT_EQ(ReadSettingStr(u"Root", u"Case", u"Tamsel"), u"tamsel"); // exact comparison
  EXPECT_EQ(ReadSettingFloat(u"Root", u"F", 0.6f), 0.6f);            // compared as single
  EXPECT_TRUE(ReadSettingBool(u"Root", u"On", true));
  EXPECT_EQ(ReadSettingInt(u"Root", u"Junk", 5), 5); // unreadable: the default, and removed
  EXPECT_EQ(ReadSettingInt(u"Root", u"Missing", 7), 7);
  EXPECT_EQ(ReadSettingInt(u"Root", u"Page", kAlwaysStore), kAlwaysStore);
  EXPECT_EQ(Flushed(), Bytes(u"[Root]\r\nKeep=61\r\nCase=tamsel\r\n\r\n"));
}

TEST_F(SettingsTest, NothingTouchesTheDiskBeforeAFlush) {
  EXPECT_EQ(ReadSettingStr(u"Root", u"AppTitle", u"Tamsel"), u"Tamsel");
  WriteSettingInt(u"Root", u"A", 1, 0);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(Flushed(), Bytes(u"[Root]\r\nA=1\r\n\r\n"));
}

TEST_F(SettingsTest, AnUnreadableFileIsKeptAsideNotOverwritten) {
  // The tail bytes are not valid UTF-8 and there is no byte order mark, yet the readable line A=1
  // still has to be found. The next flush replaces the file, so the original bytes must first be
  // saved under another name.
  const std::string damaged = "[Root]\nA=1\n\xFF\xFE\xC0 binary";
  WriteFile(file, damaged);
  EXPECT_EQ(ReadSettingInt(u"Root", u"A", 0), 1);
  WriteSettingInt(u"Root", u"B", 2, 0);
  FlushSettings();
  EXPECT_EQ(ReadFile(dir / "Settings.ini.unreadable"), damaged);
  EXPECT_EQ(ReadFile(file).substr(0, 2), "\xFF\xFE");
  WriteSettingInt(u"Root", u"B", 3, 0);
  FlushSettings(); // only the first flush keeps the original
  size_t files = 0;
  for ([[maybe_unused]] const auto &entry : fs::directory_iterator(dir.path()))
    ++files;
  EXPECT_EQ(files, 2u); // Settings.ini and the one copy set aside
}

TEST_F(SettingsTest, AFailedFlushKeepsTheValuesInMemory) {
  // The folder does not exist, so the flush cannot create the file. The value read afterwards can
  // come from memory alone, which shows that a failed save does not discard it.
  SettingsFile = Utf8ToWide((dir / "missing-folder/Settings.ini").string());
  WriteSettingInt(u"Root", u"A", 1, 0);
  FlushSettings();
  EXPECT_EQ(ReadSettingInt(u"Root", u"A", 0), 1);
}

// Every name and value either reads back after a save and a reload as it reads in memory, or is
// refused at the call with a reported failure and nothing written; the keys around it stay.
struct StoreCase {
  const char16_t *section, *key, *value;
  const char16_t *read_back; // null: refused
};
// GoogleTest finds this overload by argument type and prints a failing row as text instead of as
// raw bytes.
void PrintTo(const StoreCase &c, std::ostream *os) {
  *os << '[' << WideToUtf8(c.section) << "] " << WideToUtf8(c.key) << '=' << WideToUtf8(c.value);
}
class SettingsNames : public SettingsTest, public testing::WithParamInterface<StoreCase> {};
TEST_P(SettingsNames, ReadBackAfterAReloadOrRefused) {
  const StoreCase &c = GetParam();
  const std::u16string missing = u"(missing)";
  const std::u16string expected = c.read_back ? c.read_back : missing;
  // The neighbours written before and after the case, and in a second section, would show if a bad
  // name split a line or opened a section of its own.
  WriteSettingStr(u"Root", u"Before", u"b", u"");
  {
    // The block ends the recorder's life right after the one write under test, so the count of 1
    // or 0 belongs to that write.
    testing_support::ExpectedFailures failures;
    WriteSettingStr(c.section, c.key, c.value, u"");
    EXPECT_EQ(failures.Count(), c.read_back ? 0 : 1);
  }
  WriteSettingStr(u"Root", u"After", u"a", u"");
  WriteSettingStr(u"Tail", u"Last", u"z", u"");
  EXPECT_EQ(ReadSettingStr(c.section, c.key, missing), expected) << "in memory";
  const std::string bytes = Flushed();
  if (!c.read_back) { // nothing of it written
    EXPECT_EQ(bytes, Bytes(u"[Root]\r\nBefore=b\r\nAfter=a\r\n\r\n[Tail]\r\nLast=z\r\n\r\n"));
  }
  SettingsIni.reset(); // reload from the file
  EXPECT_EQ(ReadSettingStr(c.section, c.key, missing), expected) << "after a reload";
  EXPECT_EQ(ReadSettingStr(u"Root", u"Before", u""), u"b");
  EXPECT_EQ(ReadSettingStr(u"Root", u"After", u""), u"a");
  EXPECT_EQ(ReadSettingStr(u"Tail", u"Last", u""), u"z");
}
// A section name may not contain "]", which would end its header early, though a "[" in it is
// harmless. Keys are refused if they contain "=" or start with ";" or, after blanks, with "[".
// Blanks around a value are cut in memory as well, so both reads agree, and a value of blanks
// reads as empty, not as missing.
INSTANTIATE_TEST_SUITE_P(Table, SettingsNames,
                         testing::Values(StoreCase{u"Root", u"[notsection", u"v5", nullptr},
                                         StoreCase{u"Root", u" [padded", u"v", nullptr},
                                         StoreCase{u"Root", u";comment", u"v", nullptr},
                                         StoreCase{u"Root", u"a=b", u"v", nullptr},
                                         StoreCase{u"Root", u"=", u"v", nullptr},
                                         StoreCase{u"Sec]tion", u"k", u"v", nullptr},
                                         StoreCase{u"Root]", u"k", u"v", nullptr},
                                         StoreCase{u"[Sec", u"k", u"v", u"v"},
                                         StoreCase{u"Root", u"in[side;", u"v", u"v"},
                                         StoreCase{u"Root", u"brackets", u"[x]=;y", u"[x]=;y"},
                                         StoreCase{u"Root", u"lead", u"  v", u"v"},
                                         StoreCase{u"Root", u"trail", u"v \t", u"v"},
                                         StoreCase{u"Root", u"both", u" a b ", u"a b"},
                                         StoreCase{u"Root", u"blank", u"   ", u""}));

TEST_F(SettingsTest, AFileWithTwoByteOrderMarksIsReadPastBoth) {
  // Bytes already puts one mark in front, so this file has two; the flush writes a single one
  // back.
  WriteFile(file, "\xFF\xFE" + Bytes(u"[Root]\r\nA=1\r\nB=x\r\n"));
  EXPECT_EQ(ReadSettingInt(u"Root", u"A", 0), 1);
  EXPECT_EQ(ReadSettingStr(u"Root", u"B", u""), u"x");
  EXPECT_EQ(Flushed(), Bytes(u"[Root]\r\nA=1\r\nB=x\r\n\r\n"));
}

TEST(SettingsStartUp, ReadsTitleAndLanguageAndCreatesTheFolders) {
  // There is no fixture here, so the copy left by other code must be dropped by hand before
  // InitSettings picks the path.
  SettingsIni.reset();
  TempDir program;
  InitSettings(Utf8ToWide(program.path().string()));
  EXPECT_EQ(AppTitleSetting, u"Tamsel");
  EXPECT_EQ(LangNameSetting, u"Default");
  EXPECT_TRUE(SettingsFile.ends_with(u"/Tamsel/Settings.ini"));
  EXPECT_FALSE(fs::exists(WideToUtf8(SettingsFile)));
  FlushSettings();
  // Both start-up values equal their defaults, so nothing is stored and the saved file is the bare
  // byte order mark. That it can be written at all shows InitSettings made the folder, since a
  // flush does not create one.
  EXPECT_EQ(ReadFile(WideToUtf8(SettingsFile)), "\xFF\xFE");
}

} // namespace
