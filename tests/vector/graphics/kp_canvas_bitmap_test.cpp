/*
 * Checks how a canvas draws pictures: opacity, scaling, colour adjustment, tiles, animation frames
 * and pages, strips, and canvases that draw into a bitmap. Helpers build small pictures of flat
 * colours, in memory or saved to a temporary directory, and the tests read single pixels back or
 * ask whether anything was drawn. Multi-frame pictures go through integer handles: GifCreate gives
 * one, the other Gif calls and DrawGpBitmap take it, and GifFree ends it. Draws within a test
 * share one canvas, so Clear(0) stands between checks that would otherwise see older pixels.
 */
#include "canvas_pixels.h"
#include "platform/gfx/image_codec.h"
#include "tests/support/temp_dir.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace canvas_pixels;

namespace {

// Fully opaque ARGB values: with alpha 255 the premultiplied and the plain form are the same
// number, so tests can compare canvas pixels with them exactly.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// The caller owns the bitmap and has to keep it alive while a canvas draws from the raw pointer.
TOwned<TkpBitmap> Solid(int w, int h, uint32_t argb) {
  auto bitmap = MakeOwned<TkpBitmap>(w, h);
  bitmap->Clear(argb);
  return bitmap;
}

// A picture split into equal bands of the given colours, side by side (or stacked).
plat::PixelBuffer Bands(int w, int h, std::initializer_list<uint32_t> colors, bool stacked) {
  plat::PixelBuffer p(w, h);
  const int n = static_cast<int>(colors.size());
  // Integer division picks the band and stays below n because x < w and y < h. With 300 columns
  // and 3 colours, column 99 gives 297 / 300 = 0 and column 100 gives 1. Uneven sizes work too: 8
  // columns split into 3, 3 and 2.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.at(x, y) = colors.begin()[stacked ? y * n / h : x * n / w];
  return p;
}

// A failed save is recorded without ending the test, and the path is returned all the same.
std::string SavePng(const testing_support::TempDir &dir, const std::string &name,
                    const plat::PixelBuffer &p) {
  const std::string path = (dir / name).string();
  EXPECT_TRUE(plat::gfx::save_image_file(path, p.view(), plat::gfx::ImageFormat::Png));
  return path;
}

// Encodes the frames in memory first and then writes the bytes as they are, so the same helper
// serves GIF animations and TIFF pages.
std::string SaveFrames(const testing_support::TempDir &dir, const std::string &name,
                       const std::vector<plat::gfx::ImageFrame> &frames,
                       plat::gfx::ImageFormat format) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(plat::gfx::encode_frames(frames, format, bytes));
  testing_support::WriteFile(dir / name,
                             {reinterpret_cast<const char *>(bytes.data()), bytes.size()});
  return (dir / name).string();
}

// The delay matters for animations; the TIFF pages leave it at 0.
plat::gfx::ImageFrame Frame(int w, int h, uint32_t argb, int delay_ms = 0) {
  return {plat::PixelBuffer(w, h, argb), delay_ms};
}

// Shift 16 is red, 8 green and 0 blue: 0xFF406080 with shift 8 gives 0x60. The shift binds tighter
// than the mask, and the signed result suits EXPECT_NEAR.
int Channel(uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); }

// --- plain drawing: opacity and scaling ----------------------------------------------------

struct OpacityCase {
  float opacity;
  int alpha; // of the opaque red drawn, -1: nothing drawn
};
class CanvasBitmapOpacity : public testing::TestWithParam<OpacityCase> {};

TEST_P(CanvasBitmapOpacity, ScalesTheAlphaOrDrawsNothing) {
  TkpCanvasGdiPlus canvas(8, 8);
  auto bitmap = Solid(4, 4, kRed);
  // Source and destination have the same size, so no resampling disturbs the alpha that is
  // measured.
  canvas.DrawBitmap(bitmap.get(), {0, 0, 4, 4}, {0, 0, 4, 4}, GetParam().opacity, false);
  const uint32_t p = Px(canvas, 1, 1);
  if (GetParam().alpha < 0) {
    EXPECT_EQ(p, 0u);
    return;
  }
  // Half of 255 is 127.5, so the tolerance of 1 accepts either rounding.
  EXPECT_NEAR(static_cast<int>(Alpha(p)), GetParam().alpha, 1);
  EXPECT_EQ(Channel(p, 16), static_cast<int>(Alpha(p))); // red, premultiplied
  // The destination ends before column and row 4; the rest of the canvas must stay untouched.
  EXPECT_EQ(Px(canvas, 5, 5), 0u);
}

