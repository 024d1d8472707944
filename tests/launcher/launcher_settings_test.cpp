/*
 * Checks how settings travel between the process-wide LauncherSettings object and the ini file:
 * what a read takes over, what a setter writes and which values are limited. A test puts text into
 * the file with Store or starts without one, then reads or sets values and looks at the result in
 * memory and through OnDisk. SetLauncherSetting reaches the disk at once, while SetDefPageIndex
 * needs FlushSettings. Restart drops the open ini object and the values in memory, so whatever is
 * seen afterwards came from the file.
 */
#include "launcher/launcher_settings.h"

#include "tests/support/temp_dir.h"
#include "util/settings.h"
#include "util/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using S = LauncherSettings;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

class LauncherSettingsTest : public testing::Test {
protected:
  TempDir dir;
  fs::path file = dir / "Settings.ini";

  void SetUp() override {
    SettingsFile = Utf8ToWide(file.string());
    SettingsIni.reset();
    Launcher() = LauncherSettings();
  }
  void TearDown() override { SettingsIni.reset(); }
  // Writes UTF-16 with a byte order mark and puts the lines under the Root section; each line
  // needs its own \r\n. An ini object that is already open does not take part in this write, so a
  // test that has read settings before calls Restart next.
  void Store(std::u16string_view lines) {
    WriteFile(file, EncodeUtf16LeWithBom(WideString(u"[Root]\r\n") + WideString(lines)));
  }
  // What is on disk now, as text.
  WideString OnDisk() {
    // A missing file reads as empty text, so searches in it simply find nothing.
    if (!fs::exists(file))
      return {};
    const std::string bytes = ReadFile(file);
    WideString text;
    // Starts after the two bytes of the byte order mark and joins pairs with the low byte first:
    // 3D 00 becomes "=". A single byte left at the end is ignored.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                    static_cast<uint8_t>(bytes[i + 1]) << 8);
    return text;
  }
  // Reads the way the next start does, from the file on disk.
  void Restart() {
    SettingsIni.reset();
    Launcher() = LauncherSettings();
    ReadLauncherSettings();
  }
  // The line end is part of the search, so "X=25" does not match "X=250". The start of the line is
  // not checked.
  static bool Has(const WideString &text, std::u16string_view line) {
    return text.find(WideString(line) + u"\r\n") != WideString::npos;
  }
};

TEST_F(LauncherSettingsTest, AFreshFileGetsNoDefaultsWritten) {
  ReadLauncherSettings();
  FlushSettings();
  // No equals sign means that no key at all was stored, while the defaults below still hold in
  // memory.
  EXPECT_EQ(OnDisk().find(u'='), WideString::npos) << WideToUtf8(OnDisk());
  const S &s = Launcher();
  EXPECT_EQ(s.IconSize, 60);
  EXPECT_EQ(s.itemCountEveryRow, 7);
  EXPECT_EQ(s.pageMarginsTop, 110);
  EXPECT_EQ(s.BrimmelFadOutDur, 0.16f);
  EXPECT_EQ(s.ShortcutCaptionFontName, u"Microsoft YaHei");
  EXPECT_TRUE(s.EnabledAutoBackupWhenExists);
}

TEST_F(LauncherSettingsTest, KeysMatchInAnyCaseAndUnderBothSpellings) {
  // Spells the keys in mixed case, different from the member names, to show that the match ignores
  // case.
  Store(u"ICONSIZE=72\r\npagemargins.LEFT=5\r\nPageMargins.top=6\r\nisdeskmode=1\r\n"
        u"backgroundblurradius=25\r\ncustomhotkey=Ctrl+Alt+F12\r\nbrimmelfadindur=0.5\r\n");
  ReadLauncherSettings();
  const S &s = Launcher();
  EXPECT_EQ(s.IconSize, 72);
  EXPECT_EQ(s.pageMarginsLeft, 5);
  EXPECT_EQ(s.pageMarginsTop, 6);
  EXPECT_TRUE(s.IsDeskMode);
  EXPECT_EQ(s.BackgroundBlurRadius, 25);
  EXPECT_EQ(s.CustomHotkey, u"Ctrl+Alt+F12");
  EXPECT_EQ(s.BrimmelFadInDur, 0.5f);

  // The written spelling replaces the entry rather than adding a second one.
  SetLauncherSetting(&S::IconSize, 80);
  SetLauncherSetting(&S::pageMarginsLeft, 7);
  SetLauncherSetting(&S::IsDeskMode, false);
  const WideString text = OnDisk();
  for (std::u16string_view key : {u"iconsize=", u"pagemargins.left=", u"isdeskmode="}) {
    WideString lower = text;
    // Lowers ASCII letters only, which is enough for the key names.
    for (char16_t &c : lower)
      c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    const size_t first = lower.find(key);
    ASSERT_NE(first, WideString::npos) << WideToUtf8(WideString(key));
    // A second hit would mean that the setter added a line under its own spelling and left the old
    // one in place.
    EXPECT_EQ(lower.find(key, first + 1), WideString::npos) << WideToUtf8(WideString(key));
  }
  Restart();
  EXPECT_EQ(Launcher().IconSize, 80);
  EXPECT_EQ(Launcher().pageMarginsLeft, 7);
  EXPECT_FALSE(Launcher().IsDeskMode);
}

