/*
 * Tests how bitmaps are loaded, shrunk to thumbnails and saved through the image filter, and how
 * the raster layer starts and stops. Pictures are mostly built in memory, encoded, written to a
 * temporary directory and read back through TkpBitmap. Their marked corners show which frame was
 * taken and where a turn put a pixel. One test swaps the shared default filter class and has to
 * put it back, because bitmap loads in other tests go through it as well.
 */
#include "component_text.h"

#include "platform/gfx/color.h"
#include "platform/gfx/image_codec.h"
#include "rtl/class_builder.h"
#include "tests/platform/gfx_fixtures.h"
#include "tests/support/temp_dir.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_filter.h"

#include <gtest/gtest.h>

using plat::gfx::ImageFormat;
using namespace test_support;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// A W x H picture: red, with a blue top-left pixel and a green bottom-right one, so turns and
// flips show.
plat::PixelBuffer Marked(int width, int height) {
  // Needs a width and height of at least 1; green is written last, so a 1 x 1 picture would be
  // green.
  plat::PixelBuffer p(width, height, kRed);
  p.at(0, 0) = kBlue;
  p.at(width - 1, height - 1) = kGreen;
  return p;
}

std::vector<uint8_t> Encode(const plat::PixelBuffer &p, ImageFormat format) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(plat::gfx::encode_image(p.view(), format, bytes, {100}));
  return bytes;
}

std::vector<uint8_t> EncodeFrames(ImageFormat format) {
  std::vector<plat::gfx::ImageFrame> frames(2);
  // The frames differ at (0, 0), blue against green, and at (3, 2), red against green; these two
  // probes tell which frame was loaded.
  frames[0].pixels = Marked(6, 4);
  frames[0].delay_ms = 100;
  frames[1].pixels = plat::PixelBuffer(6, 4, kGreen);
  frames[1].delay_ms = 100;
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(plat::gfx::encode_frames(frames, format, bytes));
  return bytes;
}

class BitmapFiles : public testing::Test {
protected:
  WideString Write(const std::string &name, const std::vector<uint8_t> &bytes) {
    const auto path = m_dir / name;
    testing_support::WriteFile(path, {reinterpret_cast<const char *>(bytes.data()), bytes.size()});
    return Utf8ToWide(path.string());
  }
  // Only forms the path and creates nothing, so it serves both for files that must be missing and
  // for files about to be saved.
  WideString Path(const std::string &name) { return Utf8ToWide((m_dir / name).string()); }
  std::vector<uint8_t> Read(const WideString &path) {
    const std::string text = testing_support::ReadFile(WideToUtf8(path));
    return {text.begin(), text.end()};
  }

  testing_support::TempDir m_dir;
};

// Near: JPEG is lossy, everything else exact.
void ExpectColor(uint32_t pixel, uint32_t expected, int tolerance) {
  // The bound of EXPECT_NEAR is inclusive, so a tolerance of 0 asks for an exact match in each
  // channel, alpha included.
  for (int shift : {24, 16, 8, 0})
    EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF),
                static_cast<int>((expected >> shift) & 0xFF), tolerance)
        << std::hex << pixel << " vs " << expected;
}

// The make member is a plain function pointer, so the lambdas in the case list cannot capture. The
// picture is encoded when the test runs, and a failed encoding therefore counts against that test.
struct FormatCase {
  const char *name;
  std::vector<uint8_t> (*make)();
  int tolerance;
};

class BitmapFormats : public BitmapFiles, public testing::WithParamInterface<FormatCase> {};

