/*
 * Paints onto an in-memory canvas and reads single pixels back to check how background layers and
 * nine-piece pictures land in a destination rectangle. The fixture holds the canvas, a background
 * and a corner; a test makes its canvas first, configures the layers or builds the shared 40 x 40
 * picture, draws, then compares sampled pixels with known colours. The picture gives each corner
 * its own colour and marks the outer strip of two corners, so a sample shows both which piece was
 * drawn and which part of it. Canvases start fully transparent, so a pixel equal to 0 means that
 * nothing was painted there.
 */
#include "widgets/kp_background_paint.h"

#include "platform/gfx/image_codec.h"
#include "tests/support/temp_dir.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_canvas_gdiplus.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The values are 0xAARRGGBB with full alpha, so even a black-looking result differs from an
// untouched pixel, which is 0.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr uint32_t kYellow = 0xFFFFFF00u, kMagenta = 0xFFFF00FFu, kCyan = 0xFF00FFFFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kOrange = 0xFFFF8000u, kOlive = 0xFF808000u;

// The shift picks the channel: 24 alpha, 16 red, 8 green, 0 blue. Shifting binds tighter than the
// mask, so the channel is moved down before it is cut to 0..255. The result is signed so that
// differences can go negative.
int Channel(uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); }

// Every channel within Tolerance.
testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 8) {
  // The loop visits shifts 0, 8, 16 and 24, so alpha is compared as well: a half-transparent red
  // does not pass for kRed.
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
      return testing::AssertionFailure() << std::hex << actual << " is not " << expected;
  return testing::AssertionSuccess();
}

class BackgroundPaint : public testing::Test {
protected:
  // Must run before any drawing or At call, because the fixture starts without a canvas. Calling
  // it again replaces the canvas, so handles obtained from the previous one should not be carried
  // over.
  void MakeCanvas(int width, int height) {
    canvas.reset(TkpCanvasGdiPlus::Create(width, height));
    canvas->Clear(0);
  }
  // Reads the buffer row by row with a stride of Width pixels: on a 100 wide canvas, (5, 20) is
  // element 2005. There is no range check, so callers must keep x and y inside the canvas.
  uint32_t At(int x, int y) const {
    return canvas->BufferBits()[static_cast<size_t>(y) * canvas->Width() + x];
  }
  TOwned<TkpCanvasGdiPlus> canvas;
  TLocal<XBackGround> background;
  TLocal<XCorner> corner;
};

// A 40 x 40 nine-piece picture with margins 10: the four corners red, blue (top right), yellow
// (bottom left) and magenta; the edges green; the centre cyan on its left half and white on its
// right. The outermost 5 columns of the top-right corner are orange, the lowest 2 rows of the
// bottom-left corner olive.
TOwned<TkpBitmap> NinePiecePicture() {
  // The order of the fills matters: green goes over everything first, and the orange and olive
  // strips overwrite part of the blue and yellow corners. Rectangles are left, top, right, bottom
  // with the last two exclusive, so {35, 0, 40, 10} is 5 columns wide.
  auto bitmap = MakeOwned<TkpBitmap>(40, 40);
  bitmap->Clear(kGreen);
  bitmap->ClearRect({0, 0, 10, 10}, kRed);
  bitmap->ClearRect({30, 0, 40, 10}, kBlue);
  bitmap->ClearRect({35, 0, 40, 10}, kOrange);
  bitmap->ClearRect({0, 30, 10, 40}, kYellow);
  bitmap->ClearRect({0, 38, 10, 40}, kOlive);
  bitmap->ClearRect({30, 30, 40, 40}, kMagenta);
  bitmap->ClearRect({10, 10, 20, 30}, kCyan);
  bitmap->ClearRect({20, 10, 30, 30}, kWhite);
  return bitmap;
}

constexpr TkpRect kMargins10{10, 10, 10, 10};

