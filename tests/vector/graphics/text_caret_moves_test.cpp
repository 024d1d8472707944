/*
 * Checks the index arithmetic of an edit field: moving by words, clamping ranges, keeping a
 * selection, scrolling, and turning an x position into a caret index. The functions take text,
 * numbers or a measuring callback, so no font or control is needed; WidthOf stands in for layout
 * with units 10 wide. Caret positions lie between characters and run from 0 to the length, while
 * the first visible unit counts from 1. Positions may come from scripts, so values far outside the
 * text, up to the limits of int, are part of the tables.
 */
#include "vector/graphics/text_caret_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

// One start position with the expected result of a move in each direction.
struct WordCase {
  const char *text;
  int from, left, right;
};

class TextWordMoves : public testing::TestWithParam<WordCase> {};

TEST_P(TextWordMoves, StopAtWordStarts) {
  const WordCase &c = GetParam();
  EXPECT_EQ(TextWordLeft(W(c.text), c.from), c.left);
  EXPECT_EQ(TextWordRight(W(c.text), c.from), c.right);
}

// In "abc def" from 7, the move left goes to 4, where "def" starts, and the move right stays at
// the end. The start 100 is clamped to 7 and must give the same pair.
INSTANTIATE_TEST_SUITE_P(
    Table, TextWordMoves,
    testing::Values(
        WordCase{"abc def", 7, 4, 7}, WordCase{"abc def", 0, 0, 4},
        WordCase{"abc def", 4, 0,
                 7}, // from a word's end the scan first needs a word, so it runs on to the next end
        WordCase{"abc def", 3, 0, 7}, WordCase{"abc  def", 5, 0, 8},
        WordCase{"one two three", 13, 8, 13}, WordCase{"a ", 0, 0, 2}, WordCase{"", 0, 0, 0},
        // positions a script stored outside the text are clamped
        WordCase{"abc def", 100, 4, 7}, WordCase{"abc def", -5, 0, 4}));

struct RangeCase {
  int start, length, text_length;
  TextRange out;
};

class TextRangeClamp : public testing::TestWithParam<RangeCase> {};

TEST_P(TextRangeClamp, StaysInsideTheText) {
  const RangeCase &c = GetParam();
  const TextRange r = ClampTextRange(c.start, c.length, c.text_length);
  EXPECT_EQ(r.Start, c.out.Start);
  EXPECT_EQ(r.Length, c.out.Length);
}

// Both ends are clamped, not the start and then the length: {-4, 2} ends at -2, so it is empty at
// 0 and not {0, 2}. A negative length reaches back from the start: {3, -10} covers 0 to 3. With
// INT_MAX twice, the sum must not wrap round.
INSTANTIATE_TEST_SUITE_P(Table, TextRangeClamp,
                         testing::Values(RangeCase{1, 2, 5, {1, 2}}, RangeCase{100, 0, 5, {5, 0}},
                                         RangeCase{100, 3, 5, {5, 0}}, RangeCase{3, -10, 5, {0, 3}},
                                         RangeCase{-4, 2, 5, {0, 0}}, RangeCase{2, 50, 5, {2, 3}},
                                         RangeCase{INT_MAX, INT_MAX, 5, {5, 0}},
                                         RangeCase{INT_MIN, INT_MIN, 5, {0, 0}}));

TEST(TextCaretMoves, ReplaceClampsItsRange) {
  EXPECT_EQ(ReplaceTextRange(W("hello"), {1, 3}, W("X")), W("hXo"));
  EXPECT_EQ(ReplaceTextRange(W("hello"), {100, 4}, W("!")), W("hello!"));
  // The range becomes 0 to 3, so "hel" is removed.
  EXPECT_EQ(ReplaceTextRange(W("hello"), {3, -10}, W("")), W("lo"));
}