// Zero and negative opacities draw nothing, and values above 1 act like 1 instead of overflowing
// the alpha.
INSTANTIATE_TEST_SUITE_P(CanvasDrawBitmap, CanvasBitmapOpacity,
                         testing::Values(OpacityCase{0, -1}, OpacityCase{-1, -1},
                                         OpacityCase{0.5f, 127}, OpacityCase{1, 255},
                                         OpacityCase{1.5f, 255}));

TEST(CanvasDrawBitmap, HighSpeedScalesByNearestPixelsAndTheSourceRectangleIsCut) {
  TkpBitmap bitmap(2, 2);
  const uint32_t colors[4] = {kRed, kGreen, kBlue, 0xFFFFFFFF};
  // Pixels lie row by row: red and green on top, blue and white below.
  std::copy(colors, colors + 4, bitmap.Bits());
  TkpCanvasGdiPlus canvas(8, 8);
  // Two pixels stretched over eight make blocks of 4 x 4, so column 3 is the last of the red block
  // and column 4 the first of the green one.
  canvas.DrawBitmap(&bitmap, {0, 0, 2, 2}, {0, 0, 8, 8}, 1, true);
  EXPECT_EQ(Px(canvas, 0, 0), kRed);
  EXPECT_EQ(Px(canvas, 3, 3), kRed);
  EXPECT_EQ(Px(canvas, 4, 3), kGreen);
  EXPECT_EQ(Px(canvas, 3, 4), kBlue);
  EXPECT_EQ(Px(canvas, 7, 7), 0xFFFFFFFFu);

  canvas.Clear(0);
  canvas.DrawBitmap(&bitmap, {0, 0, 2, 2}, {0, 0, 8, 8}, 1, false); // smooth: colours blend
  // This pixel touches the point where the four blocks would meet, so blending has to bring in
  // green while some red remains.
  const uint32_t middle = Px(canvas, 3, 3);
  EXPECT_NE(middle, kRed);
  EXPECT_GT(Channel(middle, 16), 0);
  EXPECT_GT(Channel(middle, 8), 0);

  canvas.Clear(0);
  // Rectangles are given as left, top, right, bottom: {1, 0, 2, 1} is the single pixel in column
  // 1, row 0. The whole destination must be plain green, with nothing bleeding in from the
  // neighbours outside the source.
  canvas.DrawBitmapHigh(&bitmap, {1, 0, 2, 1}, {0, 0, 8, 8}, 1); // one source pixel only
  EXPECT_EQ(Px(canvas, 0, 0), kGreen);
  EXPECT_EQ(Px(canvas, 7, 7), kGreen);
}

TEST(CanvasDrawBitmap, NothingWithoutAPicture) {
  TkpCanvasGdiPlus canvas(4, 4);
  TkpBitmap empty(0, 0);
  canvas.DrawBitmap(nullptr, {0, 0, 1, 1}, {0, 0, 4, 4}, 1, false);
  canvas.DrawBitmap(&empty, {0, 0, 1, 1}, {0, 0, 4, 4}, 1, false);
  auto bitmap = Solid(4, 4, kRed);
  canvas.DrawBitmap(bitmap.get(), {5, 5, 9, 9}, {0, 0, 4, 4}, 1, false); // outside the picture
  // Converting NaN or an infinity to an integer is undefined in C++, so such a source must be
  // rejected or cut while its edges are still floats.
  canvas.DrawBitmap(bitmap.get(), {NAN, 0, 1e30f, -INFINITY}, {0, 0, 4, 4}, 1, false);
  // One check covers the four draws above, since ink left by one of them would still be there.
  EXPECT_FALSE(InkBounds(View(canvas)).any);
}

// --- colour adjustment -----------------------------------------------------------------------

TkpColorAdjust Adjust(int hue, int saturation, int brightness, int contrast, int gamma) {
  // The neutral setting is hue 0, saturation 100, brightness 0, contrast 100 and gamma 100.
  // Enabled is set here because the other values have no effect without it.
  TkpColorAdjust a;
  a.Enabled = true;
  a.Hue = hue, a.Saturation = saturation, a.Brightness = brightness;
  a.Contrast = contrast, a.Gamma = gamma;
  return a;
}

