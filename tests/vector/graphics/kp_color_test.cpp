/*
 * Pins down how colours are read from text, written back, blended and converted. A colour is a
 * 32-bit number with alpha in the top byte, then red, green and blue, and most expected values can
 * be read off byte by byte. Many checks fix the exact rounding, clamping or wrapping at the edges,
 * so a change that looks harmless in the arithmetic shows up here as a difference of one.
 */
#include "vector/graphics/kp_color.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct ColorTextCase {
  const char *text;
  TkpColor color;
};

class ColorText : public testing::TestWithParam<ColorTextCase> {};

TEST_P(ColorText, Reads) { EXPECT_EQ(plStrToColor(GetParam().text), GetParam().color); }

// Unreadable text gives 0 instead of an error. Plain numbers are taken as the whole 32-bit value,
// so 16777215 has alpha 0 and -1 wraps to all ones. In comma lists a missing or unreadable alpha
// is 255 and an unreadable channel is 0. Channels keep their low 8 bits: 300 - 256 = 44, or 0x2C.
// With two numbers the first is red and the second blue; a fifth is ignored.
INSTANTIATE_TEST_SUITE_P(
    Forms, ColorText,
    testing::Values(ColorTextCase{"#FF303030", 0xFF303030}, ColorTextCase{"#ff303030", 0xFF303030},
                    ColorTextCase{"#FF0000", 0x00FF0000}, // fewer digits fill from the right
                    ColorTextCase{"#1", 0x1}, ColorTextCase{"#", 0},
                    ColorTextCase{"#1FF303030", 0}, // more than 32 bits
                    ColorTextCase{"#FF30303G", 0}, ColorTextCase{"white", 0xFFFFFFFF},
                    ColorTextCase{"WHITE", 0xFFFFFFFF}, ColorTextCase{"Grey", 0xFF808080},
                    ColorTextCase{"green", 0xFF008000}, ColorTextCase{"rebeccapurple", 0},
                    ColorTextCase{"0,0,255", 0xFF0000FF}, ColorTextCase{"255,0,0,128", 0x80FF0000},
                    ColorTextCase{" 255 , 0 , 0 ", 0xFFFF0000}, ColorTextCase{"10,20", 0xFF0A0014},
                    ColorTextCase{"300,0,0", 0xFF2C0000}, ColorTextCase{"x,y,z,w", 0xFF000000},
                    ColorTextCase{"1,2,3,4,5", 0x04010203}, ColorTextCase{"16777215", 0x00FFFFFF},
                    ColorTextCase{"$FF00FF00", 0xFF00FF00}, ColorTextCase{"-1", 0xFFFFFFFF},
                    ColorTextCase{"4294967295", 0xFFFFFFFF}, ColorTextCase{"4294967296", 0},
                    ColorTextCase{"", 0}, ColorTextCase{"none", 0}));

TEST(ColorText, WritesEightDigitsAlphaFirstAndRoundTrips) {
  EXPECT_EQ(plColorToStr(0xFF303030), "#FF303030");
  EXPECT_EQ(plColorToStr(0), "#00000000");
  // Includes values with leading zeros, which survive because all eight digits are written.
  for (TkpColor c : {0u, 1u, 0x80FF0000u, 0xFFFFFFFFu, 0x0A0B0C0Du, 0xDEADBEEFu})
    EXPECT_EQ(plStrToColor(plColorToStr(c)), c);
  EXPECT_EQ(plColor2RGBAStr(0xFF0A0B0C), "10,11,12,255");
  EXPECT_EQ(plColorToStr2(0x80FF0000), "255,0,0,128");
}

TEST(ColorNames, AreTheCssKeywordsInOrder) {
  const auto idents = ColorIdents();
  // The table must have its full size before the loop compares neighbours.
  ASSERT_EQ(idents.size(), 147u);
  std::set<std::string> names;
  for (size_t i = 0; i < idents.size(); ++i) {
    names.insert(idents[i].Name);
    if (i > 0) {
      // Strictly ascending, so a duplicate fails as well as a name out of place.
      EXPECT_LT(std::string(idents[i - 1].Name), std::string(idents[i].Name));
    }
    // The table holds its values as text, so they go through the parser; each must be opaque.
    EXPECT_EQ(plStrToColor(idents[i].Value) >> 24, 0xFFu) << idents[i].Name;
  }
  EXPECT_EQ(names.size(), 147u);
  EXPECT_EQ(plStrToColor("aliceblue"), 0xFFF0F8FFu);
  EXPECT_EQ(plStrToColor("YellowGreen"), 0xFF9ACD32u);
  EXPECT_EQ(plStrToColor("darkslategrey"), plStrToColor("darkslategray"));
}

TEST(RGBAText, ReadsChannelsRedFirst) {
  EXPECT_EQ(RGBAStrToTkpColor(u"255, 0, 0", 7), 0xFFFF0000u);
  EXPECT_EQ(RGBAStrToTkpColor(u"0, 0, 255, 128", 7), 0x800000FFu);
  // Without a comma the second argument comes back unchanged as the default.
  EXPECT_EQ(RGBAStrToTkpColor(u"no comma", 7), 7u);
  EXPECT_EQ(RGBAStrToTkpColor(u"1,2,3,x", 7), 0xFF010203u); // an alpha that is no number: 255
}