TEST_P(BitmapFormats, LoadWithSizePixelsAndTheFirstFrame) {
  const WideString path = Write(GetParam().name, GetParam().make());
  TkpBitmap bitmap(1, 1);
  // Attached before the load and after construction, so it counts the load alone; a load that
  // changes both size and pixels still has to notify exactly once.
  auto changes = CountChanges(bitmap);
  ASSERT_TRUE(bitmap.LoadFromFile(path));
  EXPECT_EQ(*changes, 1);
  ASSERT_EQ(bitmap.Width(), 6);
  ASSERT_EQ(bitmap.Height(), 4);
  const int t = GetParam().tolerance;
  ExpectColor(bitmap.Pixels(0, 0), kBlue, t);
  ExpectColor(bitmap.Pixels(3, 2), kRed, t);
  ExpectColor(bitmap.Pixels(5, 3), kGreen, t); // the first frame, not the all-green second one
  // The filter finds the size from the path alone, and it must agree with the loaded bitmap.
  EXPECT_EQ(NewDefaultFilter()->GetImageSize(path), (TkpPoint{6, 4}));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BitmapFormats,
    testing::Values(
        FormatCase{"a.png", [] { return Encode(Marked(6, 4), ImageFormat::Png); }, 0},
        // Coloured single pixels blur in JPEG's colour subsampling: the tolerance is wide.
        FormatCase{"a.jpg",
                   [] {
                     // Uses 2 x 2 blocks at even coordinates, blue over x 0..1, y 0..1 and green
                     // over x 4..5, y 2..3. Colour stored at half resolution then averages equal
                     // pixels, which keeps the probes at (0, 0) and (5, 3) recognisable.
                     plat::PixelBuffer p(6, 4, kRed);
                     for (int y = 0; y < 4; ++y)
                       for (int x = 0; x < 6; ++x)
                         p.at(x, y) = x < 2 && y < 2 ? kBlue : x >= 4 && y >= 2 ? kGreen : kRed;
                     return Encode(p, ImageFormat::Jpeg);
                   },
                   60},
        FormatCase{"a.gif", [] { return EncodeFrames(ImageFormat::Gif); }, 0},
        FormatCase{"a.tif", [] { return EncodeFrames(ImageFormat::Tiff); }, 0},
        FormatCase{"a.bmp", [] { return Encode(Marked(6, 4), ImageFormat::Bmp); }, 0},
        FormatCase{
            "a.ico",
            [] {
              return gfx_fixtures::make_ico({{6, 4, 32, Encode(Marked(6, 4), ImageFormat::Png)}});
            },
            0}));

TEST_F(BitmapFiles, AMissingFileOrNoPictureChangesNothing) {
  // Three failures in a row on one bitmap: no file, a file whose content is no picture despite its
  // extension, and an empty path. None of them may notify or touch the red pixels.
  TkpBitmap bitmap(2, 2);
  bitmap.Clear(kRed);
  auto changes = CountChanges(bitmap);
  EXPECT_FALSE(bitmap.LoadFromFile(Path("missing.png")));
  EXPECT_FALSE(bitmap.LoadFromFile(Write("text.png", {'n', 'o', 'p', 'e'})));
  EXPECT_FALSE(bitmap.LoadFromFile(u""));
  EXPECT_EQ(*changes, 0);
  EXPECT_EQ(bitmap.Pixels(1, 1), kRed);
  EXPECT_EQ(NewDefaultFilter()->GetImageSize(Path("missing.png")), (TkpPoint{0, 0}));
}

TEST_F(BitmapFiles, LoadFromFileNoChangeStaysQuiet) {
  const WideString path = Write("a.png", Encode(Marked(6, 4), ImageFormat::Png));
  TkpBitmap bitmap(0, 0);
  // The handler is attached and must still count 0, although the width goes from 0 to 6.
  auto changes = CountChanges(bitmap);
  ASSERT_TRUE(bitmap.LoadFromFileNoChange(path));
  EXPECT_EQ(bitmap.Width(), 6);
  EXPECT_EQ(*changes, 0);
}

// For a 200 x 100 source, a clockwise quarter turn sends (x, y) to (99 - y, x), so blue moves from
// (0, 0) to (99, 0) in a 100 x 200 result. A half turn sends it to (199, 99), three quarters to
// (0, 199).
struct LoadTurnCase {
  float rotate;
  int width, height;
  int blue_x, blue_y; // where the top-left blue pixel lands
};
class BitmapLoadTurn : public BitmapFiles, public testing::WithParamInterface<LoadTurnCase> {};

TEST_P(BitmapLoadTurn, TurnsClockwiseWhileLoading) {
  // The sides differ, so a turn that forgot to swap width and height would show in the size
  // checks.
  const WideString path = Write("a.png", Encode(Marked(200, 100), ImageFormat::Png));
  TkpBitmap bitmap(200, 100);
  ASSERT_TRUE(bitmap.LoadFromFile(path, GetParam().rotate));
  ASSERT_EQ(bitmap.Width(), GetParam().width);
  ASSERT_EQ(bitmap.Height(), GetParam().height);
  EXPECT_EQ(bitmap.Pixels(GetParam().blue_x, GetParam().blue_y), kBlue);
}

// Angles outside 0 to 360 wrap round: 450 expects the same as 90, and -90 the same as 270.
INSTANTIATE_TEST_SUITE_P(
    Angles, BitmapLoadTurn,
    testing::Values(LoadTurnCase{0, 200, 100, 0, 0}, LoadTurnCase{90, 100, 200, 99, 0},
                    LoadTurnCase{450, 100, 200, 99, 0}, LoadTurnCase{180, 200, 100, 199, 99},
                    LoadTurnCase{-90, 100, 200, 0, 199}, LoadTurnCase{270, 100, 200, 0, 199}));