// The three channels differ, so a swap would show, and they are far enough from 255 that adding 25
// does not clip: 0x80 + 25 is 153.
constexpr uint32_t kMuted = 0xFF406080;

TEST(CanvasColorAdjust, NeutralValuesKeepThePictureAndBrightnessAddsATenth) {
  auto bitmap = Solid(4, 4, kMuted);
  TkpCanvasGdiPlus canvas(8, 8);
  canvas.DrawBitmapEx(bitmap.get(), {0, 0, 4, 4}, {0, 0, 4, 4}, 1, Adjust(0, 100, 0, 100, 100),
                      false);
  // Exact equality on purpose: neutral values must not cost even a rounding step.
  EXPECT_EQ(Px(canvas, 1, 1), kMuted);

  // Stretched and tiled alike: 0.1 of full intensity is 25 more in every colour channel.
  canvas.Clear(0);
  const TkpColorAdjust brighter = Adjust(0, 100, 10, 100, 100);
  canvas.DrawBitmapEx(bitmap.get(), {0, 0, 4, 4}, {0, 0, 4, 4}, 1, brighter, false);
  // The tiles go to the lower right quarter, so pixel (1, 1) still shows the stretched draw and
  // (6, 6) shows the tiled one.
  canvas.DrawTileBitmap(bitmap.get(), {0, 0, 4, 4}, {4, 4, 8, 8}, 1, brighter, false);
  for (uint32_t p : {Px(canvas, 1, 1), Px(canvas, 6, 6)}) {
    EXPECT_NEAR(Channel(p, 16), 0x40 + 25, 1);
    EXPECT_NEAR(Channel(p, 8), 0x60 + 25, 1);
    EXPECT_NEAR(Channel(p, 0), 0x80 + 25, 1);
    // Brightness moves the colours and must leave the alpha alone.
    EXPECT_EQ(Alpha(p), 255u);
  }
}

TEST(CanvasColorAdjust, SaturationZeroGreysAndOpacityZeroDrawsNothing) {
  auto bitmap = Solid(4, 4, kRed);
  TkpCanvasGdiPlus canvas(4, 4);
  // Saturation 0 gives the three channels one common value, weighted from the original colour.
  // Pure red leaves just the red weight: 0.3086 * 255 is about 78.7.
  canvas.DrawBitmapEx(bitmap.get(), {0, 0, 4, 4}, {0, 0, 4, 4}, 1, Adjust(0, 0, 0, 100, 100),
                      false);
  const uint32_t grey = Px(canvas, 1, 1);
  EXPECT_NEAR(Channel(grey, 16), Channel(grey, 8), 1);
  EXPECT_NEAR(Channel(grey, 8), Channel(grey, 0), 1);
  EXPECT_NEAR(Channel(grey, 16), 78, 2); // 0.3086 of full red

  canvas.Clear(0);
  // An opacity of 0 has to win over an enabled adjustment too.
  canvas.DrawBitmapEx(bitmap.get(), {0, 0, 4, 4}, {0, 0, 4, 4}, 0, Adjust(0, 0, 0, 100, 100),
                      false);
  EXPECT_FALSE(InkBounds(View(canvas)).any);
  // Without Enabled the adjustment is ignored.
  TkpColorAdjust off = Adjust(0, 0, 50, 100, 100);
  // Saturation 0 and brightness 50 would visibly change the red, so getting exact red back proves
  // that they were not applied.
  off.Enabled = false;
  canvas.DrawBitmapEx(bitmap.get(), {0, 0, 4, 4}, {0, 0, 4, 4}, 1, off, false);
  EXPECT_EQ(Px(canvas, 1, 1), kRed);
}

// --- tiles -----------------------------------------------------------------------------------

// 16 x 16 blue with a red top-left pixel, which marks where every tile starts.
plat::PixelBuffer MarkedTile() {
  plat::PixelBuffer p(16, 16, kBlue);
  p.at(0, 0) = kRed;
  return p;
}

