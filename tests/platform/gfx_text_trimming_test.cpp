/*
 * Checks how text is shortened to fit a box: where a trimming mode cuts, when an ellipsis is
 * added, and which edge the result sits against. Many boxes are sized by measuring a sample string
 * in the same font, so the expectations do not depend on fixed pixel widths. lay_out_text is
 * checked for the text it kept, its line count and its bounds, measure_text for bounds alone. A
 * table covers single lines; the tests after it cover wrapping, line breaks, empty boxes,
 * alignment and right-to-left text.
 */
#include "platform/gfx/text_layout.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::gfx;

const FontSpec kFont{"DejaVu Sans", 16};
// The three UTF-8 bytes of U+2026. The size is 3 though it is one character, and the suffix and
// newline checks below count in bytes.
const std::string kEllipsis = "\xE2\x80\xA6";

// The empty box limits nothing and wrapping is off, so this is the natural width of the text.
double Width(const std::string &text) {
  TextFormat format;
  format.wrap = false;
  return measure_text(text, kFont, {}, format).width();
}

// Twice this height plus 1 makes a box that holds two lines but not a third.
double LineHeight() {
  TextFormat format;
  format.wrap = false;
  return measure_text("Ag", kFont, {}, format).height();
}

struct TrimCase {
  const char *name;
  std::string text;
  std::string room_for; // the box is just wide enough for this text
  TextTrimming trimming;
  std::string expected;
  bool fits = true; // the result lies inside the box
};

class OneLineTrimming : public testing::TestWithParam<TrimCase> {};

TEST_P(OneLineTrimming, CutsWhereTheModeSays) {
  const TrimCase &c = GetParam();
  TextFormat format;
  format.wrap = false;
  format.trimming = c.trimming;
  // The half pixel of slack keeps rounding from cutting the very text the box is sized for. The
  // box starts at 10 instead of 0, so bounds that ignore its left edge fail the check below.
  const RectF box{10, 10, 10 + Width(c.room_for) + 0.5, 100};
  const LaidOutText out = lay_out_text(c.text, kFont, box, format);
  EXPECT_EQ(out.text, c.expected);
  EXPECT_EQ(out.lines, 1);
  EXPECT_GE(out.bounds.left, box.left);
  // An equality, so a case with fits false must really overflow: None runs past the edge, and
  // NothingFits gets a box half a pixel wide but still yields the ellipsis.
  EXPECT_EQ(out.bounds.right <= box.right, c.fits);
}

// With room for "Hello wor", Character keeps all nine characters, while Word goes back to the end
// of the last whole word and drops the blank after it, giving "Hello". The ellipsis modes count
// the ellipsis against the width too.
INSTANTIATE_TEST_SUITE_P(
    Modes, OneLineTrimming,
    testing::Values(
        TrimCase{"None", "Hello world", "Hello wor", TextTrimming::None, "Hello world", false},
        TrimCase{"Character", "Hello world", "Hello wor", TextTrimming::Character, "Hello wor"},
        TrimCase{"Word", "Hello world", "Hello wor", TextTrimming::Word, "Hello"},
        TrimCase{"EllipsisCharacter", "Hello world", "Hello w" + kEllipsis,
                 TextTrimming::EllipsisCharacter, "Hello w" + kEllipsis},
        TrimCase{"EllipsisWord", "Hello world", "Hello w" + kEllipsis, TextTrimming::EllipsisWord,
                 "Hello" + kEllipsis},
        TrimCase{"EllipsisPath", "/home/user/documents/file.txt",
                 "/home/us" + kEllipsis + "/file.txt", TextTrimming::EllipsisPath,
                 "/home/us" + kEllipsis + "/file.txt"},
        TrimCase{"BackslashPath", "C:\\Programs\\Tool\\run.exe",
                 "C:\\Pro" + kEllipsis + "\\run.exe", TextTrimming::EllipsisPath,
                 "C:\\Pro" + kEllipsis + "\\run.exe"},
        // The last segment alone is too long: its end is kept.
        TrimCase{"PathTail", "/a/verylongfilename.txt", kEllipsis + "filename.txt",
                 TextTrimming::EllipsisPath, kEllipsis + "filename.txt"},
        // Without a separator the middle goes.
        TrimCase{"PathMiddle", "abcdefghijkl", "abc" + kEllipsis + "jkl",
                 TextTrimming::EllipsisPath, "abc" + kEllipsis + "jkl"},
        // A first word wider than the box is cut by characters.
        TrimCase{"LongWord", "Extraordinary", "Extra", TextTrimming::Word, "Extra"},
        TrimCase{"FitsAlready", "Short", "Short", TextTrimming::EllipsisCharacter, "Short"},
        TrimCase{"NothingFits", "Wide", "", TextTrimming::EllipsisCharacter, kEllipsis, false}),
    [](const testing::TestParamInfo<TrimCase> &case_info) {
      return std::string(case_info.param.name);
    });

