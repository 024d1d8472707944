/*
 * Checks how a canvas measures text, draws it, turns it into a path and finds private fonts,
 * mostly with DejaVu Sans so that sizes can be predicted. Measuring tests read the rectangle that
 * the calculation writes back. Drawing tests look at the pixels through the canvas_pixels helpers,
 * either at chosen points or over the whole picture. The caption tests draw the same thing on two
 * canvases and compare them, so both canvases need the same font and colour before either draws.
 * Private font files are written to a temporary folder, and the family recorded for a file name is
 * visible to other canvases too.
 */
#include "canvas_pixels.h"
#include "tests/support/renamed_font.h"
#include "tests/support/temp_dir.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_path_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace canvas_pixels;

namespace {

const WideString kEllipsis = u"\u2026";

// A canvas with a known font: DejaVu Sans at 20 pixels, drawn in opaque black.
class CanvasText : public testing::Test {
protected:
  CanvasText() { UseFont(canvas); }
  // Static and given its canvas, so tests that build a second canvas can set it up just like the
  // fixture's. It also resets the fill to opaque black, so a test wanting another colour must set
  // that afterwards.
  static void UseFont(TkpCanvas &c, float size = 20) {
    c.Font()->SetFamily("DejaVu Sans");
    c.Font()->SetSize(size);
    c.Fill()->SetSolidColor(0xFF000000);
  }
  // The box is a copy that serves as both the limits and the result: CalcTextRectEx overwrites it
  // with the measured rectangle, and the caller's own box stays as it was.
  TkpRect Measure(const WideString &text, TkpRect box, bool wrap,
                  TkpStringTrimming trimming = xstNone, int32_t flags = 0,
                  TkpTextAlign align = plTextAlignNear, TkpTextAlign line = plTextAlignNear) {
    canvas.CalcTextRectEx(box, box, text, wrap, align, line, trimming, flags);
    return box;
  }
  // The height follows the font set at the time of the call, so limits built from it still hold if
  // the fixture's size changes.
  float LineHeight() { return canvas.TextHeight(u"Ag"); }