TEST(CanvasTiles, BitmapTilesStartAtTheDestinationGifTilesAtTheOrigin) {
  testing_support::TempDir dir;
  TkpBitmap bitmap;
  bitmap.TakePixels(MarkedTile());
  TkpCanvasGdiPlus canvas(64, 48);
  const TkpColorAdjust none;
  // The tile pattern begins at (5, 5), so red markers fall on columns 5, 21 and 37 and on rows 5
  // and 21. The right and bottom edges are exclusive: pixel (44, 24) is painted, while column 45
  // and row 25 stay empty.
  canvas.DrawTileBitmap(&bitmap, {0, 0, 16, 16}, {5, 5, 45, 25}, 1, none, true);
  EXPECT_EQ(Px(canvas, 5, 5), kRed);
  EXPECT_EQ(Px(canvas, 21, 5), kRed);
  EXPECT_EQ(Px(canvas, 37, 21), kRed);
  EXPECT_EQ(Px(canvas, 6, 5), kBlue);
  EXPECT_EQ(Px(canvas, 44, 24), kBlue);
  EXPECT_EQ(Px(canvas, 4, 5), 0u);
  EXPECT_EQ(Px(canvas, 45, 5), 0u);
  EXPECT_EQ(Px(canvas, 5, 25), 0u);

  canvas.Clear(0);
  const int32_t gif = canvas.GifCreate(
      SaveFrames(dir, "tile.gif", {{MarkedTile(), 0}}, plat::gfx::ImageFormat::Gif));
  // Same rectangle, but now the markers sit on multiples of 16 and the rectangle merely cuts the
  // pattern. Pixels (5, 5) and (21, 21), which start a tile in the bitmap version, are blue here.
  canvas.GifDrawTileBitmap(gif, {0, 0, 16, 16}, {5, 5, 45, 25}, 1, none, true);
  EXPECT_EQ(Px(canvas, 16, 16), kRed);
  EXPECT_EQ(Px(canvas, 32, 16), kRed);
  EXPECT_EQ(Px(canvas, 5, 5), kBlue);
  EXPECT_EQ(Px(canvas, 21, 21), kBlue);
  // Tiling from the origin must not paint outside the destination, although a tile starts at this
  // pixel.
  EXPECT_EQ(Px(canvas, 0, 0), 0u);
  canvas.GifFree(gif);
}

TEST(CanvasTiles, OpacityWeakensTiles) {
  auto bitmap = Solid(4, 4, kRed);
  TkpCanvasGdiPlus canvas(8, 8);
  // Pixel (6, 6) belongs to the last of four tiles, so the opacity must reach the repeats and not
  // just the first copy.
  canvas.DrawTileBitmap(bitmap.get(), {0, 0, 4, 4}, {0, 0, 8, 8}, 0.5f, {}, false);
  EXPECT_NEAR(static_cast<int>(Alpha(Px(canvas, 6, 6))), 127, 1);
  canvas.Clear(0);
  canvas.DrawTileBitmap(bitmap.get(), {0, 0, 4, 4}, {0, 0, 8, 8}, 0, {}, false);
  EXPECT_FALSE(InkBounds(View(canvas)).any);
}

// --- multi-frame pictures --------------------------------------------------------------------

class CanvasGif : public testing::Test {
protected:
  // Has to stay declared above animation: members are initialised in this order, and SaveFrames
  // writes into the directory.
  testing_support::TempDir dir;
  TkpCanvasGdiPlus canvas{8, 8};
  // Each frame has its own colour, so one pixel tells which frame was drawn, and the longer last
  // delay shows that the delays keep their order.
  std::string animation = SaveFrames(
      dir, "anim.gif", {Frame(4, 4, kRed, 100), Frame(4, 4, kGreen, 100), Frame(4, 4, kBlue, 500)},
      plat::gfx::ImageFormat::Gif);
};