TEST(TextTrimming, WrappedTextKeepsTheLinesThatFitAndTrimsTheLast) {
  const std::string text = "one two three four five six seven eight";
  const double width = Width("one two three") + 1, height = 2 * LineHeight() + 1;
  TextFormat format;
  format.trimming = TextTrimming::EllipsisWord;
  const RectF box{0, 0, width, height};
  const LaidOutText out = lay_out_text(text, kFont, box, format);
  EXPECT_EQ(out.lines, 2);
  EXPECT_EQ(out.text.substr(out.text.size() - kEllipsis.size()), kEllipsis);
  EXPECT_LE(out.bounds.bottom, height);
  EXPECT_LE(out.bounds.right, width);

  format.trimming = TextTrimming::Character; // the last line is filled up to the edge
  const LaidOutText chars = lay_out_text(text, kFont, box, format);
  EXPECT_EQ(chars.lines, 2);
  EXPECT_GT(chars.text.size(), std::string("one two three four five").size());
  EXPECT_EQ(text.rfind(chars.text, 0), 0u); // a prefix of the text

  format.trimming = TextTrimming::None; // every line is laid out, below the box too
  EXPECT_GT(lay_out_text(text, kFont, box, format).lines, 2);
}

// "three" wraps to the second line, the last the box has room for, and ends the text there.
// Nothing is left out, so no mark is due.
TEST(TextTrimming, TextEndingInTheLastLineGetsNoEllipsis) {
  TextFormat format;
  format.trimming = TextTrimming::EllipsisCharacter;
  const LaidOutText out = lay_out_text("one two three", kFont,
                                       {0, 0, Width("one two") + 1, 2 * LineHeight() + 1}, format);
  EXPECT_EQ(out.text, "one two three");
  EXPECT_EQ(out.lines, 2);
}

TEST(TextTrimming, EveryLineOfUnwrappedTextIsTrimmedAndCutLinesAreMarked) {
  TextFormat format;
  format.wrap = false;
  format.trimming = TextTrimming::EllipsisCharacter;
  const double width = Width("abcdef") + 0.5;
  const LaidOutText out = lay_out_text("abcdefghij\nab\nabcdefghij", kFont,
                                       {0, 0, width, 2 * LineHeight() + 1}, format);
  EXPECT_EQ(out.lines, 2);
  // The first ellipsis ends the first line, so the newline comes exactly 3 bytes after its start.
  // The line "ab" fits but is marked as well, since the third line was dropped.
  EXPECT_EQ(out.text.find('\n'), out.text.find(kEllipsis) + kEllipsis.size());
  EXPECT_NE(out.text.find("ab" + kEllipsis, out.text.find('\n')), std::string::npos); // more below
  EXPECT_LE(out.bounds.right, width);
}

TEST(TextTrimming, ABoxWithoutWidthOrHeightLimitsNothing) {
  TextFormat format;
  format.wrap = false;
  format.trimming = TextTrimming::EllipsisCharacter;
  EXPECT_EQ(lay_out_text("a long caption", kFont, {5, 5, 5, 5}, format).text, "a long caption");
  EXPECT_EQ(lay_out_text("", kFont, {0, 0, 10, 10}, format).lines, 0);
}

TEST(TextTrimming, AlignmentAppliesToTheTrimmedText) {
  TextFormat format;
  format.wrap = false;
  format.trimming = TextTrimming::EllipsisCharacter;
  format.align = TextAlign::Far;
  // The 3 pixels of slack tell the alignments apart: set to the far edge, the trimmed text leaves
  // a gap of about 3 on the left, while near alignment would leave it on the right.
  const RectF box{0, 0, Width("Hello w" + kEllipsis) + 3, 40};
  const RectF r = measure_text("Hello world", kFont, box, format);
  EXPECT_NEAR(r.right, box.right, 0.01);
  EXPECT_GT(r.left, 1);
}

TEST(TextMeasure, BlanksEndingInnerLinesDoNotCount) {
  TextFormat format;
  format.wrap = false;
  EXPECT_NEAR(measure_text("ab    \ncd", kFont, {}, format).width(),
              std::max(Width("ab"), Width("cd")), 0.01);
}

TEST(TextDirection, RightToLeftNearIsTheRightEdge) {
  TextFormat format;
  format.right_to_left = true;
  const RectF box{0, 0, 300, 40};
  const RectF near = measure_text("Hello", kFont, box, format);
  EXPECT_NEAR(near.right, 300, 0.01);
  EXPECT_NEAR(near.width(), Width("Hello"), 0.5);
  format.align = TextAlign::Far;
  EXPECT_NEAR(measure_text("Hello", kFont, box, format).left, 0, 0.01);
  format.wrap = false; // the same when the block is placed against the box
  format.align = TextAlign::Near;
  EXPECT_NEAR(measure_text("Hello", kFont, box, format).right, 300, 0.01);
  // Trimming keeps the start of the text; the ellipsis ends it on the left.
  format.trimming = TextTrimming::EllipsisCharacter;
  const LaidOutText out =
      lay_out_text("Hello world", kFont, {0, 0, Width("Hello") + 20, 40}, format);
  // The text is kept in reading order, so "Hello" is still its start although the ellipsis is
  // drawn to its left.
  EXPECT_EQ(out.text.rfind("Hello", 0), 0u);
  EXPECT_NE(out.text.find(kEllipsis), std::string::npos);
}

// Candidates are measured in the direction the text is set in: forced right to left, neutral
// characters such as "-" are ordered, and spaced, differently.
TEST(TextDirection, RightToLeftTrimmedTextFitsItsBox) {
  TextFormat format;
  format.wrap = false;
  format.right_to_left = true;
  format.trimming = TextTrimming::EllipsisCharacter;
  // Eighty widths, 40 to 119, move the edge through the text one pixel at a time, so many cut
  // points are tried.
  for (double width = 40; width < 120; ++width)
    EXPECT_LE(lay_out_text("ee four-hpfr-metrics", {"DejaVu Sans", 12}, {0, 0, width, 40}, format)
                  .bounds.width(),
              width + 0.01)
        << width;
}

} // namespace
