// Runs of text without a break opportunity, too long for Pango's own wrapping: broken where
// character wrapping breaks them, and cut after the lines the box can show.

#include "platform/gfx/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace plat::gfx;

const FontSpec kFont{"DejaVu Sans", 12};

double Width(const std::string &text) {
  TextFormat format;
  format.wrap = false;
  return measure_text(text, kFont, {}, format).width();
}

double LineHeight() {
  TextFormat format;
  format.wrap = false;
  return measure_text("Ag", kFont, {}, format).height();
}

// How many of Letter fit in Width, laid out on one line.
int Fitting(char letter, double width) {
  int n = 1;
  while (Width(std::string(static_cast<size_t>(n + 1), letter)) <= width)
    ++n;
  return n;
}

TEST(LongRuns, WrapWhereCharacterWrappingBreaksThem) {
  const std::string run(600, 'x');
  const RectF box{0, 0, 300, 0}; // no height: every line is laid out
  const int per_line = Fitting('x', 300);
  const int lines = (600 + per_line - 1) / per_line;
  const LaidOutText out = lay_out_text("Hello " + run, kFont, box, {});
  EXPECT_EQ(out.lines, 1 + lines); // the run begins on a line of its own
  EXPECT_LE(out.bounds.width(), 300);
  EXPECT_NEAR(out.bounds.height(), (1 + lines) * LineHeight(), 1);
  // What is laid out is the same characters, lines broken.
  std::string letters;
  for (char c : out.text)
    if (c != '\n')
      letters.push_back(c);
  EXPECT_EQ(letters, "Hello" + std::string(" ") + run);
}

TEST(LongRuns, AreCutAfterTheLinesTheBoxCanShow) {
  const std::string run(100'000, 'y');
  const RectF box{0, 0, 300, 100};
  const LaidOutText out = lay_out_text(run + " tail", kFont, box, {});
  const int shown = static_cast<int>(std::ceil(100 / LineHeight()));
  EXPECT_GE(out.lines, shown);
  EXPECT_LE(out.lines, shown + 3);
  EXPECT_LT(out.text.size(), 2'000u);
  EXPECT_EQ(out.text.substr(0, 10), run.substr(0, 10));
  // A long text is cut where its start alone is cut.
  const LaidOutText start = lay_out_text(run.substr(0, 20'000), kFont, box, {});
  EXPECT_EQ(out.text, start.text);
  EXPECT_EQ(out.bounds, start.bounds);
  // The lines that show are full.
  EXPECT_NEAR(measure_text(run, kFont, box, {}).width(),
              Width(std::string(static_cast<size_t>(Fitting('y', 300)), 'y')), 0.5);
}

TEST(LongRuns, ShortRunsAndUnwrappedTextAreLeftAsTheyAre) {
  const std::string word(200, 'z');
  EXPECT_EQ(lay_out_text(word, kFont, {0, 0, 300, 100}, {}).text, word);
  TextFormat one_line;
  one_line.wrap = false;
  const std::string run(2'000, 'z');
  const LaidOutText out = lay_out_text(run, kFont, {0, 0, 300, 100}, one_line);
  EXPECT_EQ(out.text, run);
  EXPECT_EQ(out.lines, 1);
}

TEST(LongRuns, BrokenUtf8IsShownAsReplacementCharacters) {
  std::string run(1'000, 'w');
  run[500] = '\xFF';
  const LaidOutText out = lay_out_text(run, kFont, {0, 0, 300, 0}, {});
  EXPECT_NE(out.text.find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_GT(out.lines, 1);
}

} // namespace