TEST_F(CanvasGif, FramesDelaysAndTheActiveFrame) {
  const int32_t gif = canvas.GifCreate(animation);
  // The calls below depend on a valid handle, so the test stops here without one.
  ASSERT_GT(gif, 0);
  EXPECT_EQ(canvas.GifWidth(gif), 4.0f);
  EXPECT_EQ(canvas.GifHeight(gif), 4.0f);
  TGUID dimension;
  bool is_time = false;
  int32_t frames = 0;
  // Fills in the dimension that GifSelectActiveFrame takes further down, so this call has to come
  // first.
  ASSERT_TRUE(canvas.GifSetFrameDimensionInfo(gif, dimension, is_time, frames));
  EXPECT_TRUE(is_time);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(dimension.D1, 0x6AEDBD6Du);

  // The array is longer than the animation and filled with -1, so a write past the third entry
  // would show.
  int32_t delays[5] = {-1, -1, -1, -1, -1};
  canvas.GifSetDefaultDelays(gif, delays, 5); // never more than the picture holds
  EXPECT_EQ(std::vector<int32_t>(delays, delays + 5),
            (std::vector<int32_t>{100, 100, 500, -1, -1}));

  // No frame has been selected yet, so the first one is drawn.
  canvas.GifDrawBitmapEx(gif, {0, 0, 4, 4}, {0, 0, 8, 8}, 1, {}, true);
  EXPECT_EQ(Px(canvas, 7, 7), kRed);
  canvas.GifSelectActiveFrame(gif, dimension, 1);
  canvas.GifDrawBitmapEx(gif, {0, 0, 4, 4}, {0, 0, 8, 8}, 1, {}, true);
  EXPECT_EQ(Px(canvas, 7, 7), kGreen);
  canvas.GifSelectActiveFrame(gif, dimension, 7); // no such frame
  // The failed selection must keep frame 1 active. Half-opaque green over opaque green gives 255
  // again, while another frame would pull the green channel down to about half.
  canvas.DrawGpBitmap(static_cast<uint32_t>(gif), {0, 0, 4, 4}, {0, 0, 4, 4}, 0.5f, true);
  EXPECT_NEAR(static_cast<int>(Channel(Px(canvas, 1, 1), 8)), 255, 1); // green over green

  canvas.GifFree(gif);
  // A freed handle behaves like an unknown one: size 0 and no frame information.
  EXPECT_EQ(canvas.GifWidth(gif), 0.0f);
  EXPECT_FALSE(canvas.GifSetFrameDimensionInfo(gif, dimension, is_time, frames));
}

TEST_F(CanvasGif, PagesMissingFilesAndBadHandles) {
  const int32_t tiff = canvas.GifCreate(SaveFrames(
      dir, "pages.tif", {Frame(4, 4, kRed), Frame(4, 4, kBlue)}, plat::gfx::ImageFormat::Tiff));
  TGUID dimension;
  // Starts as the opposite of the expected value, so the call has to write it.
  bool is_time = true;
  int32_t frames = 0;
  ASSERT_TRUE(canvas.GifSetFrameDimensionInfo(tiff, dimension, is_time, frames));
  EXPECT_FALSE(is_time);
  EXPECT_EQ(frames, 2);
  int32_t delays[2] = {-1, -1};
  canvas.GifSetDefaultDelays(tiff, delays, 2); // pages have no delays
  EXPECT_EQ(delays[0], -1);
  canvas.GifFree(tiff);

  // An empty name gives no handle, unlike a missing file below. A positive handle therefore does
  // not prove that a picture was loaded; the width or GifSetFrameDimensionInfo tells.
  EXPECT_EQ(canvas.GifCreate(""), 0);
  const int32_t missing = canvas.GifCreate((dir / "missing.gif").string());
  EXPECT_GT(missing, 0); // a handle all the same, of a picture without size
  EXPECT_EQ(canvas.GifWidth(missing), 0.0f);
  EXPECT_FALSE(canvas.GifSetFrameDimensionInfo(missing, dimension, is_time, frames));
  canvas.GifFree(missing);
  // Zero, a negative number and a number this test was not given: queries answer 0, and drawing,
  // reading delays and freeing do nothing.
  for (int32_t bad : {0, -3, 123456}) {
    EXPECT_EQ(canvas.GifHeight(bad), 0.0f);
    canvas.GifDrawBitmapEx(bad, {0, 0, 4, 4}, {0, 0, 4, 4}, 1, {}, false);
    canvas.GifSetDefaultDelays(bad, delays, 2);
    canvas.GifFree(bad);
  }
  EXPECT_FALSE(InkBounds(View(canvas)).any);
}

// --- strips ----------------------------------------------------------------------------------

struct StripCase {
  int width, height;
  bool stacked;
};
class CanvasStrip : public testing::TestWithParam<StripCase> {};