// Numbers are written in full and a value equal to its default is removed, unless kAlwaysStore is
// given. The float 0.6f is slightly more than 0.6, hence the long text, and reading that text back
// gives exactly the same float.
TEST_F(LauncherSettingsTest, WritesGoThroughTheTypedWriters) {
  SetLauncherSetting(&S::ShortcutCaptionFontBorderOpacity, 0.6f);
  SetLauncherSetting(&S::BackgroundBlurRadius, 25); // through the float writer
  SetLauncherSetting(&S::ShortcutCaptionFontName, WideString(u"DejaVu Sans"));
  SetLauncherSetting(&S::ShortcutCaptionFontSize, 12);         // the default: removed
  SetLauncherSetting(&S::IconVertSpace, 35, {}, kAlwaysStore); // kept whatever its value
  const WideString text = OnDisk();
  EXPECT_TRUE(Has(text, u"ShortcutCaptionFontBorderOpacity=0.600000023841858"));
  EXPECT_TRUE(Has(text, u"BackgroundBlurRadius=25"));
  EXPECT_TRUE(Has(text, u"ShortcutCaptionFontName=DejaVu Sans"));
  EXPECT_TRUE(Has(text, u"IconVertSpace=35"));
  EXPECT_EQ(text.find(u"ShortcutCaptionFontSize"), WideString::npos);
  Restart();
  EXPECT_EQ(Launcher().ShortcutCaptionFontBorderOpacity, 0.6f);
  EXPECT_EQ(Launcher().BackgroundBlurRadius, 25);
}

// A setter stores false as 0 even though it is the default. Only the next read takes the entry
// out, and the flush brings that to disk before the check.
TEST_F(LauncherSettingsTest, BooleansAreStoredThenDroppedAtTheNextRead) {
  SetLauncherSetting(&S::FullScreenMode, true);
  EXPECT_TRUE(Has(OnDisk(), u"FullScreenMode=1"));
  SetLauncherSetting(&S::FullScreenMode, false);
  EXPECT_TRUE(Has(OnDisk(), u"FullScreenMode=0"));
  Restart();
  FlushSettings();
  EXPECT_EQ(OnDisk().find(u"FullScreenMode"), WideString::npos);
}

TEST_F(LauncherSettingsTest, ASetterGoesToMemoryThenTheDiskThenApplies) {
  int applied = 0;
  // The checks run inside the callback, when memory and file must already hold the new value. The
  // counter shows that it ran, and ran once.
  SetLauncherSetting(&S::rowCountEveryPage, 4, [&] {
    ++applied;
    EXPECT_EQ(Launcher().rowCountEveryPage, 4);
    EXPECT_TRUE(Has(OnDisk(), u"rowCountEveryPage=4"));
  });
  EXPECT_EQ(applied, 1);
}

// Unlike the other setters, this one changes memory first and leaves the file alone until a flush.
TEST_F(LauncherSettingsTest, TheDefaultPageWaitsForTheNextFlush) {
  SetDefPageIndex(3);
  EXPECT_EQ(Launcher().DefPageIndex, 3);
  EXPECT_EQ(OnDisk().find(u"DefPageIndex"), WideString::npos);
  FlushSettings();
  EXPECT_TRUE(Has(OnDisk(), u"DefPageIndex=3"));
}

// A hand-edited file: nothing it holds divides by zero, empties the pages or is lost.
TEST_F(LauncherSettingsTest, ReadingClampsWhatLaterArithmeticNeeds) {
  struct Case {
    std::u16string_view lines;
    int32_t columns, rows, icon_size;
  };
  // Readable numbers are limited: columns and rows to at least 1, the icon size to 32 at the
  // bottom and 256 at the top. Text that is no number, or has too many digits to fit, gives the
  // default instead, so the long row of nines ends at 60 and not at 256.
  const Case cases[] = {
      {u"itemCountEveryRow=0\r\nrowCountEveryPage=0\r\nIconsize=0\r\n", 1, 1, 32},
      {u"itemCountEveryRow=-3\r\nrowCountEveryPage=-9\r\nIconsize=-60\r\n", 1, 1, 32},
      {u"Iconsize=100000\r\nitemCountEveryRow=2\r\n", 2, 5, 256},
      {u"Iconsize=99999999999999999999\r\nrowCountEveryPage=x\r\n", 7, 5, 60},
      {u"Iconsize=abc\r\nITEMCOUNTEVERYROW=1\r\n", 1, 5, 60},
      {u"Iconsize=72\r\nICONSIZE=100\r\n", 7, 5, 72}, // the first of a duplicated key
  };
  for (const Case &c : cases) {
    Store(c.lines);
    Restart();
    EXPECT_EQ(Launcher().itemCountEveryRow, c.columns) << WideToUtf8(WideString(c.lines));
    EXPECT_EQ(Launcher().rowCountEveryPage, c.rows) << WideToUtf8(WideString(c.lines));
    EXPECT_EQ(Launcher().IconSize, c.icon_size) << WideToUtf8(WideString(c.lines));
  }
  Store(u"Iconsize=0\r\n");
  Restart();
  FlushSettings();
  // The limits apply in memory only. Here the size in use is 32 while the file still says 0.
  EXPECT_TRUE(Has(OnDisk(), u"Iconsize=0")); // the file keeps what it held
}

} // namespace