  TkpCanvasGdiPlus canvas{200, 100};
};

// --- measuring -------------------------------------------------------------------------------

TEST_F(CanvasText, UnwrappedTextIsMeasuredWithoutAWidthLimit) {
  TkpRect r{10, 10, 200, 40};
  canvas.CalcTextRect(r, r, u"Hello", false, plTextAlignNear, plTextAlignNear);
  // Left stays at the box's edge while the height shrinks from the box's 30 to that of one line.
  EXPECT_FLOAT_EQ(r.Left, 10);
  EXPECT_GT(r.Right - r.Left, 40);
  EXPECT_NEAR(r.Bottom - r.Top, LineHeight(), 0.5);

  TkpRect empty{10, 10, 200, 40};
  canvas.CalcTextRect(empty, empty, u"", false, plTextAlignNear, plTextAlignNear);
  // Empty text collapses the width to nothing at the left edge but leaves the height of the box
  // alone: {10, 10, 200, 40} becomes {10, 10, 10, 40}.
  EXPECT_EQ(empty, (TkpRect{10, 10, 10, 40}));
  EXPECT_EQ(canvas.TextWidth(u""), 0);
  // Empty text has width 0 but height 10000, so code that sizes something by TextHeight has to
  // treat empty text separately.
  EXPECT_EQ(canvas.TextHeight(u""), 10000);
  // Trailing spaces count.
  EXPECT_GT(canvas.TextWidth(u"ab   "), canvas.TextWidth(u"ab") + 10);
}

TEST_F(CanvasText, WrappedTextBreaksIntoLinesWithinTheWidth) {
  // The box is 1000 high, so only the width of 90 can force a break.
  const TkpRect r = Measure(u"several words that wrap onto more lines", {0, 0, 90, 1000}, true);
  EXPECT_LE(r.Right, 90);
  EXPECT_GE(r.Bottom - r.Top, 3 * LineHeight() - 1);
  // A no-wrap format flag keeps one line.
  const TkpRect one = Measure(u"several words that wrap", {0, 0, 90, 1000}, true, xstNone, 0x1000);
  EXPECT_NEAR(one.Bottom - one.Top, LineHeight(), 0.5);
}

// One trimming mode, and whether the measured text then stays within the height of the box.
struct TrimCase {
  TkpStringTrimming trimming;
  bool fits;
};
class CanvasTrimming : public CanvasText, public testing::WithParamInterface<TrimCase> {};

TEST_P(CanvasTrimming, LastLineIsTrimmedToTheBox) {
  // Room for two lines and one unit to spare, while the nine words need more lines than that at a
  // width of 120. Without trimming the measured bottom passes the box; each trimming mode has to
  // stop at it. The width holds either way, because the text wraps.
  const TkpRect box{0, 0, 120, 2 * LineHeight() + 1};
  const TkpRect r =
      Measure(u"one two three four five six seven eight nine", box, true, GetParam().trimming);
  EXPECT_EQ(r.Bottom <= box.Bottom, GetParam().fits);
  EXPECT_LE(r.Right, box.Right);
}

INSTANTIATE_TEST_SUITE_P(Modes, CanvasTrimming,
                         testing::Values(TrimCase{xstNone, false}, TrimCase{xstCharacter, true},
                                         TrimCase{xstWord, true},
                                         TrimCase{xstEllipsisCharacter, true},
                                         TrimCase{xstEllipsisWord, true},
                                         TrimCase{xstEllipsisPath, true}));

TEST_F(CanvasText, AlignmentAndDirectionFlags) {
  const TkpRect box{0, 0, 200, 100};
  const TkpRect far = Measure(u"Hello", box, true, xstNone, 0, plTextAlignFar, plTextAlignFar);
  // Far alignment in both directions puts the measured rectangle against the right and bottom
  // edges, so the result shows position as well as size.
  EXPECT_NEAR(far.Right, 200, 0.01);
  EXPECT_NEAR(far.Bottom, 100, 0.01);
  const TkpRect centre =
      Measure(u"Hello", box, true, xstNone, 0, plTextAlignCenter, plTextAlignCenter);
  // Only the middle is compared, (0 + 200) / 2 = 100, so the test does not depend on the width of
  // the word.
  EXPECT_NEAR((centre.Left + centre.Right) / 2, 100, 0.01);
  // Right to left: near is the right edge.
  EXPECT_NEAR(Measure(u"Hello", box, true, xstNone, 1).Right, 200, 0.01);
  // Vertical: the lines run down the box.
  const TkpRect down = Measure(u"Hello", box, true, xstNone, 2);
  // A single word is wider than it is high when it runs across, so a rectangle higher than wide
  // shows that the line was turned.
  EXPECT_GT(down.Bottom - down.Top, down.Right - down.Left);
  EXPECT_NEAR(down.Right, 200, 0.01); // the first line on the right
}

// --- drawing ---------------------------------------------------------------------------------

const WideString kBlock = u"\u2588"; // a full block: wholly covered pixels inside

TEST_F(CanvasText, OpaqueTextIsDrawnAtAlpha252AndLandsWhereItWasMeasured) {
  const TkpRect box{10, 10, 190, 90};
  canvas.FillText(box, box, kBlock + kBlock, false, 1, plTextAlignNear, plTextAlignCenter);
  // The fill has alpha 255, yet no pixel of the text goes above 252. Full blocks are used because
  // their inner pixels are wholly covered, so edge smoothing cannot lower the maximum.
  EXPECT_EQ(MaxAlpha(View(canvas)), 252u);
  // Measured with the same box and alignment as the drawing, otherwise the two could not be
  // compared.
  TkpRect measured = box;
  canvas.CalcTextRect(measured, box, kBlock + kBlock, false, plTextAlignNear, plTextAlignCenter);
  const Ink ink = InkBounds(View(canvas));
  // Stops here if nothing was drawn, since the bounds below would mean nothing.
  ASSERT_TRUE(ink.any);
  // One pixel of slack on each side leaves room for edges that cover a pixel only in part.
  EXPECT_GE(ink.left, measured.Left - 1);
  EXPECT_LE(ink.right, measured.Right + 1);
  EXPECT_GE(ink.top, measured.Top - 1);
  EXPECT_LE(ink.bottom, measured.Bottom + 1);

  // Without this the maximum would still be the 252 of the first drawing.
  canvas.Clear(0);
  canvas.FillText(box, box, kBlock, false, 0.5f, plTextAlignCenter, plTextAlignCenter);
  // Half of 255 is 127.5, so 127 is expected, give or take one.
  EXPECT_NEAR(static_cast<int>(MaxAlpha(View(canvas))), 127, 1);
}

TEST_F(CanvasText, NothingForEmptyTextOrNoFill) {
  const TkpRect box{0, 0, 200, 100};
  // Comes before the brush is switched off, so that here the empty text alone is the reason
  // nothing appears.
  canvas.FillText(box, box, u"", false, 1, plTextAlignCenter, plTextAlignCenter);
  canvas.Fill()->SetStyle(plBrushNone);
  canvas.FillText(box, box, u"Hello", false, 1, plTextAlignCenter, plTextAlignCenter);
  // Outline, halo and shadow are all asked for with opaque colours, yet a fill style of none
  // suppresses them along with the glyphs. The canvas is not cleared between the three calls, so
  // the one check below covers them all.
  canvas.FillTextEx(box, box, u"Hello", false, 1, plTextAlignCenter, plTextAlignCenter, xstNone, 0,
                    true, 2, 0xFFFF0000, false, true, 1, 0xFF00FF00, true, 3, 3, 0xFF0000FF);
  EXPECT_FALSE(InkBounds(View(canvas)).any);
}

TEST_F(CanvasText, ShadowHaloAndOutlineSurroundTheText) {
  UseFont(canvas, 40);
  const TkpRect box{0, 0, 200, 100};
  // Clears first, so each picture holds only the effects asked for. The outline is 4 wide in red,
  // the halo 3 in green, and the shadow is moved 20 to the right in blue, so one colour channel
  // tells which effect reached a pixel.
  auto draw = [&](bool outline, bool under, bool halo, bool shadow) {
    canvas.Clear(0);
    canvas.FillTextEx(box, box, kBlock, false, 1, plTextAlignCenter, plTextAlignCenter, xstNone, 0,
                      outline, 4, 0xFFFF0000, under, halo, 3, 0xFF00FF00, shadow, 20, 0,
                      0xFF0000FF);
  };
  draw(false, false, false, false);
  const Ink plain = InkBounds(View(canvas), 128);
  ASSERT_TRUE(plain.any);
  // The edges and the middle of the undecorated glyph are the reference points for every probe
  // below.
  const int cx = (plain.left + plain.right) / 2, cy = (plain.top + plain.bottom) / 2;

  draw(false, false, false, true); // the shadow shows right of the glyph
  // Ten pixels past the right edge lies outside the glyph but inside a shadow moved by 20.
  EXPECT_EQ(Px(canvas, plain.right + 10, cy) & 0xFF, 0xFFu);
  EXPECT_EQ(Px(canvas, cx, cy) >> 16 & 0xFF, 0u); // the glyph covers it in black

  draw(false, false, true, false); // the halo rims the glyph in green
  // A halo of 3 reaches the pixel 2 outside the glyph but not the one 6 outside, which has to stay
  // fully transparent.
  EXPECT_GT(Px(canvas, plain.left - 2, cy) >> 8 & 0xFF, 128u);
  EXPECT_EQ(Px(canvas, plain.left - 6, cy), 0u);

  draw(true, false, false, false); // outline over: red on the glyph's edge
  EXPECT_GT(Px(canvas, plain.left, cy) >> 16 & 0xFF, 128u);
  draw(true, true, false, false); // under: the edge stays black inside, red only outside
  EXPECT_LT(Px(canvas, plain.left + 1, cy) >> 16 & 0xFF, 64u);
  EXPECT_GT(Px(canvas, plain.left - 1, cy) >> 16 & 0xFF, 128u);
}

TEST_F(CanvasText, DecoratedCaption) {
  TkpCanvasGdiPlus c(120, 40);
  UseFont(c, 22);
  c.Clear(0xFF405060);
  c.Fill()->SetSolidColor(0xFFFFFFFF);
  const TkpRect box{0, 0, 120, 40};
  c.FillTextEx(box, box, u"Tamsel", false, 1, plTextAlignCenter, plTextAlignCenter, xstNone, 0,
               true, 1.5f, 0xFF000000, true, false, 1, 0, true, 2, 2, 0x80000000);
  // Compares the whole picture with a stored one, so a change to outline, shadow, blending or
  // placement shows here even if the probes above still pass.
  EXPECT_TRUE(MatchesReference(View(c), "text_caption"));
}

// --- kept caption pictures -------------------------------------------------------------------

// What a caption with halo and shadow varies by, one thing at a time.
struct CaptionCase {
  // The cases below fill these fields by position, so one that changes a late field must repeat
  // the defaults before it. Reordering the fields would silently change what the cases test.
  const char *name;
  WideString text = u"Tamsel";
  uint32_t fill = 0xFFFFFFFF, halo = 0x80000000, shadow = 0xA0000000;
  float x = 10, scale = 1, opacity = 1;
};

// Sets background, fill and matrix on every call, so nothing but the font carries over from the
// caption drawn before.
void DrawCaption(TkpCanvasGdiPlus &c, const CaptionCase &k) {
  c.Clear(0xFF405060);
  c.Fill()->SetSolidColor(k.fill);
  // Scales about the origin: at 1.5 the box from 10 to 130 across and 10 to 40 down lands on 15 to
  // 195 and 15 to 60, still inside the 200 by 80 canvas.
  c.SetMatrix({k.scale, 0, 0, 0, k.scale, 0, 0, 0, 1});
  const TkpRect box{k.x, 10, k.x + 120, 40};
  c.FillTextEx(box, box, k.text, false, k.opacity, plTextAlignCenter, plTextAlignCenter, xstNone, 0,
               false, 0, 0, false, true, 1, k.halo, true, 2, 2, k.shadow);
}

// Returns a copy in row order, so a result taken earlier stays valid after the canvas is drawn on
// again.
std::vector<uint32_t> Pixels(const TkpCanvas &c) {
  const plat::PixelsView v = View(c);
  std::vector<uint32_t> out;
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x)
      out.push_back(v.at(x, y));
  return out;
}