TEST_F(BitmapFiles, AnyOtherAngleTurnsAboutTheCentreWithTransparentCorners) {
  const WideString path =
      Write("square.png", Encode(plat::PixelBuffer(100, 100, kRed), ImageFormat::Png));
  TkpBitmap bitmap(0, 0);
  ASSERT_TRUE(bitmap.LoadFromFile(path, 45));
  // The result is the bounding box of the turned square: 100 * (cos 45 + sin 45) = 141.4, cut to
  // 141. The turned square reaches the box only at the middle of its sides, so (1, 1) stays
  // transparent while the centre is red.
  EXPECT_EQ(bitmap.Width(), 141);
  EXPECT_EQ(bitmap.Height(), 141);
  EXPECT_EQ(bitmap.Pixels(70, 70), kRed);
  EXPECT_EQ(bitmap.Pixels(1, 1), 0u);
}

TEST_F(BitmapFiles, ThumbnailsShrinkToTheBoxButNeverGrow) {
  const WideString big = Write("big.png", Encode(Marked(640, 480), ImageFormat::Png));
  const WideString small = Write("small.jpg", Encode(Marked(32, 16), ImageFormat::Jpeg));
  TkpBitmap bitmap(0, 0);
  auto changes = CountChanges(bitmap);
  // The side that needs the stronger reduction sets the scale for both: 640 / 64 = 10 and 480 / 64
  // = 7.5, so 10 is used and the result is 64 x 48.
  ASSERT_TRUE(bitmap.LoadThumbnailFromFile(big, 64, 64, false));
  EXPECT_EQ(bitmap.Width(), 64);
  EXPECT_EQ(bitmap.Height(), 48);
  ExpectColor(bitmap.Pixels(32, 24), kRed, 0);
  EXPECT_EQ(*changes, 1);
  // At 32 x 16 the picture already fits the box and keeps its size.
  ASSERT_TRUE(bitmap.LoadThumbnailFromFile(small, 64, 64, true));
  EXPECT_EQ(bitmap.Width(), 32);
  EXPECT_EQ(bitmap.Height(), 16);

  int width = -1, height = -1;
  // Here the height decides, as 480 / 50 = 9.6 is more than 640 / 100 = 6.4. The two output
  // arguments receive the size of the source picture, not of the thumbnail.
  ASSERT_TRUE(bitmap.LoadThumbnailFromFile2(big, 100, 50, false, width, height));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(bitmap.Width(), 67); // 640 / 9.6, rounded
  EXPECT_EQ(bitmap.Height(), 50);
  // This file can be read but holds no picture, which sets the reported width to 0; the missing
  // file below leaves it untouched.
  EXPECT_FALSE(
      bitmap.LoadThumbnailFromFile2(Write("junk.png", {1, 2, 3}), 10, 10, false, width, height));
  EXPECT_EQ(width, 0);
  width = 5;
  EXPECT_FALSE(bitmap.LoadThumbnailFromFile2(Path("missing.png"), 10, 10, false, width, height));
  EXPECT_EQ(width, 5); // the file could not be read: left as it was
}

TEST_F(BitmapFiles, SaveToFileChoosesTheFormatByExtension) {
  TOwned<TkpBitmap> bitmap(new TkpBitmap(8, 8));
  bitmap->Clear(0x80FF0000u);
  // The upper-case names show that the extension is matched without regard to case. The format is
  // judged from the written bytes, not from the name.
  for (const auto &[name, format] :
       std::vector<std::pair<std::string, ImageFormat>>{{"a.PNG", ImageFormat::Png},
                                                        {"a.JPG", ImageFormat::Jpeg},
                                                        {"a.jpeg", ImageFormat::Jpeg},
                                                        {"a.bmp", ImageFormat::Bmp},
                                                        {"a.tiff", ImageFormat::Tiff},
                                                        {"a.gif", ImageFormat::Gif}}) {
    bitmap->SaveToFile(Path(name));
    EXPECT_EQ(plat::gfx::sniff_image_format(Read(Path(name))), format) << name;
  }
  // An extension without an encoder is not replaced by another format: no file appears at all.
  bitmap->SaveToFile(Path("a.webp"));
  EXPECT_FALSE(std::filesystem::exists(m_dir / "a.webp"));

  TkpBitmap back(0, 0);
  ASSERT_TRUE(back.LoadFromFile(Path("a.PNG")));
  // Clear takes straight colour while the stored words are premultiplied: red becomes 255 * 128 /
  // 255 = 128, so 0x80FF0000 reads back as 0x80800000.
  EXPECT_EQ(back.Pixels(7, 7), 0x80800000u); // PNG keeps alpha
}

