/*
 * Checks the lookup of translated texts. SetLangFile names a file that the first lookup then
 * loads, while LoadLangFile loads it straight away. GetLangText searches by key, or by the text
 * itself when the key is empty, and falls back to the text. The loaded language is shared by the
 * whole process, so the fixture resets it before each test.
 */
#include "util/lang.h"

#include "tests/support/temp_dir.h"
#include "util/settings.h"
#include "util/text_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteFile;

class LangTest : public testing::Test {
protected:
  TempDir dir;
  fs::path english = dir / "English.txt";
  fs::path chinese = dir / "zh_CN.txt";

  // The English file is UTF-16 and the Chinese one UTF-8, each with a byte order mark, so the
  // tests cover both encodings and both kinds of line end.
  void SetUp() override {
    WriteFile(english, EncodeUtf16LeWithBom(u"[Lang]\r\nLangName=English (UK)\r\n&Exit=E&xit\r\n"
                                            u"DesktopRightClickMenuItemName=Open Tamsel\r\n"));
    WriteFile(chinese,
              "\xEF\xBB\xBF[Lang]\nLangName=\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87"
              "\n&Exit=\xE9\x80\x80\xE5\x87\xBA\n");
    SetLangFile(u"");
    SetLanguageDisplayName(u"LangName");
    LangNameSetting = u"Default";
  }
  static WideString P(const fs::path &p) { return Utf8ToWide(p.string()); }
};

TEST_F(LangTest, WithoutAFileEveryTextStaysEnglish) {
  SetLangFile(P(dir / "Default.txt"));
  EXPECT_EQ(GetLangText(u"&Exit", u"Lang", u""), u"&Exit");
  LoadLangFile(u"");
  EXPECT_EQ(LanguageDisplayName(), u"LangName");
  EXPECT_FALSE(IsChineseUI());
}

TEST_F(LangTest, LooksUpByTextOrByKey) {
  LoadLangFile(P(english));
  EXPECT_EQ(LanguageDisplayName(), u"English (UK)");
  EXPECT_EQ(GetLangText(u"&Exit", u"Lang", u""), u"E&xit");
  EXPECT_EQ(GetLangText(u"&EXIT", u"lang", u""), u"E&xit"); // keys ignore case
  EXPECT_EQ(GetLangText(u"Tamsel", u"Lang", u"DesktopRightClickMenuItemName"), u"Open Tamsel");
  EXPECT_EQ(GetLangText(u"Fallback", u"Lang", u"NoSuchKey"), u"Fallback");
  EXPECT_EQ(GetLangText(u"   ", u"Lang", u""), u"   ");
  EXPECT_EQ(GetLangText2(u"&Exit", u"Lang", u""), u"E&xit");
}

TEST_F(LangTest, TheFirstLookupLoadsTheNamedFile) {
  SetLangFile(P(english));
  EXPECT_EQ(GetLangText(u"&Exit", u"Lang", u""), u"E&xit");
}

TEST_F(LangTest, ADeletedFileGivesEnglishAgain) {
  LoadLangFile(P(english));
  // The texts were loaded before the file went, so a lookup has to notice that it is gone and not
  // answer from memory.
  fs::remove(english);
  EXPECT_EQ(GetLangText(u"&Exit", u"Lang", u""), u"&Exit");
}

TEST_F(LangTest, ChineseTests) {
  LoadLangFile(P(chinese));
  EXPECT_EQ(GetLangText(u"&Exit", u"Lang", u""), u"\u9000\u51FA");
  EXPECT_TRUE(IsChineseUI());
  // From here the two questions part: IsChineseUI follows the loaded file, now English, while
  // IsChineseLanguage follows LangNameSetting, compared without regard to case.
  LoadLangFile(P(english));
  EXPECT_FALSE(IsChineseLanguage());
  for (const char16_t *name : {u"zh_cn", u"zh_CN", u"ZH_CN"}) {
    LangNameSetting = name;
    EXPECT_TRUE(IsChineseLanguage());
    EXPECT_FALSE(IsChineseUI());
  }
}

TEST_F(LangTest, LookupsOnWorkersWhileTheFileIsReplaced) {
  LoadLangFile(P(english));
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      while (!stop.load()) {
        const WideString s = GetLangText(u"&Exit", u"Lang", u"");
        // A worker may see either language but nothing else. The untranslated "&Exit" counts as
        // bad too, so a replacement must not leave a moment with no texts loaded.
        if (s != u"E&xit" && s != u"\u9000\u51FA")
          ++bad;
      }
    });
  for (int i = 0; i < 200; ++i)
    LoadLangFile(P(i % 2 ? english : chinese));
  // The workers loop until this is set, so it has to come before the joins.
  stop = true;
  for (auto &w : workers)
    w.join();
  EXPECT_EQ(bad.load(), 0);
}

} // namespace
