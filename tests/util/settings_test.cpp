#include "util/settings.h"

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
  SettingsFile = Utf8ToWide((dir / "missing-folder/Settings.ini").string());
  WriteSettingInt(u"Root", u"A", 1, 0);
  FlushSettings();
  EXPECT_EQ(ReadSettingInt(u"Root", u"A", 0), 1);
}

TEST(SettingsStartUp, ReadsTitleAndLanguageAndCreatesTheFolders) {
  SettingsIni.reset();
  TempDir program;
  InitSettings(Utf8ToWide(program.path().string()));
  EXPECT_EQ(AppTitleSetting, u"Tamsel");
  EXPECT_EQ(LangNameSetting, u"Default");
  EXPECT_TRUE(SettingsFile.ends_with(u"/Tamsel/Settings.ini"));
  EXPECT_FALSE(fs::exists(WideToUtf8(SettingsFile)));
  FlushSettings();
  EXPECT_EQ(ReadFile(WideToUtf8(SettingsFile)), "\xFF\xFE");
}

} // namespace