TEST(ColorArithmetic, Truncates) {
  // With alpha 128, 64 * 128 / 255 = 32.1 becomes 32, or 0x20.
  EXPECT_EQ(plPremultyAlpha(0x80FF8040), 0x80804020u);
  EXPECT_EQ(plPremultyAlpha(0x00FF8040), 0u);
  EXPECT_EQ(plPremultyAlpha(0xFF123456), 0xFF123456u);
  EXPECT_EQ(plUnpremultyAlpha(0x00FF8040), 0u);
  // Not an exact inverse of the line above: 64 * 255 / 128 = 127.5 is cut to 127, so 0x80 comes
  // back as 0x7F.
  EXPECT_EQ(plUnpremultyAlpha(0x80804020), 0x80FF7F3Fu);
  EXPECT_EQ(plUnpremultyAlpha(0x03030303), 0x03FFFFFFu); // channel equal to alpha: full
  EXPECT_EQ(plUnpremultyAlpha(0x01020000), 0x01FE0000u); // above alpha: low 8 bits of 510
  EXPECT_EQ(plOpacity(0xFF102030, 0.5f), 0x7F102030u);
  // Opacity is held between 0 and 1, so 1.5 leaves alpha alone and the negative one below makes it
  // 0.
  EXPECT_EQ(plOpacity(0x80102030, 1.5f), 0x80102030u);
  EXPECT_EQ(plOpacity(0xFF102030, -0.5f), 0x00102030u);
  EXPECT_EQ(plInterpolateColor(0xFF000000, 0xFFFFFFFF, 0.5f), 0xFF7F7F7Fu);
  EXPECT_EQ(plInterpolateColor(0x00FF0000, 0xFF000000, 0.5f), 0x7F800000u); // 255 - 127
  EXPECT_EQ(plInterpolateColor(0x10203040, 0x50607080, 1.0f), 0x50607080u);
  // Adding stops at 255: 0x80 + 0x90 would be 0x110 and gives 0xFF. Subtracting below wraps
  // instead, so 0x10 - 0x20 gives 0xF0.
  EXPECT_EQ(plAppendColor(0x80F00010, 0x90200010), 0xFFFF0020u);
  EXPECT_EQ(plSubtractColor(0x10000020, 0x20000010), 0xF0000010u);
}

TEST(ColorConversions, SwapAndResolve) {
  EXPECT_EQ(plColor(1, 2, 3), 0xFF010203u);
  // Each argument keeps only its low 8 bits, so 0x101 counts as 1.
  EXPECT_EQ(plColor(0x101, 0x102, 0x103, 0x104), 0x04010203u);
  EXPECT_EQ(plRGBtoBGR(0x11223344), 0x11443322u);
  EXPECT_EQ(plColorFromVCL(0x000000FF), 0xFFFF0000u); // Windows red has red in the low byte
  EXPECT_EQ(plColorFromVCL(static_cast<TkpWinColor>(0x80000005)), 0xFFFFFFFFu); // window
  EXPECT_EQ(plColorFromVCL(static_cast<TkpWinColor>(0x800000FE)), 0u);
  // Windows order puts blue in the third byte, so this is blue; 255 * 0.5 is cut to 127, or 0x7F.
  EXPECT_EQ(plColor2(0x00FF0000, 0.5f), 0x7F0000FFu);
  EXPECT_EQ(plColor2(0x00FF0000, 2), 0xFF0000FFu);
  EXPECT_EQ(plColorStr(0x0000FF00, 1), "#FF00FF00");
  // Drops alpha and keeps the byte order, while the call below also swaps red and blue.
  EXPECT_EQ(plColor2Color(0x80112233), 0x00112233u);
  EXPECT_EQ(gpColor2Color3(0x80112233), 0x00332211);
  EXPECT_EQ(plColor2Alpha(0x80112233), 0x80u);
  EXPECT_FLOAT_EQ(plColorOpacity(0xFF000000), 1.0f);
}

TEST(Hsl, ConvertsBothWaysAndClampsDeltas) {
  float h, s, l;
  plRGBtoHSL(0xFFFF0000, h, s, l);
  EXPECT_FLOAT_EQ(h, 0);
  EXPECT_FLOAT_EQ(s, 1);
  EXPECT_FLOAT_EQ(l, 0.5f);
  plRGBtoHSL(0xFF0000FF, h, s, l);
  // Hue runs from 0 to 1 instead of in degrees, so blue at 240 gives 240 / 360.
  EXPECT_FLOAT_EQ(h, 2.0f / 3);
  plRGBtoHSL(0xFF808080, h, s, l);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(h, 0);
  // Compared exactly, so the way back has to round to the nearest channel value; all the samples
  // are opaque because HSL carries no alpha.
  for (TkpColor c : {0xFFFF0000u, 0xFF00FF00u, 0xFF123456u, 0xFFFEDCBAu, 0xFF808080u}) {
    plRGBtoHSL(c, h, s, l);
    EXPECT_EQ(plHSLtoRGB(h, s, l), c);
  }
  EXPECT_EQ(plHSLtoRGB(0, 0, 0.5f), 0xFF808080u);           // 127.5 rounds to even 128
  EXPECT_EQ(plChangeHSL(0x80FF0000, 0, 0, 1), 0x80FFFFFFu); // lightness clamped, alpha kept
  EXPECT_EQ(plChangeHSL(0xFFFF0000, 2, 0, 0), 0xFFFF0000u); // hue clamped to 1, not wrapped
}

} // namespace