TEST_F(BackgroundPaint, NoLayerDrawsNothingAndAllFourDrawInOrder) {
  MakeCanvas(32, 32);
  // No layer has been enabled yet, so this call has to leave the canvas transparent. The second
  // fill below relies on that, since the canvas is not cleared in between.
  FillBackground(canvas.get(), &background, &corner, 1, 1, {0, 0, 32, 32});
  for (int y = 0; y < 32; y += 7)
    for (int x = 0; x < 32; x += 7)
      EXPECT_EQ(At(x, y), 0u);

  background.SolidColor()->SetEnabled(true);
  background.SolidColor()->SetColor(kRed);
  background.Texture()->SetEnabled(true);
  background.Texture()->Bitmap()->SetSize(4, 4);
  background.Texture()->Bitmap()->Clear(kGreen);
  background.Gradient()->SetEnabled(true);
  // Alpha 0x80 is about half. Over the opaque green texture the blend comes to roughly red 0,
  // green 127, blue 128. A visible solid colour would raise red, and a missing gradient would
  // leave blue at 0, which is what the limits 16 and 96 tell apart.
  background.Gradient()->SetStartColor(0x800000FFu);
  background.Gradient()->SetStopColor(0x800000FFu);
  background.Pattern()->SetEnabled(true);
  background.Pattern()->SetColor(kWhite);
  FillBackground(canvas.get(), &background, &corner, 1, 1, {0, 0, 32, 32});
  int white = 0, under = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint32_t p = At(x, y);
      // Every pixel is either hatch line or background. The wider tolerance of 16 keeps slightly
      // blended line pixels out of the second group, and both groups must turn out non-empty.
      if (Near(p, kWhite, 16)) {
        ++white; // the pattern, last
        continue;
      }
      ++under;
      // The texture hides the solid colour; the half-transparent gradient lies over the texture.
      EXPECT_LT(Channel(p, 16), 16) << x << "," << y;
      EXPECT_GT(Channel(p, 8), 96) << x << "," << y;
      EXPECT_GT(Channel(p, 0), 96) << x << "," << y;
    }
  EXPECT_GT(white, 0);
  EXPECT_GT(under, 0);
}

