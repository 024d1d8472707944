/*
 * Drives the INI class through text, bytes and real files. Text or bytes are parsed into sections
 * and keys, read or changed through the typed methods, and then saved again as UTF-16 with a byte
 * order mark and CR LF line ends. Many tests load what was just saved, because the class has to
 * find its own output again unchanged. The last test goes through the disk, where loading happens
 * in the constructor and saving in UpdateFile.
 */
#include "util/wide_ini_file.h"

#include "tests/support/temp_dir.h"
#include "util/text_file.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TempDir;

std::string Utf16Le(std::u16string_view text) { return EncodeUtf16LeWithBom(text); }

TEST(WideIniFile, ReadsWithoutRegardToCaseAndTrims) {
  TWideIniFile ini;
  // The text mixes CR LF, LF and a lone CR, and each of them ends a line. If the lone CR did not,
  // "[ other ]" would become part of the value 99 and X would land in Root.
  ini.SetText(
      u"; comment\r\n[Root]\r\n  IconSize = 60 \r\nname=a=b\nIconSize=99\r[ other ]\nX=1\n");
  EXPECT_EQ(ini.ReadInteger(u"root", u"iconsize", 0), 60); // the first of two keys wins
  EXPECT_EQ(ini.ReadString(u"ROOT", u"Name", u""), u"a=b");
  EXPECT_EQ(ini.ReadString(u"Other", u"x", u""), u"1");
  EXPECT_EQ(ini.ReadString(u"Root", u"missing", u"dflt"), u"dflt");
  EXPECT_TRUE(ini.SectionExists(u"OTHER"));
  EXPECT_FALSE(ini.ValueExists(u"Root", u"comment"));
}

TEST(WideIniFile, ValueForms) {
  TWideIniFile ini;
  ini.SetText(u"[R]\nhex=$1F\nbad=12x\nyes=7\nno=0\nf=0.25\nnan=NAN\n");
  // A "$" marks a hexadecimal number: 1 * 16 + 15 = 31.
  EXPECT_EQ(ini.ReadInteger(u"R", u"hex", 0), 31);
  // A number must fill the whole value; "12x" gives the default and not 12.
  EXPECT_EQ(ini.ReadInteger(u"R", u"bad", -1), -1);
  // A flag is read as a number, with 7 as true and 0 as false, so "12x" below falls back to the
  // default.
  EXPECT_TRUE(ini.ReadBool(u"R", u"yes", false));
  EXPECT_FALSE(ini.ReadBool(u"R", u"no", true));
  EXPECT_TRUE(ini.ReadBool(u"R", u"bad", true));
  EXPECT_DOUBLE_EQ(ini.ReadFloat(u"R", u"f", 0), 0.25);
  EXPECT_DOUBLE_EQ(ini.ReadFloat(u"R", u"nan", 1.5), 1.5);
}

TEST(WideIniFile, WritesUtf16WithCrLfAndKeepsStrayLines) {
  TWideIniFile ini;
  ini.SetText(u"[Root]\n; keep me\nA=1\n[Root]\nB=2\n");
  // CR and LF each turn into one space, hence the two spaces in the expected "x  y=z". The key is
  // matched without regard to case and keeps the spelling it has in the text, "A".
  ini.WriteString(u"root", u"a", u"x\r\ny=z"); // a value never adds a line
  ini.WriteString(u"New", u"K", u"\u4E2D");
  ini.DeleteKey(u"Root", u"B");
  // The two [Root] headers come out as one, and an empty line closes each section.
  EXPECT_EQ(ini.SaveToBytes(),
            Utf16Le(u"[Root]\r\n; keep me\r\nA=x  y=z\r\n\r\n[New]\r\nK=\u4E2D\r\n\r\n"));
}

// Names are trimmed when written as they are when read, so what is written is found again
// after a save and reload, and no written line begins with a blank.
struct NameCase {
  const char16_t *section, *key;
};
class WideIniNames : public testing::TestWithParam<NameCase> {};
TEST_P(WideIniNames, WrittenWithBlanksAreFoundAfterAReload) {
  TWideIniFile ini;
  ini.WriteString(GetParam().section, GetParam().key, u"v");
  // This has to join the section written above, however that name was padded; otherwise
  // ReadSections below would list two.
  ini.WriteString(u"Root", u"other", u"w");
  EXPECT_EQ(ini.ReadString(GetParam().section, GetParam().key, u""), u"v");
  TWideIniFile reloaded;
  reloaded.LoadFromBytes(ini.SaveToBytes());
  EXPECT_EQ(reloaded.ReadString(GetParam().section, GetParam().key, u""), u"v");
  EXPECT_EQ(reloaded.ReadString(u"root", u"k", u""), u"v");
  EXPECT_EQ(reloaded.ReadSections(), std::vector<std::u16string>{u"Root"});
  EXPECT_EQ(reloaded.ReadSection(u"Root"), (std::vector<std::u16string>{u"k", u"other"}));
  EXPECT_EQ(reloaded.GetText(), ini.GetText());
  const std::u16string text = ini.GetText();
  // Visits the start of each line. The text must end in CR LF, so that the last step lands on
  // text.size(); from npos the addition would wrap around to 1.
  for (size_t at = 0; at < text.size(); at = text.find(u"\r\n", at) + 2) {
    EXPECT_NE(text[at], u' ') << "a line begins with a blank";
    EXPECT_NE(text[at], u'\t') << "a line begins with a blank";
  }
}
// Once trimmed, each case names the section "Root" and the key "k". The last one shows that line
// breaks at the ends of a name go the same way as blanks.
INSTANTIATE_TEST_SUITE_P(Blanks, WideIniNames,
                         testing::Values(NameCase{u"Root", u" k "}, NameCase{u" Root ", u"k"},
                                         NameCase{u"\tRoot", u"k\t"},
                                         NameCase{u" Root\r\n", u"\n k"}));