// Drawn after the plain caption on a canvas that keeps its picture, each variant gives exactly
// the pixels a fresh canvas draws for it, and differs from the plain caption.
class CaptionPictures : public CanvasText, public testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionPictures, AChangeShowsAtOnce) {
  const CaptionCase plain{"plain"}, &changed = GetParam();
  TkpCanvasGdiPlus kept(200, 80), fresh(200, 80);
  UseFont(kept, 18);
  UseFont(fresh, 18);
  DrawCaption(kept, plain);
  const std::vector<uint32_t> first = Pixels(kept);
  DrawCaption(kept, plain); // from the kept picture
  EXPECT_EQ(Pixels(kept), first);
  DrawCaption(kept, changed);
  // The fresh canvas has never drawn the plain caption, so its pixels cannot come from an earlier
  // picture.
  DrawCaption(fresh, changed);
  EXPECT_EQ(Pixels(kept), Pixels(fresh));
  // Makes sure the case has a visible effect; without it a change that alters nothing would pass
  // the comparison above.
  EXPECT_NE(Pixels(kept), first);
}
// Each case changes one field from the plain caption; the place case moves it by only half a
// pixel. The names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, CaptionPictures,
    testing::Values(CaptionCase{"text", u"Tamsel!"}, CaptionCase{"fill", u"Tamsel", 0xFFFF8000},
                    CaptionCase{"halo", u"Tamsel", 0xFFFFFFFF, 0x80FF0000},
                    CaptionCase{"shadow", u"Tamsel", 0xFFFFFFFF, 0x80000000, 0xA000FF00},
                    CaptionCase{"place", u"Tamsel", 0xFFFFFFFF, 0x80000000, 0xA0000000, 10.5f},
                    CaptionCase{"scale", u"Tamsel", 0xFFFFFFFF, 0x80000000, 0xA0000000, 10, 1.5f},
                    CaptionCase{"opacity", u"Tamsel", 0xFFFFFFFF, 0x80000000, 0xA0000000, 10, 1,
                                0.5f}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

// The kept picture draws what the caption drawn layer by layer onto the canvas would: a caption
// under a turn (never kept) and the same caption unturned agree where they overlap exactly.
TEST_F(CanvasText, AKeptCaptionLooksLikeOneDrawnDirectly) {
  TkpCanvasGdiPlus direct(200, 80);
  UseFont(direct, 18);
  UseFont(canvas, 18);
  const CaptionCase plain{"plain"};
  DrawCaption(canvas, plain);
  // A gradient fill of one colour is never kept: it is drawn layer by layer.
  direct.Clear(0xFF405060);
  // Both stops are the white that DrawCaption uses as its solid fill, so only the way of drawing
  // differs. The box and the other arguments must stay equal to those in DrawCaption.
  direct.Fill()->SetStyle(plBrushGradient);
  direct.Fill()->Gradient()->SetStartColor(0xFFFFFFFF);
  direct.Fill()->Gradient()->SetStopColor(0xFFFFFFFF);
  const TkpRect box{10, 10, 130, 40};
  direct.FillTextEx(box, box, plain.text, false, 1, plTextAlignCenter, plTextAlignCenter, xstNone,
                    0, false, 0, 0, false, true, 1, plain.halo, true, 2, 2, plain.shadow);
  // Holds the largest difference in any one channel of any pixel. The fixture's canvas is 100 rows
  // high and the other 80, so only the 80 rows they share are compared.
  int off = 0;
  const plat::PixelsView a = View(canvas), b = View(direct);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 200; ++x)
      for (int shift = 0; shift < 32; shift += 8)
        off = std::max(off,
                       std::abs(int(a.at(x, y) >> shift & 0xFF) - int(b.at(x, y) >> shift & 0xFF)));
  // Blending in a different order rounds differently, so a few steps out of 255 are allowed.
  EXPECT_LE(off, 3);
}