TEST_F(BackgroundPaint, GradientsRunByDirection) {
  struct Case {
    TkpGradientDirection direction;
    int dark_x, dark_y, light_x, light_y, mid_x, mid_y;
  };
  // Each row names a point near the dark end, one near the light end and one halfway. For the
  // forward diagonal, (98, 1) lies about as far from the top-left corner as from the bottom-right
  // one, so it should be mid-grey.
  const Case cases[] = {{gdVertical, 50, 1, 50, 98, 1, 50},
                        {gdHorizontal, 1, 50, 98, 50, 50, 1},
                        {gdForwardDiagonal, 1, 1, 98, 98, 98, 1},
                        {gdBackwardDiagonal, 98, 1, 1, 98, 1, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    MakeCanvas(100, 100);
    // A new background for each direction leaves the gradient's colours at their defaults, which
    // the checks expect to run from dark to light. Blue alone is sampled, as one channel is enough
    // to measure brightness.
    TLocal<XBackGround> bg;
    bg.Gradient()->SetEnabled(true);
    bg.Gradient()->SetDirection(c.direction);
    FillBackground(canvas.get(), &bg, &corner, 1, 1, {0, 0, 100, 100});
    EXPECT_LT(Channel(At(c.dark_x, c.dark_y), 0), 24);
    EXPECT_GT(Channel(At(c.light_x, c.light_y), 0), 231);
    EXPECT_NEAR(Channel(At(c.mid_x, c.mid_y), 0), 128, 24);
  }
}

TEST_F(BackgroundPaint, TheDefaultHatchIsACross) {
  MakeCanvas(32, 32);
  background.Pattern()->SetEnabled(true);
  FillBackground(canvas.get(), &background, &corner, 1, 1, {0, 0, 32, 32});
  // A row counts as full when all its 32 pixels have alpha above 128, and likewise a column, so a
  // cross hatch must give at least one of each. Empty pixels are counted in the row direction
  // only, so each of the 1024 is counted once and more than 512 must be untouched.
  int full_rows = 0, full_columns = 0, empty = 0;
  for (int i = 0; i < 32; ++i) {
    bool row = true, column = true;
    for (int j = 0; j < 32; ++j) {
      row = row && (At(j, i) >> 24) > 128;
      column = column && (At(i, j) >> 24) > 128;
      empty += (At(j, i) >> 24) == 0;
    }
    full_rows += row;
    full_columns += column;
  }
  EXPECT_GT(full_rows, 0);
  EXPECT_GT(full_columns, 0);
  EXPECT_GT(empty, 32 * 32 / 2);
}

TEST_F(BackgroundPaint, NinePiecesKeepTheCornersAndStretchTheCentre) {
  MakeCanvas(100, 50);
  TOwned<TkpBitmap> picture = NinePiecePicture();
  DrawStretchMargins(canvas.get(), kMargins10, picture.get(), {0, 0, 100, 50}, 1, {}, xsmStretch);
  struct Probe {
    int x, y;
    uint32_t color;
  };
  // Margins of 10 leave a centre of x 10..89 and y 10..39. Its cyan half ends at x = 50, so the
  // samples at 48 and 51 keep clear of the blended seam. Corners stay unscaled: orange starts at
  // 90 + 5 = 95 and olive at 40 + 8 = 48.
  const Probe probes[] = {
      {0, 0, kRed},       {9, 9, kRed},     {90, 0, kBlue},   {94, 9, kBlue},   {95, 0, kOrange},
      {99, 9, kOrange},   {0, 40, kYellow}, {9, 47, kYellow}, {0, 48, kOlive},  {90, 40, kMagenta},
      {99, 49, kMagenta}, {50, 5, kGreen},  {5, 25, kGreen},  {95, 25, kGreen}, {50, 45, kGreen},
      {10, 10, kCyan},    {48, 39, kCyan},  {51, 10, kWhite}, {89, 39, kWhite},
  };
  for (const Probe &p : probes)
    EXPECT_TRUE(Near(At(p.x, p.y), p.color)) << p.x << "," << p.y;
}

TEST_F(BackgroundPaint, TiledNinePiecesRepeatTheCentre) {
  MakeCanvas(100, 50);
  TOwned<TkpBitmap> picture = NinePiecePicture();
  DrawStretchMargins(canvas.get(), kMargins10, picture.get(), {0, 0, 100, 50}, 1, {}, xsmTile);
  // The centre's 20 columns repeat: cyan, white, cyan, white from x = 10.
  EXPECT_TRUE(Near(At(15, 20), kCyan));
  // This sample separates the two modes: stretched, the cyan half would reach x = 50 and cover x =
  // 25 too.
  EXPECT_TRUE(Near(At(25, 20), kWhite));
  EXPECT_TRUE(Near(At(35, 20), kCyan));
  EXPECT_TRUE(Near(At(45, 20), kWhite));
  EXPECT_TRUE(Near(At(5, 5), kRed));
}

TEST_F(BackgroundPaint, ANarrowDestinationShowsTheRightMarginsOuterPart) {
  MakeCanvas(15, 40);
  TOwned<TkpBitmap> picture = NinePiecePicture();
  // The left margin takes 10 of the 15 columns, leaving 5 for the right one. They show source
  // columns 35..39, which are orange; drawing the inner part of the margin instead would give blue
  // at x = 10.
  DrawStretchMargins(canvas.get(), kMargins10, picture.get(), {0, 0, 15, 40}, 1, {}, xsmStretch);
  EXPECT_TRUE(Near(At(9, 5), kRed));
  EXPECT_TRUE(Near(At(10, 5), kOrange)); // the right column starts where the left one ends
  EXPECT_TRUE(Near(At(14, 5), kOrange));
  EXPECT_TRUE(Near(At(12, 35), kMagenta));
}

// Lower than its two margins and not at the top: the top row keeps its full margin and the
// bottom row shows the lowest part of the bottom margin; nothing turns inside out.
TEST_F(BackgroundPaint, ALowDestinationBelowTheTopDrawsEachRowOnce) {
  MakeCanvas(100, 40);
  TOwned<TkpBitmap> picture = NinePiecePicture();
  // The destination is 12 rows high: 20..29 hold the full top margin, and the remaining two show
  // source rows 38 and 39, the olive strip. Rows 19 and 32 lie just outside and must stay exactly
  // 0.
  DrawStretchMargins(canvas.get(), kMargins10, picture.get(), {0, 20, 100, 32}, 1, {}, xsmStretch);
  EXPECT_EQ(At(5, 19), 0u);
  EXPECT_TRUE(Near(At(5, 20), kRed));
  EXPECT_TRUE(Near(At(5, 29), kRed));
  EXPECT_TRUE(Near(At(5, 30), kOlive));
  EXPECT_TRUE(Near(At(5, 31), kOlive));
  EXPECT_TRUE(Near(At(95, 25), kOrange));
  EXPECT_TRUE(Near(At(95, 31), kMagenta));
  EXPECT_EQ(At(5, 32), 0u);
  EXPECT_EQ(At(50, 35), 0u);
}

TEST_F(BackgroundPaint, AStretchedTextureWithMarginsIsDrawnInNinePieces) {
  MakeCanvas(100, 50);
  TOwned<TkpBitmap> picture = NinePiecePicture();
  XTexture &texture = *background.Texture();
  texture.SetEnabled(true);
  texture.SetBitmap(picture.get());
  texture.SetWrapMode(plWrapTileStretch);
  texture.StretchMargins()->SetRect(kMargins10);
  FillBackground(canvas.get(), &background, &corner, 1, 1, {0, 0, 100, 50});
  EXPECT_TRUE(Near(At(5, 5), kRed));
  EXPECT_TRUE(Near(At(97, 5), kOrange));
  EXPECT_TRUE(Near(At(30, 25), kCyan));
  EXPECT_TRUE(Near(At(70, 25), kWhite));
  // Without margins it is one stretched fill: the corner colour covers a quarter of it.
  MakeCanvas(100, 50);
  // The whole picture is now scaled by 2.5 across and 1.25 down, so the red corner reaches x = 25
  // and y = 12.5 and covers (20, 10). Drawn in nine pieces, that pixel would be cyan.
  texture.StretchMargins()->SetRect({});
  FillBackground(canvas.get(), &background, &corner, 1, 1, {0, 0, 100, 50});
  EXPECT_TRUE(Near(At(20, 10), kRed));
}

TEST_F(BackgroundPaint, AColourisedBitmapMatchesTheColorizeValues) {
  TOwned<TkpBitmap> picture = MakeOwned<TkpBitmap>(8, 8);
  picture->Clear(kRed);
  TLocal<TkpColorize> colorize;
  colorize.SetEnabled(true);
  colorize.SetSaturation(0); // grey
  colorize.SetBrightness(20);
  MakeCanvas(8, 8);
  // Zero margins leave no border pieces, so the entire bitmap is the centre. Each of the two draws
  // gets a new canvas so that neither result is blended over the other, and the pixels must then
  // match exactly.
  DrawStretchMargins(canvas.get(), {}, picture.get(), {0, 0, 8, 8}, 1, colorize.Params(),
                     xsmStretch);
  const uint32_t through_params = At(4, 4);
  MakeCanvas(8, 8);
  canvas->DrawBitmapEx(picture.get(), {0, 0, 8, 8}, {0, 0, 8, 8}, 1, colorize.Adjust(), true);
  EXPECT_EQ(through_params, At(4, 4));
  EXPECT_NEAR(Channel(through_params, 16), Channel(through_params, 8), 2); // grey
  EXPECT_NE(through_params, kRed);
}

// The GIF twin draws the current frame the same way; in tile mode its centre repeats.
TEST_F(BackgroundPaint, AGifFrameIsDrawnInTheSameNinePieces) {
  testing_support::TempDir dir;
  const std::string path = (dir / "nine.gif").string();
  TOwned<TkpBitmap> picture = NinePiecePicture();
  // The picture has nine colours, well within a GIF palette of 256, so the samples can be compared
  // with the same constants as the bitmap version.
  ASSERT_TRUE(plat::gfx::save_image_file(path, picture->View(), plat::gfx::ImageFormat::Gif));
  MakeCanvas(100, 50);
  const int32_t gif = canvas->GifCreate(path);
  ASSERT_GT(gif, 0);
  DrawGifStretchMargins(canvas.get(), kMargins10, gif, {0, 0, 100, 50}, 1, {}, xsmStretch);
  EXPECT_TRUE(Near(At(5, 5), kRed));
  EXPECT_TRUE(Near(At(97, 5), kOrange));
  EXPECT_TRUE(Near(At(5, 48), kOlive));
  EXPECT_TRUE(Near(At(30, 25), kCyan));
  EXPECT_TRUE(Near(At(70, 25), kWhite));
  // The canvas is cleared rather than remade because the GIF handle was issued by this canvas.
  canvas->Clear(0);
  DrawGifStretchMargins(canvas.get(), kMargins10, gif, {0, 0, 100, 50}, 1, {}, xsmTile);
  // The centre's two halves repeat every 20 pixels (where the tiling starts is the canvas's).
  EXPECT_EQ(At(15, 20), At(35, 20));
  EXPECT_EQ(At(25, 20), At(45, 20));
  EXPECT_TRUE(Near(At(15, 20), kCyan) || Near(At(15, 20), kWhite));
  EXPECT_TRUE(Near(At(25, 20), kCyan) || Near(At(25, 20), kWhite));
  EXPECT_NE(At(15, 20), At(25, 20));
  canvas->GifFree(gif);
}

TEST_F(BackgroundPaint, MissingArgumentsDrawNothing) {
  MakeCanvas(10, 10);
  // The first call only has to return. The others share one canvas without clearing, so the single
  // check at the end covers the null background, the null picture, the 0 x 0 picture and a handle
  // this canvas never gave out.
  FillBackground(nullptr, &background, &corner, 1, 1, {0, 0, 10, 10});
  FillBackground(canvas.get(), nullptr, &corner, 1, 1, {0, 0, 10, 10});
  DrawStretchMargins(canvas.get(), kMargins10, nullptr, {0, 0, 10, 10}, 1, {}, xsmStretch);
  TkpBitmap empty(0, 0);
  DrawStretchMargins(canvas.get(), kMargins10, &empty, {0, 0, 10, 10}, 1, {}, xsmStretch);
  DrawGifStretchMargins(canvas.get(), kMargins10, 12345, {0, 0, 10, 10}, 1, {}, xsmStretch);
  EXPECT_EQ(At(5, 5), 0u);
}

} // namespace