// A section line is "[" up to the first "]"; what follows is ignored, and an unclosed one still
// names its section.
TEST(WideIniFile, SectionLinesEndAtTheFirstBracket) {
  TWideIniFile ini;
  ini.SetText(u"[A]\nx=1\n[B] ; note\ny=2\n[C\nz=3\n[ D ]]\nw=4\n[]\nv=5\n");
  // "[ D ]]" gives "D", trimmed and without the second bracket, and "[]" is a section of its own
  // with an empty name.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::u16string>{u"A", u"B", u"C", u"D", u""}));
  EXPECT_EQ(ini.ReadString(u"B", u"y", u""), u"2");
  EXPECT_EQ(ini.ReadString(u"C", u"z", u""), u"3");
  EXPECT_EQ(ini.ReadString(u"D", u"w", u""), u"4");
  EXPECT_EQ(ini.ReadString(u"", u"v", u""), u"5");
  EXPECT_FALSE(ini.ValueExists(u"A", u"y"));
}

TEST(WideIniFile, DecodesEveryByteOrderMarkAlsoWhenRepeated) {
  const std::u16string text = u"[S]\r\nK=\u00E9\u4E2D\r\n";
  std::string be = "\xFE\xFF";
  // Big-endian order puts the high byte of each unit first.
  for (char16_t c : text) {
    be.push_back(static_cast<char>(c >> 8));
    be.push_back(static_cast<char>(c & 0xFF));
  }
  // Utf16Le() and be already start with a mark, so the prefixed entries carry two. Plain UTF-8
  // without a mark is in the list as well.
  for (const std::string &bytes : {Utf16Le(text), be, "\xEF\xBB\xBF" + WideToUtf8(text),
                                   WideToUtf8(text), "\xFF\xFE" + Utf16Le(text), "\xFE\xFF" + be,
                                   "\xEF\xBB\xBF\xEF\xBB\xBF" + WideToUtf8(text)}) {
    TWideIniFile ini;
    ini.LoadFromBytes(bytes);
    EXPECT_EQ(ini.ReadString(u"s", u"k", u""), u"\u00E9\u4E2D");
    EXPECT_FALSE(ini.lossyLoad());
  }
}

// Marks before the first line are skipped however the text came (a mark left as a character
// after blanks, say), so that no save begins with one that a reload would drop.
TEST(WideIniFile, MarksBeforeTheFirstLineAreSkipped) {
  using namespace std::string_view_literals;
  // The sv suffix takes the length from the literal. Built from a plain pointer, the second text
  // would end at its first NUL and be empty.
  for (const std::u16string_view text : {u"\uFEFF[S]\r\nK=v\r\n"sv, u"\0\0\uFEFF\uFEFF[S]\nK=v\n"sv,
                                         u"\r\n \uFEFF; note\r\n[S]\r\nK=v\r\n"sv}) {
    TWideIniFile ini;
    ini.SetText(text);
    EXPECT_EQ(ini.ReadString(u"S", u"K", u""), u"v");
    const std::string saved = ini.SaveToBytes();
    TWideIniFile again;
    again.LoadFromBytes(saved);
    EXPECT_EQ(again.SaveToBytes(), saved);
    EXPECT_EQ(again.ReadString(u"S", u"K", u""), u"v");
  }
}

TEST(WideIniFile, DamagedFilesLoadWhatTheyCan) {
  TWideIniFile truncated;
  // The 21 bytes are the mark, nine whole UTF-16 units and one odd byte. The odd byte makes the
  // load lossy, while "A=1" is already complete.
  truncated.LoadFromBytes(Utf16Le(u"[S]\r\nA=1\r\nB=2").substr(0, 21)); // cut inside "B=2"
  EXPECT_EQ(truncated.ReadString(u"S", u"A", u""), u"1");
  EXPECT_TRUE(truncated.lossyLoad());
  TWideIniFile odd;
  // The explicit length keeps what follows the first NUL. 0xFF never occurs in UTF-8, and 0xC3
  // needs a continuation byte, which "(" is not; B on the next line is still read.
  odd.LoadFromBytes(std::string("[S]\nA=\xFF\xC3(\nB=2\n\0\0[", 18));
  EXPECT_EQ(odd.ReadString(u"S", u"B", u""), u"2");
  EXPECT_TRUE(odd.lossyLoad());
  TWideIniFile empty;
  empty.LoadFromBytes("\xFF\xFE");
  EXPECT_TRUE(empty.ReadSections().empty());
  EXPECT_EQ(empty.SaveToBytes(), "\xFF\xFE");
}

TEST(WideIniFile, UpdateFileReplacesTheFileAtomically) {
  TempDir dir;
  const auto path = dir / "Settings.ini";
  testing_support::WriteFile(path, Utf16Le(u"[Root]\r\nA=1\r\n"));
  TWideIniFile ini(Utf8ToWide(path.string()));
  EXPECT_EQ(ini.loadResult(), TWideIniFile::LoadResult::Loaded);
  ini.WriteInteger(u"Root", u"A", 2);
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(testing_support::ReadFile(path), Utf16Le(u"[Root]\r\nA=2\r\n\r\n"));
  for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename(), "Settings.ini"); // no temporary file left behind
  TWideIniFile missing(Utf8ToWide((dir / "none.ini").string()));
  EXPECT_EQ(missing.loadResult(), TWideIniFile::LoadResult::Missing);
  // A folder that does not exist makes the save return false, not throw.
  TWideIniFile unwritable(Utf8ToWide((dir / "no/such/folder.ini").string()));
  EXPECT_FALSE(unwritable.UpdateFile());
}

} // namespace