TEST(TextCaretMoves, SelectionFollowsTheCaretWhenExtended) {
  TextCaretState s;
  s.CaretPosition = 5;
  s.SelCaretEnd = 5;
  // Two steps left with the selection extended: the caret goes 5, 4, 3 while the other end stays
  // at 5, which gives start 3 and length 2.
  for (int step = 0; step < 2; ++step) {
    const int old = s.CaretPosition;
    s.CaretPosition = old - 1;
    s.FollowCaret(old, s.CaretPosition, true);
  }
  EXPECT_EQ(s.SelStart(), 3);
  EXPECT_EQ(s.SelLength(), 2);
  s.FollowCaret(3, 2, false);
  EXPECT_EQ(s.SelLength(), 0);
  // Negating INT_MIN does not fit in an int, so the length stops at INT_MAX.
  s.SelDelta = INT_MIN; // as a script may store it
  EXPECT_EQ(s.SelLength(), INT_MAX);
}

// Every unit 10 wide; the view 35 wide.
float WidthOf(int first, int caret) { return caret < first ? 0.0f : 10.0f * (caret - first + 1); }

TEST(TextCaretMoves, ScrollKeepsTheCaretInView) {
  const int length = 2000;
  auto scroll = [&](int first, int caret) {
    return ScrollFirstVisible(first, caret, length,
                              [&](int from) { return WidthOf(from, caret) > 35.0f; });
  };
  EXPECT_EQ(scroll(1, 2), 1);
  // From 1998 the three units up to the caret are 30 wide and fit into 35; from 1997 they would be
  // 40.
  EXPECT_EQ(scroll(1, 2000), 1998); // big steps first, then single units
  // A caret left of the view becomes the first visible unit itself.
  EXPECT_EQ(scroll(1997, 1500), 1500);
  EXPECT_EQ(scroll(5, 0), 1);
  EXPECT_EQ(scroll(99999, 99999), 2000); // both clamped into the text
  int calls = 0;
  ScrollFirstVisible(1, length, length, [&](int from) {
    ++calls;
    return WidthOf(from, length) > 35.0f;
  });
  EXPECT_LT(calls, 80); // steps of 500, 100, 50 and 10, not one unit at a time
}

TEST(TextCaretMoves, ARunIsKnownTooWideFromItsBeginning) {
  int longest = 0;
  const auto wider = [&](int count, float width) {
    longest = 0;
    return TextRunWiderThan(1, count, width, [&](int first, int n) {
      longest = std::max(longest, n);
      return WidthOf(first, first + n - 1);
    });
  };
  // The first 64 units are already 640 wide, so measuring stops there.
  EXPECT_TRUE(wider(100000, 35.0f));
  EXPECT_EQ(longest, 64); // a huge run is never laid out whole
  EXPECT_FALSE(wider(3, 35.0f));
  // 64 units give 640, which is not enough; 256 give 2560, more than 2000, so the full 300 are not
  // measured.
  EXPECT_TRUE(wider(300, 2000.0f)); // 64, then 256, then the whole run
  EXPECT_EQ(longest, 256);
  // 300 units are exactly 3000 wide, and equal is not wider. A "no" needs the whole run measured.
  EXPECT_FALSE(wider(300, 3000.0f));
  EXPECT_EQ(longest, 300);
  EXPECT_FALSE(wider(0, 0.0f));
}

TEST(TextCaretMoves, IndexAtXRoundsAtTheMiddleOfAUnit) {
  auto at = [](float x, int first) {
    return CaretIndexAtX(x, first, 6, [first](int a) { return WidthOf(first, a); });
  };
  EXPECT_EQ(at(-3.0f, 1), 0);
  EXPECT_EQ(at(4.0f, 1), 0);
  EXPECT_EQ(at(6.0f, 1), 1);
  // The third unit spans 20 to 30 with its middle at 25, so 24 still belongs to the caret before
  // it.
  EXPECT_EQ(at(24.0f, 1), 2);
  EXPECT_EQ(at(500.0f, 1), 6);
  // x counts from the first visible unit: unit 3 spans 0 to 10 and unit 4 spans 10 to 20, so 14
  // lies before the middle of unit 4 and gives 3.
  EXPECT_EQ(at(14.0f, 3), 3); // from the first visible unit
  EXPECT_EQ(CaretIndexAtX(5.0f, 1, 0, [](int) { return 0.0f; }), 0);
}

} // namespace