TEST_F(BitmapFiles, QualityOptionsReachTheJpegEncoder) {
  TkpBitmap bitmap(0, 0);
  ASSERT_TRUE(bitmap.LoadFromFile(Write("p.png", Encode(Marked(64, 64), ImageFormat::Png))));
  auto saved_size = [&](const char *name, const std::string &params) {
    bitmap.SaveToFile(Path(name), params);
    return Read(Path(name)).size();
  };
  const size_t best = saved_size("best.jpg", "quality=100");
  // Other keys are passed over and the later of two quality entries counts, so this saves at 10.
  // The next check relies on that, expecting the same size from the fallback for files.
  const size_t worst = saved_size("worst.jpg", "size=3 quality=5 quality=10");
  EXPECT_GT(best, worst);
  EXPECT_EQ(saved_size("word.jpg", "quality=high"), worst); // not a number: 10 for files

  auto streamed_size = [&](const std::string &params) {
    TMemoryStream stream;
    // The format comes from the last argument here, as a stream has no file name to take it from.
    NewDefaultFilter()->SaveToStream(stream, bitmap, params, "JPG");
    EXPECT_EQ(plat::gfx::sniff_image_format(stream.Bytes()), ImageFormat::Jpeg);
    return stream.Size();
  };
  EXPECT_EQ(streamed_size("quality=high"), streamed_size("quality=0")); // 0 for streams
  EXPECT_GT(streamed_size("quality=100"), streamed_size("quality=0"));

  TMemoryStream other;
  // An unknown format falls back to PNG for a stream, unlike SaveToFile, which writes nothing.
  NewDefaultFilter()->SaveToStream(other, bitmap, {}, "webp");
  EXPECT_EQ(plat::gfx::sniff_image_format(other.Bytes()), ImageFormat::Png);
}

// A filter that records what it is asked, to show that bitmaps go through the default class.
class TRecordingFilter : public TkpFilterGdiPlus {
  TAMSEL_CLASS(TRecordingFilter, TkpFilterGdiPlus)
public:
  // Static because the filter object is made inside the load, where the test cannot reach it.
  static inline int loads = 0;
  bool LoadFromFile(WideStringView file_name, TkpBitmap &bitmap, float rotate) override {
    ++loads;
    return TkpFilterGdiPlus::LoadFromFile(file_name, bitmap, rotate);
  }
};

TAMSEL_PUBLISH(TRecordingFilter, b) {}

TEST_F(BitmapFiles, EveryLoadGoesThroughTheDefaultFilterClass) {
  EXPECT_EQ(&DefaultFilterClass(), &TkpFilterGdiPlus::StaticClassInfo());
  // The setter refuses a class that is not a filter as well as one that cannot be instantiated,
  // and reports this by returning false.
  EXPECT_FALSE(SetDefaultFilterClass(TkpBitmap::StaticClassInfo()));
  EXPECT_FALSE(SetDefaultFilterClass(TkpFilter::StaticClassInfo())); // abstract
  ASSERT_TRUE(SetDefaultFilterClass(TRecordingFilter::StaticClassInfo()));
  TkpBitmap bitmap(0, 0);
  EXPECT_TRUE(bitmap.LoadFromFile(Write("a.png", Encode(Marked(6, 4), ImageFormat::Png))));
  EXPECT_EQ(TRecordingFilter::loads, 1);
  // Puts the default back for later tests. The checks since the swap are EXPECTs, which carry on
  // after a failure, so this line is reached even when one of them fails.
  SetDefaultFilterClass(TkpFilterGdiPlus::StaticClassInfo());
  EXPECT_EQ(NewDefaultFilter()->GetFileTypes(),
            "*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.gif;*.ico");
}

TEST(RasterStartup, EncodersByExactMimeTypeAndARestartableLayer) {
  ImageFormat format = ImageFormat::Unknown;
  // The MIME type has to match exactly, case included, and -1 means there is no such encoder. The
  // format argument may be left out.
  EXPECT_EQ(FindImageEncoder("image/png", &format), 4);
  EXPECT_EQ(format, ImageFormat::Png);
  EXPECT_EQ(FindImageEncoder("image/jpeg"), 1);
  EXPECT_EQ(FindImageEncoder("IMAGE/PNG"), -1);
  EXPECT_EQ(FindImageEncoder("image/webp"), -1);

  FreeGDIP(); // not started: nothing
  EXPECT_FALSE(GdiPlusStarted());
  InitGDIP();
  // Starting is not counted: after two InitGDIP calls a single FreeGDIP stops the layer.
  InitGDIP();
  EXPECT_TRUE(GdiPlusStarted());
  FreeGDIP();
  EXPECT_FALSE(GdiPlusStarted());
  // The layer can be started again after a stop; the FreeGDIP that follows leaves it stopped at
  // the end of the test, as it was at the start.
  InitGDIP();
  EXPECT_TRUE(GdiPlusStarted());
  FreeGDIP();
  EXPECT_FALSE(GdiPlusStarted());
}

} // namespace