// --- outlines --------------------------------------------------------------------------------

TEST_F(CanvasText, TextToPathGivesOneMoveAndOneCloseForEveryContour) {
  TkpPathData path;
  ASSERT_TRUE(
      canvas.TextToPath(&path, {0, 0, 200, 100}, u"ob", false, plTextAlignNear, plTextAlignNear));
  int moves = 0, closes = 0;
  // Starts as a close, so that the first move passes the check in the loop.
  TkpPathPointKind previous = plPathPointClose;
  const auto points = path.Points();
  for (size_t i = 0; i < points.size(); ++i) {
    const TkpPathPointKind kind = points[i].Kind;
    if (kind == plPathPointMoveTo) {
      ++moves;
      EXPECT_EQ(previous, plPathPointClose) << "a figure starts only after a close, at " << i;
    }
    closes += kind == plPathPointClose;
    previous = kind;
  }
  // Each letter has an outer contour and the one around its hole, so 2 + 2 = 4.
  EXPECT_EQ(moves, 4); // "o" and "b" have two contours each
  EXPECT_EQ(closes, moves);
  EXPECT_EQ(points.back().Kind, plPathPointClose);

  TkpPathData untouched;
  untouched.MoveTo({1, 1});
  // Empty text gives false and leaves the path as it was, with its one point still there.
  EXPECT_FALSE(
      canvas.TextToPath(&untouched, {0, 0, 10, 10}, u"", false, plTextAlignNear, plTextAlignNear));
  EXPECT_EQ(untouched.Count(), 1);
}

