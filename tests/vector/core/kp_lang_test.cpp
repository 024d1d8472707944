// The language component: its stream byte by byte, files, language choice.

#include "tests/vector/core/core_fixture.h"

#include "rtl/file_stream.h"
#include "util/data_folders.h"
#include "vector/core/kp_lang.h"
#include "vector/graphics/kp_translation.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using core_testing::CoreTest;

// The shift is done on the unsigned value, so negative counts have defined bytes: -3 becomes FD FF
// FF FF, lowest byte first.
std::string Int(int32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return out;
}

// A WideText: the count of UTF-16 units, then the units, little-endian.
std::string WText(const std::u16string &text) {
  // The count is in units, not bytes: "de" becomes 02 00 00 00 64 00 65 00.
  std::string out = Int(static_cast<int32_t>(text.size()));
  for (char16_t unit : text) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

// Widening char by char is right for ASCII only, so texts with umlauts go to WText as u"" literals
// instead.
std::string Text(const std::string &ascii) {
  return WText(std::u16string(ascii.begin(), ascii.end()));
}

// The span borrows the string's storage, so the string has to outlive each use of the span.
std::span<const uint8_t> Bytes(const std::string &s) {
  return {reinterpret_cast<const uint8_t *>(s.data()), s.size()};
}

// Selecting a language changes what the free function Translate answers, which is state outside
// the component. The destructor therefore calls ResetLang, or a test would start with the language
// the one before it chose.
class LangTest : public CoreTest {
protected:
  LangTest() : lang(MakeOwned<TkpLang>(nullptr)) {}
  ~LangTest() override { ResetLang(); }
  // Two languages: German and French.
  void Fill() {
    lang->Originals()->SetTextStr(u"Open\r\nClose");
    lang->AddLang(u"de");
    lang->LangStr(u"de")->SetTextStr(u"Open=Öffnen\r\nClose=Schließen");
    lang->AddLang(u"fr");
    // French has no line for Open, so the two lists differ in length and a stream that mixed them
    // up would show.
    lang->LangStr(u"fr")->SetTextStr(u"Close=Fermer");
  }
  TOwned<TkpLang> lang;
};

// The expected bytes are put together by hand, because a round trip alone would miss a mistake
// shared by writer and reader. Each line ends in CR LF, also the last one, though Fill sets the
// texts without a final line break.
TEST_F(LangTest, TheStreamIsOriginalsCountThenNamesWithTheirLines) {
  Fill();
  // The German lines are sorted.
  const std::string expected = Text("Open\r\nClose\r\n") + Int(2) + Text("de") +
                               WText(u"Close=Schließen\r\nOpen=Öffnen\r\n") + Text("fr") +
                               Text("Close=Fermer\r\n");
  EXPECT_EQ(lang->SaveToBytes(), expected);
}

TEST_F(LangTest, AStreamReadBackGivesTheSameLanguages) {
  Fill();
  const std::string bytes = lang->SaveToBytes();
  TLocal<TkpLang> copy{nullptr};
  EXPECT_TRUE(copy.LoadFromBytes(Bytes(bytes)));
  EXPECT_EQ(copy.Originals()->GetTextStr(), u"Open\r\nClose\r\n");
  ASSERT_EQ(copy.Languages()->Count(), 2);
  EXPECT_EQ(copy.Languages()->Get(1), u"fr");
  EXPECT_EQ(copy.LangStr(u"de")->Values(u"Open"), u"Öffnen");
  // The stream has no field for sorting or case sensitivity, so loading has to turn both on for
  // each list it makes.
  EXPECT_TRUE(copy.LangStr(u"de")->Sorted());
  EXPECT_TRUE(copy.LangStr(u"de")->CaseSensitive());
  // An unknown language gives null, not an empty list, so the result needs a check before use
  // where the name may be missing.
  EXPECT_EQ(copy.LangStr(u"it"), nullptr);
  EXPECT_EQ(copy.SaveToBytes(), bytes);
}

// The field complete is the expected result of LoadFromBytes; languages and originals are what the
// component must hold afterwards, also when loading fails.
struct ShortStreamCase {
  const char *label;
  std::string bytes;
  bool complete;
  int languages;
  const char16_t *originals;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label for a failing
// case instead of the raw bytes of the struct.
void PrintTo(const ShortStreamCase &c, std::ostream *os) { *os << c.label; }

class LangStreamLengths : public LangTest, public testing::WithParamInterface<ShortStreamCase> {};

// A failed load is not rolled back. With a count of 3 and only "de" following, the result is false
// but "de" stays. A language whose name or lines break off is not counted, so OddByte ends with 0
// languages and the originals intact. A negative count is read as no languages and is no failure.
TEST_P(LangStreamLengths, KeepWhatWasReadBeforeTheFault) {
  const ShortStreamCase &c = GetParam();
  EXPECT_EQ(lang->LoadFromBytes(Bytes(c.bytes)), c.complete);
  EXPECT_EQ(lang->Languages()->Count(), c.languages);
  EXPECT_EQ(lang->Originals()->GetTextStr(), c.originals);
}

INSTANTIATE_TEST_SUITE_P(
    Checked, LangStreamLengths,
    testing::Values(ShortStreamCase{"Empty", "", false, 0, u""},
                    ShortStreamCase{"NoLanguages", Text("A") + Int(0), true, 0, u"A\r\n"},
                    ShortStreamCase{"NegativeCount", Text("A") + Int(-3), true, 0, u"A\r\n"},
                    ShortStreamCase{"CountBeyondTheLanguages",
                                    Text("A") + Int(3) + Text("de") + Text("x=y"), false, 1,
                                    u"A\r\n"},
                    ShortStreamCase{"LengthBeyondTheBytes", Text("A") + Int(1) + Int(1000) + "d\0",
                                    false, 0, u"A\r\n"},
                    ShortStreamCase{"HugeLength", Int(0x7FFFFFFF) + "A\0", false, 0, u""},
                    ShortStreamCase{"NegativeLength", Int(-1), false, 0, u""},
                    ShortStreamCase{"OddByte", Text("A") + Int(1) + Text("de") + Int(1) + "x",
                                    false, 0, u"A\r\n"}),
    [](const testing::TestParamInfo<ShortStreamCase> &case_info) {
      // The label becomes part of the test's name, where GoogleTest takes only letters, digits and
      // underscores, so labels need to be single words and unique.
      return std::string(case_info.param.label);
    });

TEST_F(LangTest, AFormCarriesTheLanguagesOnlyWhenStoredInIt) {
  TLocal<TTestForm> form{nullptr};
  // The form is the owner and frees the component, so there is no Free here.
  auto *owned = new TkpLang(&form);
  owned->SetName("Lang1");
  EXPECT_FALSE(core_testing::Contains(core_testing::WriteText(&form), "ResourcesBin"));
  owned->AddLang(u"de");
  owned->AddLang(u"fr");
  owned->SetStoreInForm(false);
  EXPECT_FALSE(core_testing::Contains(core_testing::WriteText(&form), "ResourcesBin"));
  owned->SetStoreInForm(true);
  // The text is set after the store flag, so the written form has to hold the lists as they are at
  // the time of writing.
  owned->LangStr(u"de")->SetTextStr(u"Open=Öffnen");
  const std::string text = core_testing::WriteText(&form);
  EXPECT_TRUE(core_testing::Contains(text, "ResourcesBin"));
  TLocal<TTestForm> copy{nullptr};
  ASSERT_TRUE(core_testing::ReadText(text, &copy));
  auto *read = dynamic_cast<TkpLang *>(copy.FindComponent("Lang1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Languages()->Count(), 2);
  EXPECT_EQ(read->LangStr(u"de")->Values(u"Open"), u"Öffnen");
}

TEST_F(LangTest, SelectingALanguageLoadsItsLinesAndEnResets) {
  Fill();
  lang->SetLang("de");
  EXPECT_EQ(Translate(u"Close"), u"Schließen");
  lang->SetLang("it"); // no list: nothing changes
  EXPECT_EQ(Translate(u"Close"), u"Schließen");
  // Unlike "it", "en" has an effect without a list: it drops the loaded lines, and Translate gives
  // back the text it was asked for.
  lang->SetLang("en");
  EXPECT_EQ(Translate(u"Close"), u"Close");
}

TEST_F(LangTest, AFileNameIsJoinedToTheProgramFolder) {
  Fill();
  const std::filesystem::path base = std::getenv("HOME");
  std::filesystem::create_directories(base / "program");
  std::filesystem::create_directories(base / "cwd");
  ASSERT_TRUE(lang->SaveToFile((base / "program/texts.lng").string()));
  const WideString saved = ProgramFolder;
  ProgramFolder = Utf8ToWide((base / "program/").string());
  const auto cwd = std::filesystem::current_path();
  // The working folder is now an empty one, so a bare "texts.lng" opened relative to it would not
  // be found. Two languages after Loaded show that ProgramFolder was put in front.
  std::filesystem::current_path(base / "cwd");
  TLocal<TkpLang> loaded{nullptr};
  // With automatic choice left on, Loaded could replace "fr" by the system's language.
  loaded.SetAutoSelect(false);
  loaded.SetFileName("texts.lng");
  loaded.SetLang("fr");
  loaded.Loaded();
  EXPECT_EQ(loaded.Languages()->Count(), 2);
  EXPECT_EQ(Translate(u"Close"), u"Fermer");
  // Working folder and ProgramFolder belong to the whole process and are put back by hand. Only
  // EXPECT checks stand between the change and this point, as a failing ASSERT would return early
  // and skip it.
  std::filesystem::current_path(cwd);
  ProgramFolder = saved;
}

// The language is the first two letters of the abbreviation in lower case, not those of the
// locale: ja_JP gives JPN and so "jp", zh_CN gives CHS and so "ch".
struct LocaleCase {
  const char *locale;
  const char *abbreviation;
  const char *lang;
};

class AutoSelect : public LangTest, public testing::WithParamInterface<LocaleCase> {};

TEST_P(AutoSelect, TakesTheFirstTwoLettersOfTheSystemsAbbreviation) {
  EXPECT_EQ(LangAbbreviation(GetParam().locale), GetParam().abbreviation);
  setenv("LC_ALL", GetParam().locale, 1);
  // The loading state around SetLang imitates a value read from a form; Loaded then makes the
  // automatic choice.
  lang->SetState(csLoading, true);
  lang->SetLang("xx"); // a streamed choice is replaced
  lang->SetState(csLoading, false);
  lang->Loaded();
  EXPECT_EQ(lang->Lang(), GetParam().lang);
  unsetenv("LC_ALL");
}

// C, POSIX and an empty locale all count as ENU. The abbreviation for "eo" has two letters only,
// which is still enough for the choice.
INSTANTIATE_TEST_SUITE_P(
    Locales, AutoSelect,
    testing::Values(LocaleCase{"de_DE.UTF-8", "DEU", "de"}, LocaleCase{"zh_CN", "CHS", "ch"},
                    LocaleCase{"ja_JP.UTF-8", "JPN", "jp"}, LocaleCase{"C", "ENU", "en"},
                    LocaleCase{"POSIX", "ENU", "en"}, LocaleCase{"", "ENU", "en"},
                    LocaleCase{"en_GB.UTF-8", "ENG", "en"}, LocaleCase{"pt_BR", "PTB", "pt"},
                    LocaleCase{"sv_SE@euro", "SVE", "sv"}, LocaleCase{"zh_TW.Big5", "CHT", "ch"},
                    LocaleCase{"ko_KR", "KOR", "ko"}, LocaleCase{"eo", "EO", "eo"}));

TEST_F(LangTest, AutoSelectOffKeepsTheStreamedLanguage) {
  // The system's language would give "de" here, so "fr" at the end can only be the streamed value.
  setenv("LC_ALL", "de_DE", 1);
  lang->SetAutoSelect(false);
  lang->SetState(csLoading, true);
  lang->SetLang("fr");
  lang->SetState(csLoading, false);
  lang->Loaded();
  EXPECT_EQ(lang->Lang(), "fr");
  unsetenv("LC_ALL");
}

} // namespace