// The same expectations hold for both shapes: a wide strip is cut into columns and a tall one into
// rows, each time into three frames of 100 x 100.
TEST_P(CanvasStrip, CutsThreeFramesInOrder) {
  testing_support::TempDir dir;
  const StripCase c = GetParam();
  const std::string path =
      SavePng(dir, "strip.png", Bands(c.width, c.height, {kRed, kGreen, kBlue}, c.stacked));
  TkpBitmap a, b, d;
  // The null entry still uses up its place: d must get the third band, blue, and not the second.
  TkpBitmap *frames[] = {&a, nullptr, &d};
  TkpCanvasGdiPlus canvas(1, 1);
  canvas.LoadListPicFormFile(frames, 3, path);
  EXPECT_EQ(a.Width(), 100);
  EXPECT_EQ(a.Height(), 100);
  EXPECT_EQ(a.Pixels(50, 50), kRed);
  EXPECT_EQ(b.Width(), 0); // a missing entry is skipped
  // Opposite corners are checked because a cut that is off by one pixel would let green in at the
  // first one.
  EXPECT_EQ(d.Pixels(0, 0), kBlue);
  EXPECT_EQ(d.Pixels(99, 99), kBlue);
}

INSTANTIATE_TEST_SUITE_P(LoadListPicFormFile, CanvasStrip,
                         testing::Values(StripCase{300, 100, false}, StripCase{100, 300, true}));

TEST(CanvasStrip, AMissingFileGivesFramesOfAnEmptyPicture) {
  TkpBitmap a, b, c;
  TkpBitmap *frames[] = {&a, &b, &c};
  TkpCanvasGdiPlus canvas(1, 1);
  canvas.LoadListPicFormFile(frames, 3, "/nonexistent/strip.png");
  // Frames of a file that cannot be read become 1 x 1 and transparent, so callers find a valid
  // bitmap and not an empty one.
  EXPECT_EQ(a.Width(), 1);
  EXPECT_EQ(a.Height(), 1);
  EXPECT_EQ(c.Pixels(0, 0), 0u);
  TkpBitmap untouched(5, 5);
  TkpBitmap *one[] = {&untouched};
  // With a count of 0 no entry is touched, not even to put the empty picture there.
  canvas.LoadListPicFormFile(one, 0, "/nonexistent/strip.png");
  EXPECT_EQ(untouched.Width(), 5);
}

TEST(CanvasStrip, FilesJoinSideBySideAtTheFirstPicturesSize) {
  testing_support::TempDir dir;
  TkpWideStringList files;
  // The first picture sets the frame size: three files of 32 columns each make a result of 96 x
  // 32.
  files.Add(Utf8ToWide(SavePng(dir, "a.png", plat::PixelBuffer(32, 32, kRed))));
  files.Add(Utf8ToWide(SavePng(dir, "b.png", Bands(64, 64, {kGreen, kBlue}, false))));
  files.Add(Utf8ToWide((dir / "missing.png").string()));
  TkpBitmap bitmap;
  TkpBitmap *target = &bitmap;
  TkpCanvasGdiPlus canvas(1, 1);
  canvas.LoadListPicFromStrings(target, &files, false);
  EXPECT_EQ(bitmap.Width(), 96);
  EXPECT_EQ(bitmap.Height(), 32);
  EXPECT_EQ(bitmap.Pixels(10, 10), kRed);
  // The second frame covers columns 32 to 63. Its picture is halved from 64 to 32, so green takes
  // columns 32 to 47 and blue 48 to 63.
  EXPECT_EQ(bitmap.Pixels(36, 16), kGreen); // the second picture shrunk into its frame
  EXPECT_EQ(bitmap.Pixels(60, 16), kBlue);
  EXPECT_EQ(bitmap.Pixels(80, 16), 0u); // a missing file leaves its frame

  canvas.LoadListPicFromStrings(target, &files, true); // mirrored
  // Both columns lie in the second frame, where mirroring swaps the green and the blue half.
  EXPECT_EQ(bitmap.Pixels(36, 16), kBlue);
  EXPECT_EQ(bitmap.Pixels(60, 16), kGreen);

  TkpWideStringList one;
  one.Add(files.Get(1));
  // Without joining there is no scaling either: the picture keeps its 64 x 64, and the previous
  // result of 96 x 32 is replaced.
  canvas.LoadListPicFromStrings(target, &one, false); // one file is loaded as it is
  EXPECT_EQ(bitmap.Width(), 64);
  EXPECT_EQ(bitmap.Height(), 64);
}