// --- private fonts ---------------------------------------------------------------------------

TEST_F(CanvasText, PrivateFontsAreAddedOncePerFileName) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir / "other");
  // The font gets a family name of its own, so finding that name shows it came from this file.
  const std::string font =
      testing_support::RenamedFont("DejaVuSansMono.ttf", "DejaVu Sans Mono", "Tamsel Priv Mono");
  testing_support::WriteFile(dir / "Priv.ttf", font);
  // The same file name in other letter case, with contents that cannot be loaded as a font.
  testing_support::WriteFile(dir / "other" / "priv.TTF", "not a font at all");

  WideString family;
  canvas.GetPrivateFontFamily(Utf8ToWide((dir / "Priv.ttf").string()), family);
  EXPECT_EQ(family, u"Tamsel Priv Mono");
  canvas.GetPrivateFontFamily(Utf8ToWide((dir / "other" / "priv.TTF").string()), family);
  // For this second file the lookup answers with a stock family, not the one recorded under the
  // shared file name; LoadFontFromFile at the end of the test does give the recorded one.
  EXPECT_EQ(family, u"Microsoft YaHei");

  // Taken before the private font is switched on. The letter i is narrow in a proportional font
  // and as wide as any other in a monospaced one, so the width has to grow clearly.
  const float proportional = canvas.TextWidth(u"iiii");
  canvas.Font()->PrivateFont()->SetSrc(Utf8ToWide((dir / "Priv.ttf").string()));
  canvas.Font()->PrivateFont()->SetEnabled(true);
  EXPECT_EQ(canvas.Font()->PrivateFont()->Family(), "Tamsel Priv Mono");
  EXPECT_GT(canvas.TextWidth(u"iiii"), proportional * 1.5f); // monospaced now

  // The same file name in another folder only names the family recorded for it.
  TkpCanvasGdiPlus other(10, 10);
  // Emptied first, so the name found afterwards can only have come from the load. It is also a
  // different canvas, which shows that the record is not kept per canvas.
  other.Font()->PrivateFont()->SetFamily("");
  other.LoadFontFromFile(Utf8ToWide((dir / "other" / "priv.TTF").string()));
  EXPECT_EQ(other.Font()->PrivateFont()->Family(), "Tamsel Priv Mono");
}

