/*
 * Checks font family resolution, run-time font loading, and text measuring and drawing against
 * real fonts, so DejaVu and WenQuanYi Micro Hei must be installed. Family names go through
 * resolve_font_family, which ends at DejaVu Sans when nothing matches. Measurements are mostly
 * compared with each other or with loose limits, since exact glyph widths depend on the installed
 * font version. The last test draws into a pixel buffer and looks at the pixels themselves.
 */
#include "platform/gfx/font.h"
#include "platform/gfx/simple_paint.h"
#include "platform/gfx/text_layout.h"
#include "tests/support/renamed_font.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace plat::gfx;

// Only the tests that open font files by path use this folder; the others reach fonts by family
// name.
const char *kFonts = "/usr/share/fonts/truetype";

TEST(FontResolve, MappedFamiliesAndFallback) {
  EXPECT_EQ(resolve_font_family("Tahoma"), "DejaVu Sans");
  EXPECT_EQ(resolve_font_family("Microsoft YaHei"), "WenQuanYi Micro Hei");
  EXPECT_EQ(resolve_font_family("Courier New"), "DejaVu Sans Mono");
  EXPECT_EQ(resolve_font_family("No Such Family"), "DejaVu Sans");
  EXPECT_EQ(resolve_font_family(""), "DejaVu Sans");
}

TEST(FontResolve, StylesOfferedByTheResolvedFamily) {
  EXPECT_TRUE(font_style_available("DejaVu Sans", kFontRegular));
  // The question is answered for the family that Tahoma resolves to, DejaVu Sans, which has a bold
  // italic face.
  EXPECT_TRUE(font_style_available("Tahoma", kFontBold | kFontItalic));
  EXPECT_TRUE(font_style_available("DejaVu Sans", kFontUnderline)); // a drawn line, no face
  // The family has a single regular face.
  EXPECT_TRUE(font_style_available("Microsoft YaHei", kFontRegular));
  EXPECT_FALSE(font_style_available("Microsoft YaHei", kFontBold));
}

TEST(FontFiles, FamiliesInAFile) {
  const std::string dir = kFonts;
  EXPECT_EQ(font_file_families(dir + "/dejavu/DejaVuSans.ttf"),
            std::vector<std::string>{"DejaVu Sans"});
  const auto wqy = font_file_families(dir + "/wqy/wqy-microhei.ttc");
  EXPECT_EQ(wqy.size(), 2u); // the proportional and the monospaced face
  testing_support::TempDir temp;
  testing_support::WriteFile(temp / "not-a-font.ttf", "plain text");
  // A file that is no font and a file that does not exist give the same answer, an empty list.
  EXPECT_TRUE(font_file_families((temp / "not-a-font.ttf").string()).empty());
  EXPECT_TRUE(font_file_families((temp / "missing.ttf").string()).empty());
}

// Wrapping is off and the box is empty, so the result is the natural width of one line at size 20.
double TextWidth(const std::string &text, const std::string &family) {
  TextFormat format;
  format.wrap = false;
  return measure_text(text, {family, 20}, {0, 0, 0, 0}, format).width();
}

// The order matters: the family has to be unknown first, then known after the file is added. The
// font is a renamed copy of DejaVu Sans Mono, so its new name cannot match an installed family by
// chance.
TEST(FontFiles, PrivateFontsJoinTheProcessAtRunTime) {
  testing_support::TempDir temp;
  const std::string path = (temp / "private.ttf").string();
  testing_support::WriteFile(
      path,
      testing_support::RenamedFont("DejaVuSansMono.ttf", "DejaVu Sans Mono", "Tamsel Test Mono"));
  // Listing the families of a file must not register it: the next check still gets the fallback.
  EXPECT_EQ(font_file_families(path), std::vector<std::string>{"Tamsel Test Mono"});
  EXPECT_EQ(resolve_font_family("Tamsel Test Mono"), "DejaVu Sans");
  // Measured with the fallback, DejaVu Sans, where "i" is narrow. In the monospaced font it takes
  // a full cell, hence the factor of 1.5 below.
  const double before = TextWidth("iiii", "Tamsel Test Mono");

  ASSERT_TRUE(add_font_file(path));
  EXPECT_TRUE(add_font_file(path)); // once is enough; again is harmless
  EXPECT_EQ(resolve_font_family("Tamsel Test Mono"), "Tamsel Test Mono");
  EXPECT_GT(TextWidth("iiii", "Tamsel Test Mono"), before * 1.5); // monospaced now

  const std::string data =
      testing_support::RenamedFont("DejaVuSansMono.ttf", "DejaVu Sans Mono", "Tamsel Data Mono");
  std::vector<std::string> families;
  ASSERT_TRUE(
      add_font_data({reinterpret_cast<const uint8_t *>(data.data()), data.size()}, &families));
  EXPECT_EQ(families, std::vector<std::string>{"Tamsel Data Mono"});
  EXPECT_EQ(resolve_font_family("Tamsel Data Mono"), "Tamsel Data Mono");

  testing_support::WriteFile(temp / "bad.ttf", "no font");
  EXPECT_FALSE(add_font_file((temp / "bad.ttf").string()));
  // Data that is not a font is refused just like a bad file, and the families argument may be left
  // out.
  const uint8_t junk[] = {1, 2, 3};
  EXPECT_FALSE(add_font_data(junk));
}

