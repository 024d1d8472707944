// The memo's line model without a window: every character 10 wide ("W" 20), so a wrap width of
// 45 holds four narrow characters.

#include "vector/controls/kp_memo_lines.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

namespace {

// Measures a text by adding up its characters, so expected widths can be worked out by hand: "abW"
// is 10 + 10 + 20 = 40.
float TenPerChar(WideStringView text) {
  float width = 0;
  for (WideChar c : text)
    width += c == u'W' ? 20.0f : 10.0f;
  return width;
}

// The measuring function and the wrap settings go in before the text, so the text is broken with
// them from the start.
TkpMemoLineModel Model(const char *text, bool wrap = true, float width = 45) {
  TkpMemoLineModel model;
  model.SetWidthFunction(TenPerChar);
  model.SetWordWrap(wrap);
  model.SetWrapWidth(width);
  model.SetText(W(text));
  return model;
}

// GetLine leaves the line break out, so the lists compared below hold just the visible text.
std::vector<std::string> Lines(const TkpMemoLineModel &model) {
  std::vector<std::string> lines;
  for (int i = 0; i < model.GetLineCount(); ++i)
    lines.push_back(WideToUtf8(model.GetLine(i)));
  return lines;
}

using Strings = std::vector<std::string>;

TEST(MemoLineModel, EmptyTextHasNoLines) {
  const TkpMemoLineModel model = Model("");
  EXPECT_EQ(model.GetLineCount(), 0);
  EXPECT_EQ(model.GetLine(0), WideString());
  // With no lines, any position means index 0 and any index means the first position.
  EXPECT_EQ(model.PosToTextPos({3, 4}), 0);
  EXPECT_EQ(model.TextPosToPos(7), TCaretPosition{});
  // Start from values the call must overwrite, so an untouched variable shows.
  int start = -1, length = -1;
  model.GetLineRange(0, start, length);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(model.MovePosition({0, 0}, 20), TCaretPosition{});
  EXPECT_EQ(model.WidestLine(), -1);
}

struct BreakCase {
  const char *text;
  bool wrap;
  Strings lines;
};
class MemoLineBreaks : public testing::TestWithParam<BreakCase> {};
TEST_P(MemoLineBreaks, GiveTheDisplayedLines) {
  EXPECT_EQ(Lines(Model(GetParam().text, GetParam().wrap)), GetParam().lines);
}
// At width 45, "abcd" takes 40 and e would make 50, so e starts a line. In that line i would
// overflow too, but i and j are the last two characters and stay, giving "efghij". "\n\r\r\n"
// holds three breaks, LF, CR and CR LF, and so four empty lines; "\n\r" is two breaks, not a pair.
INSTANTIATE_TEST_SUITE_P(
    Table, MemoLineBreaks,
    testing::Values(
        // Inside words, at the character that overflows; the last two never start a line.
        BreakCase{"abcdefghij", true, {"abcd", "efghij"}},
        BreakCase{"abcdefghijklm", true, {"abcd", "efgh", "ijklm"}},
        BreakCase{"abcdefghij", false, {"abcdefghij"}},
        BreakCase{"abWdefgh", true, {"abW", "defgh"}},
        // Every kind of break ends a paragraph; a break at the end leaves an empty last line.
        BreakCase{"ab\r\ncd\ref\ngh", true, {"ab", "cd", "ef", "gh"}},
        BreakCase{"ab\r\n", true, {"ab", ""}}, BreakCase{"\n\r\r\n", true, {"", "", "", ""}},
        BreakCase{"\n\r", true, {"", "", ""}}));

TEST(MemoLineModel, LoneLfWrapsLikeCrLf) {
  const TkpMemoLineModel lf = Model("abcdefghij\nklmnopqrstu\nv");
  const TkpMemoLineModel crlf = Model("abcdefghij\r\nklmnopqrstu\r\nv");
  EXPECT_EQ(Lines(lf), Lines(crlf));
  // The rule about the last two characters holds for each paragraph: s is the third from the end
  // of its paragraph, so it may start a line.
  EXPECT_EQ(Lines(lf), (Strings{"abcd", "efghij", "klmn", "opqr", "stu", "v"}));
}

TEST(MemoLineModel, AWideFirstCharacterDoesNotMakeAnEmptyLine) {
  // Each W is 20 wide and does not fit into 15 even alone. A line keeps at least one character, so
  // the second W starts a new line, and the last two are not allowed to.
  const TkpMemoLineModel model = Model("WWWW", true, 15);
  EXPECT_EQ(Lines(model), (Strings{"W", "WWW"}));
}

TEST(MemoLineModel, PositionsAndIndexesConvertBothWays) {
  const TkpMemoLineModel model = Model("abcdefgh\r\nxy");
  // Lines: "abcd" (1), "efgh\r\n" (5), "xy" (11).
  EXPECT_EQ(model.LineStarts(), (TLinesBegs{1, 5, 11}));
  for (int index = 0; index <= model.Length(); ++index)
    EXPECT_EQ(model.PosToTextPos(model.TextPosToPos(index)), index) << index;
  // Index 4 is both the end of "abcd" and the start of "efgh". The later line wins.
  EXPECT_EQ(model.TextPosToPos(4), (TCaretPosition{1, 0}));
  EXPECT_EQ(model.TextPosToPos(-5), (TCaretPosition{0, 0}));
  EXPECT_EQ(model.TextPosToPos(1000), (TCaretPosition{2, 2}));
  EXPECT_EQ(model.PosToTextPos({1, 100}), 10); // the stretch's length, its break included
  EXPECT_EQ(model.PosToTextPos({99, 1}), 11);
  EXPECT_EQ(model.PosToTextPos({-3, -3}), 0);
  int start = -1, length = -1;
  model.GetLineRange(3, start, length);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(model.GetLineWithBreak(1), W("efgh\r\n"));
  // The line break adds nothing to the width: four characters make 40.
  EXPECT_FLOAT_EQ(model.LineWidth(1), 40);
  EXPECT_FLOAT_EQ(model.LineWidth(-1), 0);
}

struct MoveCase {
  const char *text;
  TCaretPosition from;
  int count;
  int to_index;
};
class MemoMovePosition : public testing::TestWithParam<MoveCase> {};
TEST_P(MemoMovePosition, LandsOnTheTextIndex) {
  // Without wrapping a line is a whole paragraph, so the starting positions can be read straight
  // off the text.
  const TkpMemoLineModel model = Model(GetParam().text, false);
  EXPECT_EQ(model.PosToTextPos(model.MovePosition(GetParam().from, GetParam().count)),
            GetParam().to_index);
}
// Inside a CR LF pair there is no place to stop. From index 2, one step gives 3, between the two
// characters, and comes out at 4; two steps also give 4, and three give 5. Back from 4, the 3
// comes out at 2. The lowest int is written as a difference because 2147483648 does not fit an
// int, and adding the highest one to a position must not overflow.
INSTANTIATE_TEST_SUITE_P(Table, MemoMovePosition,
                         testing::Values(
                             // 20 on from a place that is not the caret.
                             MoveCase{"0123456789012345678901234567890", {0, 3}, 20, 23},
                             MoveCase{"0123456789\r\n0123456789012", {0, 2}, 20, 22},
                             // A CR LF pair is one step back; forwards its LF is a step of its own.
                             MoveCase{"ab\r\ncd", {1, 0}, -1, 2},
                             MoveCase{"ab\r\ncd", {0, 2}, 1, 4}, MoveCase{"ab\r\ncd", {0, 2}, 2, 4},
                             MoveCase{"ab\r\ncd", {0, 2}, 3, 5},
                             // A lone LF is one character both ways.
                             MoveCase{"ab\ncd", {1, 0}, -1, 2}, MoveCase{"ab\ncd", {0, 1}, 1, 2},
                             MoveCase{"ab\ncd", {0, 2}, 1, 3},
                             // Clamped at both ends, whatever the count.
                             MoveCase{"abc", {0, 1}, -2147483647 - 1, 0},
                             MoveCase{"abc", {0, 1}, 2147483647, 3},
                             MoveCase{"abc", {0, 1}, 13, 3}));

struct WordCase {
  const char *text;
  TCaretPosition from;
  TCaretPosition next, start;
};
class MemoWordMoves : public testing::TestWithParam<WordCase> {};
TEST_P(MemoWordMoves, StopAtSpaces) {
  const TkpMemoLineModel model = Model(GetParam().text, false);
  EXPECT_EQ(model.NextWordPosition(GetParam().from), GetParam().next);
  EXPECT_EQ(model.WordStartPosition(GetParam().from), GetParam().start);
}
// In "foo  bar" the next word from 1 is past both spaces, at 5. From 5 itself the start is that of
// the word before, 0. At a line's edge a move crosses the break and goes no further: from {0, 2}
// to {1, 0}, and back from {1, 0} to {0, 2}. A comma does not end a word, so "a,b" is passed as
// one.
INSTANTIATE_TEST_SUITE_P(Table, MemoWordMoves,
                         testing::Values(WordCase{"foo  bar", {0, 1}, {0, 5}, {0, 0}},
                                         WordCase{"foo  bar", {0, 6}, {0, 8}, {0, 5}},
                                         WordCase{"foo  bar", {0, 5}, {0, 8}, {0, 0}},
                                         WordCase{"ab\r\ncd", {0, 2}, {1, 0}, {0, 0}},
                                         WordCase{"ab\r\ncd", {1, 0}, {1, 2}, {0, 2}},
                                         WordCase{"ab\r\ncd", {1, 2}, {1, 2}, {1, 0}},
                                         WordCase{"a,b c", {0, 0}, {0, 4}, {0, 0}}));

// After every edit the starts equal those of breaking the whole text again.
TEST(MemoLineModel, LocalRepairMatchesAFullBreak) {
  // NULs and halves of surrogate pairs are characters like any other.
  const char16_t alphabet[] = u"abcW \r\n\r\n\0\xD83D\xDE00";
  // One less, to leave out the NUL that closes the literal; the NUL written inside it stays among
  // the letters.
  const int letters = static_cast<int>(std::size(alphabet)) - 1;
  std::mt19937 random(47);
  for (bool wrap : {true, false}) {
    TkpMemoLineModel model = Model("abcdefgh ijkl\r\nmnop\rqr\nstuvwxyz", wrap);
    for (int round = 0; round < 3000; ++round) {
      // Runs from -1 to the text's length, so edits just before the start and right at the end
      // come up too.
      const int at = static_cast<int>(random() % (model.Length() + 2)) - 1;
      if (random() % 2 || model.Length() == 0) {
        WideString fragment;
        // Adds one to five characters, enough to bring a CR and an LF together or to split a pair.
        for (int k = static_cast<int>(random() % 5); k >= 0; --k)
          fragment += alphabet[random() % letters];
        model.Insert(at, fragment);
      } else {
        // The count runs from -1 to 4, so deleting nothing, a negative number and more than is
        // left are tried as well.
        model.Delete(at, static_cast<int>(random() % 6) - 1);
      }
      // Set up with the same width and wrapping but broken in one go, so any difference comes from
      // repairing the lines after an edit.
      TkpMemoLineModel fresh = Model("", wrap);
      fresh.SetText(model.Text());
      ASSERT_EQ(model.LineStarts(), fresh.LineStarts()) << "round " << round;
      if (!wrap) { // wrapped, the widest line only matters for its paragraph
        ASSERT_EQ(model.WidestLine(), fresh.FindWidestLine()) << "round " << round;
      }
    }
  }
}

TEST(MemoLineModel, CrAndLfJoinAcrossAnEdit) {
  TkpMemoLineModel model = Model("ab\rXcd", false);
  EXPECT_EQ(model.GetLineCount(), 2);
  model.Delete(3, 1); // "ab\rcd"
  // The LF lands right behind the CR and the two become one break. There are still two lines, but
  // the second now starts at 5, not at 4.
  model.Insert(3, u"\n");
  EXPECT_EQ(model.Text(), W("ab\r\ncd"));
  EXPECT_EQ(model.LineStarts(), (TLinesBegs{1, 5}));
  // Removing the CR leaves the LF as a break of its own, so the start moves back by one and the
  // line count stays the same.
  model.Delete(2, 1); // the CR alone: "ab\ncd"
  EXPECT_EQ(model.LineStarts(), (TLinesBegs{1, 4}));
}

} // namespace