TEST_F(CanvasText, AFamilyWithOnlyBoldDrawsRegularRequestsInBold) {
  testing_support::TempDir dir;
  // Families are recorded by file name across canvases, so each test that adds a font needs a file
  // name of its own.
  testing_support::WriteFile(
      dir / "bold.ttf",
      testing_support::RenamedFont("DejaVuSans-Bold.ttf", "DejaVu Sans", "Tamsel Bold"));
  canvas.Font()->PrivateFont()->SetSrc(Utf8ToWide((dir / "bold.ttf").string()));
  canvas.Font()->PrivateFont()->SetEnabled(true);
  EXPECT_EQ(canvas.Font()->PrivateFont()->Family(), "Tamsel Bold");
  TkpPathData path;
  // An outline needs the style itself.
  EXPECT_FALSE(
      canvas.TextToPath(&path, {0, 0, 100, 40}, u"a", false, plTextAlignNear, plTextAlignNear));
  const TkpRect box{0, 0, 200, 100};
  // Drawing accepts the bold face in place of the missing regular one, where the path above is
  // refused for the same font.
  canvas.FillText(box, box, u"Hello", false, 1, plTextAlignNear, plTextAlignNear);
  EXPECT_TRUE(InkBounds(View(canvas)).any);
}

} // namespace