// ---- measuring --------------------------------------------------------------------------------

TEST(MeasureText, UnboundedBoxPlacesAroundTheLeftEdge) {
  TextFormat format;
  format.wrap = false;
  const FontSpec font{"DejaVu Sans", 20};
  // Left and right are both 10, so the box has no width and x = 10 acts as an anchor: near text
  // starts there, centred text straddles it and far text ends there.
  const RectF near = measure_text("Hello", font, {10, 10, 10, 10}, format);
  EXPECT_DOUBLE_EQ(near.left, 10);
  EXPECT_GT(near.width(), 40);
  EXPECT_NEAR(near.height(), 23.3, 1.5); // one line
  format.align = TextAlign::Center;
  const RectF centre = measure_text("Hello", font, {10, 10, 10, 10}, format);
  EXPECT_NEAR(centre.left + centre.width() / 2, 10, 0.01);
  format.align = TextAlign::Far;
  EXPECT_NEAR(measure_text("Hello", font, {10, 10, 10, 10}, format).right, 10, 0.01);
  format.line_align = TextAlign::Center;
  // With a real box the same far alignment ends at the right edge, 300, and the line is centred on
  // half the height, 50.
  const RectF middle = measure_text("Hello", font, {0, 0, 300, 100}, format);
  EXPECT_NEAR(middle.top + middle.height() / 2, 50, 0.01);
  EXPECT_NEAR(middle.right, 300, 0.01);
}

TEST(MeasureText, WrapsOnlyWhenAsked) {
  const FontSpec font{"DejaVu Sans", 16};
  const std::string text = "several words that cannot fit on one short line";
  TextFormat wrap;
  const RectF wrapped = measure_text(text, font, {0, 0, 120, 1000}, wrap);
  EXPECT_LE(wrapped.width(), 120);
  // A line at size 16 is about 18.6 high (23.3 * 16 / 20), so two lines give about 37 and three
  // about 56. More than 48 therefore means at least three lines.
  EXPECT_GT(wrapped.height(), 3 * 16);
  TextFormat single = wrap;
  single.wrap = false;
  const RectF line = measure_text(text, font, {0, 0, 120, 1000}, single);
  // Without wrapping the text runs past the 120-wide box instead of being clipped to it, and a
  // height below 32 leaves room for one line only.
  EXPECT_GT(line.width(), 300);
  EXPECT_LT(line.height(), 2 * 16);
}

TEST(MeasureText, TrailingSpacesCountOnlyWhenAsked) {
  const FontSpec font{"DejaVu Sans", 20};
  TextFormat format;
  format.wrap = false;
  const double plain = measure_text("ab", font, {}, format).width();
  EXPECT_DOUBLE_EQ(measure_text("ab   ", font, {}, format).width(), plain);
  format.measure_trailing_spaces = true;
  EXPECT_GT(measure_text("ab   ", font, {}, format).width(), plain + 10);
}

TEST(MeasureText, StylesChangeTheWidthAndEmptyTextHasNoSize) {
  TextFormat format;
  format.wrap = false;
  EXPECT_GT(measure_text("Wide text", {"DejaVu Sans", 20, kFontBold}, {}, format).width(),
            measure_text("Wide text", {"DejaVu Sans", 20}, {}, format).width());
  format.align = TextAlign::Center;
  format.line_align = TextAlign::Far;
  // Empty text becomes a point at its aligned place: the horizontal centre of 0 to 100 is 50, and
  // the far vertical edge is 40.
  EXPECT_EQ(measure_text("", {"DejaVu Sans", 20}, {0, 0, 100, 40}, format),
            (RectF{50, 40, 50, 40}));
  EXPECT_GE(measure_text("x", {"DejaVu Sans", -5}, {}, format).width(), 0); // bad size, no crash
}

TEST(MeasureText, EllipsisKeepsTheTextInsideTheBox) {
  TextFormat format;
  format.wrap = false;
  format.trimming = TextTrimming::EllipsisCharacter;
  const RectF r = measure_text("a rather long caption for a small tile", {"DejaVu Sans", 14},
                               {0, 0, 80, 20}, format);
  EXPECT_LE(r.width(), 80);
  // The lower limit keeps the test from passing when the text is trimmed away almost completely.
  EXPECT_GT(r.width(), 40);
}

TEST(SimplePaint, DrawsALineOfText) {
  plat::PixelBuffer target(200, 60);
  fill(target, 0xFF000000);
  const int width = draw_text_line(target, "Tamsel", "DejaVu Sans", 30, 0xFFFFFFFF, 10, 10);
  EXPECT_GT(width, 60);
  int lit = 0;
  // White on black has equal channels, so the lowest byte is enough to judge brightness. Faint
  // antialiased edge pixels are not counted.
  for (uint32_t p : target.pixels)
    lit += (p & 0xFF) > 128;
  EXPECT_GT(lit, 100);
  // The last pixel of the 200 x 60 buffer keeps the background, so drawing did not spill over the
  // whole target.
  EXPECT_EQ(target.at(199, 59), 0xFF000000u);
  EXPECT_EQ(draw_text_line(target, "", "DejaVu Sans", 30, 0xFFFFFFFF, 0, 0), 0);
}

} // namespace