TEST(CanvasStrip, PictureSizeOfAFile) {
  testing_support::TempDir dir;
  TkpCanvasGdiPlus canvas(1, 1);
  int32_t w = -1, h = -1;
  canvas.GetPicWH(Utf8ToWide(SavePng(dir, "p.png", plat::PixelBuffer(30, 20, kRed))), w, h);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 20);
  // Both variables still hold 30 and 20 here, so the zeros show that a failure overwrites them.
  canvas.GetPicWH(u"/nonexistent.png", w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

// --- canvases on bitmaps ---------------------------------------------------------------------

TEST(CanvasThumbnail, DrawsTheWholeBitmapScaledToTheWidth) {
  TkpBitmap source;
  source.TakePixels(Bands(256, 256, {kRed, kBlue}, false));
  TkpBitmap target(64, 64);
  TkpCanvasGdiPlus canvas(&target);
  // The whole 256 columns shrink to 64, so the border between red and blue moves from column 128
  // to 32. The canvas draws straight into target, which is why the results are read from there.
  canvas.DrawThumbnail(&source, 64, 64);
  EXPECT_EQ(target.Pixels(10, 30), kRed);
  EXPECT_EQ(target.Pixels(50, 30), kBlue);
  EXPECT_EQ(target.Pixels(63, 63), kBlue);

  TkpCanvasGdiPlus buffered(64, 64); // only canvases on bitmaps draw thumbnails
  buffered.DrawThumbnail(&source, 64, 64);
  EXPECT_FALSE(InkBounds(View(buffered)).any);
}

TEST(CanvasFlipBitmap, DrawsTheUpperRowsTurnedBelowThemselves) {
  TkpBitmap bitmap(2, 20);
  // Each row gets its own red level, ten times its number, so a pixel tells which row it came
  // from. Row 19 gives 190, which still fits the 8 bits.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 2; ++x)
      bitmap.Bits()[y * 2 + x] = 0xFF000000u | static_cast<uint32_t>(y * 10) << 16;
  TkpCanvasGdiPlus canvas(&bitmap);
  canvas.FlipBitmap(6, 4); // 10 rows, flipped top to bottom, drawn from row 9
  // Row 9 + k takes the former row 9 - k: row 9 keeps 90 and row 18 gets the 0 of row 0. Rows 8
  // and 19 held 80 and 190 before, so what lies outside the copy is emptied.
  EXPECT_EQ(bitmap.Pixels(0, 8), 0u);
  EXPECT_EQ(bitmap.Pixels(0, 9), 0xFF000000u | 90u << 16);
  EXPECT_EQ(bitmap.Pixels(1, 18), 0xFF000000u);
  EXPECT_EQ(bitmap.Pixels(0, 19), 0u);
}

// A picture made of the operations above, checked by eye once.
TEST(CanvasPictureReference, StretchedTiledAndAdjustedPictures) {
  TkpBitmap tile;
  tile.TakePixels(Bands(8, 8, {kRed, 0x80FFFFFF, kBlue}, false));
  TkpCanvasGdiPlus canvas(64, 32);
  // An opaque dark ground lets the translucent parts of the pictures show up as mixed colours.
  canvas.Clear(0xFF303030);
  // Eight pixels over 28 is a factor of 3.5, so this part depends on the smooth filter.
  canvas.DrawBitmap(&tile, {0, 0, 8, 8}, {2, 2, 30, 30}, 1, false);
  canvas.DrawTileBitmap(&tile, {0, 0, 8, 8}, {34, 2, 62, 14}, 0.7f, Adjust(90, 100, 0, 100, 100),
                        true);
  canvas.DrawBitmapEx(&tile, {0, 0, 8, 8}, {34, 18, 62, 30}, 1, Adjust(0, 0, 20, 100, 100), true);
  // The comparison covers the whole surface, so a change to the calls above also needs a new
  // reference picture.
  EXPECT_TRUE(MatchesReference(View(canvas), "pictures"));
}

} // namespace
