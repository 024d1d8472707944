/*
 * Checks the image codecs in two ways: pictures encoded here must decode to the same pixels, and
 * files put together by the separate writers in gfx_fixtures must decode to known ones, so a
 * mistake shared by our encoder and decoder still shows. Many cases go through Decode and compare
 * premultiplied ARGB words, exactly or with Near where a format loses precision. Later cases feed
 * truncated, corrupted and oversized input and expect a refusal or a well-formed image. The last
 * ones cover format names, quality options, saving and scaled decoding.
 */
#include "platform/gfx/color.h"
#include "platform/gfx/image_codec.h"
#include "tests/platform/gfx_fixtures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace gfx_fixtures;
using plat::PixelBuffer;
using plat::gfx::Image;
using plat::gfx::ImageFormat;

// ARGB words. They are opaque, so their straight and premultiplied forms are the same.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// A failed decode marks the test as failed but still returns, with an empty image. Many callers
// therefore assert the size before they read a pixel.
Image Decode(const Bytes &bytes) {
  Image image;
  EXPECT_TRUE(plat::gfx::decode_image(bytes, image));
  return image;
}

// Channels of two words differ by at most Tolerance.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  // Compares all four bytes, alpha included. The casts to int keep a negative difference from
  // wrapping: 0x10 against 0x20 is 16 apart.
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        tolerance)
      return false;
  return true;
}

// A picture with every kind of pixel the formats must keep: opaque, half and fully transparent.
PixelBuffer MixedPicture() {
  PixelBuffer p = gradient_picture(7, 5);
  // Premultiplied here because PixelBuffer holds premultiplied words. Half alpha makes the red
  // 0xFF about 0x80.
  p.at(1, 1) = plat::gfx::premultiply(0x80FF8040);
  p.at(2, 1) = 0;
  p.at(3, 4) = plat::gfx::premultiply(0x4000FF00);
  return p;
}

// ---- round trips through our encoders ------------------------------------------------------

struct RoundTrip {
  ImageFormat format;
  int tolerance; // per channel, in premultiplied words
  // When false, the test uses the opaque gradient alone, as the format can't hold partial alpha.
  bool keeps_alpha;
};

class CodecRoundTrip : public testing::TestWithParam<RoundTrip> {};

// Sniffing, probing and decoding read the same bytes and must agree on format and size. The 7 x 5
// size is odd both ways, so a mix-up of width and height or of row padding shows.
TEST_P(CodecRoundTrip, KeepsSizeAndPixels) {
  const RoundTrip c = GetParam();
  const PixelBuffer source = c.keeps_alpha ? MixedPicture() : gradient_picture(7, 5);
  Bytes bytes;
  // The 100 is the quality, which keeps the JPEG loss within its tolerance.
  ASSERT_TRUE(plat::gfx::encode_image(source.view(), c.format, bytes, {100}));
  EXPECT_EQ(plat::gfx::sniff_image_format(bytes), c.format);
  plat::gfx::ImageInfo info;
  ASSERT_TRUE(plat::gfx::probe_image(bytes, info));
  EXPECT_EQ(info.format, c.format);
  EXPECT_EQ(info.width, 7);
  EXPECT_EQ(info.height, 5);
  const Image image = Decode(bytes);
  EXPECT_EQ(image.format, c.format);
  ASSERT_EQ(image.width(), 7);
  ASSERT_EQ(image.height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_PRED3(Near, image.pixels().at(x, y), source.at(x, y), c.tolerance)
          << "at " << x << "," << y;
}

// PNG, TIFF and GIF must be exact. GIF can be, as the picture's 35 pixels fit in a table of 256
// colours. JPEG is lossy and gets 12 per channel, BMP gets 2.
INSTANTIATE_TEST_SUITE_P(Formats, CodecRoundTrip,
                         testing::Values(RoundTrip{ImageFormat::Png, 0, true},
                                         RoundTrip{ImageFormat::Bmp, 2, true},
                                         RoundTrip{ImageFormat::Tiff, 0, true},
                                         RoundTrip{ImageFormat::Jpeg, 12, false},
                                         RoundTrip{ImageFormat::Gif, 0, false}));

// GIF has no partial alpha, so each pixel is cut at half: 0x60 (96) becomes clear and 0xC0 (192)
// opaque. The last pixel must come back as full blue, so its colour is divided by its alpha before
// it is stored.
TEST(GifEncode, KeepsBinaryTransparency) {
  PixelBuffer source(4, 1, kRed);
  source.at(1, 0) = 0;                                  // transparent
  source.at(2, 0) = plat::gfx::premultiply(0x60FFFFFF); // below half: transparent
  source.at(3, 0) = plat::gfx::premultiply(0xC00000FF); // above half: opaque
  Bytes bytes;
  ASSERT_TRUE(plat::gfx::encode_image(source.view(), ImageFormat::Gif, bytes));
  const Image image = Decode(bytes);
  ASSERT_EQ(image.width(), 4);
  EXPECT_EQ(image.pixels().at(0, 0), kRed);
  EXPECT_EQ(image.pixels().at(1, 0), 0u);
  EXPECT_EQ(image.pixels().at(2, 0), 0u);
  EXPECT_EQ(image.pixels().at(3, 0), kBlue);
}

// The picture has 64 * 64 = 4096 different colours for at most 256 table entries, about 16 to
// each. A channel may therefore be off by 24, but no more.
TEST(GifEncode, ManyColoursGetACloseMedianCutPalette) {
  PixelBuffer source(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      source.at(x, y) = plat::gfx::make_argb(255, x * 4, y * 4, (x + y) * 2);
  Bytes bytes;
  ASSERT_TRUE(plat::gfx::encode_image(source.view(), ImageFormat::Gif, bytes));
  const Image image = Decode(bytes);
  ASSERT_EQ(image.width(), 64);
  for (int y = 0; y < 64; y += 7)
    for (int x = 0; x < 64; x += 5)
      EXPECT_PRED3(Near, image.pixels().at(x, y), source.at(x, y), 24);
}

// Made with libjpeg: 8 x 8 pictures of one colour, grey 100 and (Adobe's inverted CMYK) red.
const uint8_t kGreyJpeg[] = {
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
    0x00, 0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08,
    0x00, 0x08, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0xFF, 0xC4, 0x00, 0x14,
    0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x0F, 0xBF, 0xFF, 0xD9,
};
const uint8_t kAdobeCmykRedJpeg[] = {
    0xFF, 0xD8, 0xFF, 0xEE, 0x00, 0x0E, 0x41, 0x64, 0x6F, 0x62, 0x65, 0x00, 0x64, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFF, 0xC0, 0x00,
    0x14, 0x08, 0x00, 0x08, 0x00, 0x08, 0x04, 0x43, 0x11, 0x00, 0x4D, 0x11, 0x00, 0x59, 0x11,
    0x00, 0x4B, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x0B, 0xFF, 0xC4, 0x00,
    0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x0E, 0x04, 0x43, 0x00, 0x4D, 0x00, 0x59, 0x00,
    0x4B, 0x00, 0x00, 0x3F, 0x00, 0x7F, 0x09, 0xFF, 0x00, 0xA7, 0xFE, 0x7F, 0x0F, 0xFF, 0xD9,
};

TEST(JpegDecode, GreyAndAdobeCmykBecomeOpaqueRgb) {
  const Image grey = Decode(Bytes(std::begin(kGreyJpeg), std::end(kGreyJpeg)));
  ASSERT_EQ(grey.width(), 8);
  // Grey 100 is 0x64 in each colour channel. The tolerance of 1 leaves room for the decoder's
  // rounding.
  EXPECT_PRED3(Near, grey.pixels().at(3, 3), 0xFF646464, 1);
  const Image cmyk = Decode(Bytes(std::begin(kAdobeCmykRedJpeg), std::end(kAdobeCmykRedJpeg)));
  ASSERT_EQ(cmyk.width(), 8);
  EXPECT_PRED3(Near, cmyk.pixels().at(3, 3), kRed, 2);
}

TEST(JpegEncode, QualityChangesTheSize) {
  PixelBuffer source(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      source.at(x, y) = plat::gfx::make_argb(255, (x * 37) & 0xFF, (y * 91) & 0xFF, (x * y) & 0xFF);
  Bytes low, high;
  ASSERT_TRUE(plat::gfx::encode_image(source.view(), ImageFormat::Jpeg, low, {10}));
  ASSERT_TRUE(plat::gfx::encode_image(source.view(), ImageFormat::Jpeg, high, {100}));
  // The file at quality 10 must be less than half the size of the one at 100.
  EXPECT_LT(low.size() * 2, high.size());
}

TEST(JpegEncode, StoresTheStraightColourOpaque) {
  // Stored as the word 0x80808080. Had the encoder merely dropped the alpha, the result would be
  // mid grey instead of white.
  PixelBuffer source(8, 8, plat::gfx::premultiply(0x80FFFFFF));
  Bytes bytes;
  ASSERT_TRUE(plat::gfx::encode_image(source.view(), ImageFormat::Jpeg, bytes, {100}));
  const Image image = Decode(bytes);
  EXPECT_PRED3(Near, image.pixels().at(4, 4), kWhite, 3); // the straight colour, made opaque
}

TEST(FramesRoundTrip, AnimatedGifKeepsFramesDelaysAndLoopCount) {
  std::vector<plat::gfx::ImageFrame> frames(3);
  // The last frame is clear apart from its blue corner, so it comes out right only if the green
  // frame before it is removed.
  const uint32_t colours[3] = {kRed, kGreen, 0};
  for (int i = 0; i < 3; ++i) {
    frames[i].pixels = PixelBuffer(5, 4, colours[i]);
    frames[i].pixels.at(0, 0) = kBlue;
    // GIF counts delays in hundredths of a second, so 100, 200 and 300 ms survive exactly.
    frames[i].delay_ms = (i + 1) * 100;
  }
  Bytes bytes;
  // The options are a quality of -1 and a loop count of 3, which must come back from the file.
  ASSERT_TRUE(plat::gfx::encode_frames(frames, ImageFormat::Gif, bytes, {-1, 3}));
  const Image image = Decode(bytes);
  EXPECT_EQ(image.dimension, plat::gfx::FrameDimension::Time);
  ASSERT_EQ(image.frames.size(), 3u);
  EXPECT_EQ(image.loop_count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(image.frames[i].delay_ms, (i + 1) * 100);
    EXPECT_EQ(image.frames[i].pixels.at(4, 3), colours[i]) << i; // the last frame clears
    EXPECT_EQ(image.frames[i].pixels.at(0, 0), kBlue);
  }
}

// Each page keeps its own size, and the image's width is that of the first page. The
// half-transparent page shows that alpha survives as well.
TEST(FramesRoundTrip, TiffKeepsPagesOfDifferentSizes) {
  std::vector<plat::gfx::ImageFrame> pages(2);
  pages[0].pixels = PixelBuffer(3, 2, kRed);
  pages[1].pixels = PixelBuffer(4, 5, plat::gfx::premultiply(0x80008000));
  Bytes bytes;
  ASSERT_TRUE(plat::gfx::encode_frames(pages, ImageFormat::Tiff, bytes));
  const Image image = Decode(bytes);
  EXPECT_EQ(image.dimension, plat::gfx::FrameDimension::Page);
  ASSERT_EQ(image.frames.size(), 2u);
  EXPECT_EQ(image.width(), 3);
  EXPECT_EQ(image.frames[0].pixels.at(2, 1), kRed);
  EXPECT_EQ(image.frames[1].pixels.width, 4);
  EXPECT_EQ(image.frames[1].pixels.height, 5);
  EXPECT_EQ(image.frames[1].pixels.at(3, 4), plat::gfx::premultiply(0x80008000));
}

// ---- PNG files of every colour type ----------------------------------------------------------

TEST(PngDecode, PaletteWithTransparency) {
  // The fields are width, height, bits per sample and colour type, where 3 means palette in the
  // PNG standard.
  PngSpec s{3, 1, 8, 3};
  s.palette = {0xFF0000, 0x00FF00, 0x0000FF};
  // One alpha for each palette entry. Entry 1 is clear, so its green is lost and the pixel becomes
  // 0.
  s.trns = {0xFF, 0x00, 0x80};
  s.samples = {0, 1, 2};
  const Image image = Decode(make_png(s));
  ASSERT_EQ(image.width(), 3);
  EXPECT_EQ(image.pixels().at(0, 0), kRed);
  EXPECT_EQ(image.pixels().at(1, 0), 0u);
  EXPECT_EQ(image.pixels().at(2, 0), plat::gfx::premultiply(0x800000FF));
}

TEST(PngDecode, LowDepthPaletteAndGrey) {
  // At 2 bits a byte holds four samples, so five of them take a second, partly filled byte.
  PngSpec pal{5, 1, 2, 3};
  pal.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  pal.samples = {3, 2, 1, 0, 3};
  const Image a = Decode(make_png(pal));
  ASSERT_EQ(a.width(), 5);
  EXPECT_EQ(a.pixels().at(0, 0), kBlue);
  EXPECT_EQ(a.pixels().at(1, 0), kGreen);
  EXPECT_EQ(a.pixels().at(3, 0), 0xFF000000u);
  // At 1 bit, grey has the two values 0 and 1, which must be stretched to black and full white,
  // not to 0 and 1.
  PngSpec grey{3, 1, 1, 0};
  grey.samples = {1, 0, 1};
  const Image b = Decode(make_png(grey));
  EXPECT_EQ(b.pixels().at(0, 0), kWhite);
  EXPECT_EQ(b.pixels().at(1, 0), 0xFF000000u);
}

TEST(PngDecode, GreyAlphaAndSixteenBitKeepTheHighByte) {
  PngSpec ga{2, 1, 8, 4};
  // Pairs of grey and alpha: 200 is 0xC8 and opaque, while 100 (0x64) with 128 becomes
  // half-transparent.
  ga.samples = {200, 255, 100, 128};
  const Image a = Decode(make_png(ga));
  EXPECT_EQ(a.pixels().at(0, 0), 0xFFC8C8C8u);
  EXPECT_EQ(a.pixels().at(1, 0), plat::gfx::premultiply(0x80646464));
  PngSpec deep{1, 1, 16, 6};
  // Each sample gives its upper byte, whatever the lower one holds: 0xABFF becomes 0xAB and 0x1200
  // becomes 0x12.
  deep.samples = {0xABFF, 0x1200, 0x34FF, 0xFFFF};
  EXPECT_EQ(Decode(make_png(deep)).pixels().at(0, 0), 0xFFAB1234u);
}

TEST(PngDecode, InterlacedRowsLandInPlace) {
  // PNG interlacing works in 8 x 8 tiles, so 9 x 9 leaves partly filled tiles at the right and
  // bottom. Red and green hold the pixel's own position, which makes a misplaced one visible.
  PngSpec s{9, 9, 8, 2, true};
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      s.samples.insert(s.samples.end(),
                       {static_cast<uint32_t>(x * 20), static_cast<uint32_t>(y * 20), 7});
  const Image image = Decode(make_png(s));
  ASSERT_EQ(image.width(), 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(image.pixels().at(x, y), plat::gfx::make_argb(255, x * 20, y * 20, 7));
}

// ---- BMP variants --------------------------------------------------------------------------

struct BmpCase {
  const char *name;
  DibSpec spec;
  std::vector<uint32_t> expected; // row by row, top first
};

// GoogleTest calls this to print a parameter, so a failure shows the case's name instead of a dump
// of bytes.
void PrintTo(const BmpCase &c, std::ostream *os) { *os << c.name; }

class BmpDecode : public testing::TestWithParam<BmpCase> {};

TEST_P(BmpDecode, ReadsPixelsTopFirst) {
  const BmpCase &c = GetParam();
  const Image image = Decode(make_bmp(c.spec));
  // A negative height marks rows stored from the top down. The decoded picture has the plain
  // height either way.
  const int width = c.spec.width, height = std::abs(c.spec.height);
  ASSERT_EQ(image.width(), width);
  ASSERT_EQ(image.height(), height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      EXPECT_EQ(image.pixels().at(x, y), c.expected[static_cast<size_t>(y) * width + x])
          << x << "," << y;
}

// The pixels go in as stored, so the caller adds the padding that makes each row a multiple of 4
// bytes. In the BMP format, compression 0 is plain, 1 is RLE8, 2 is RLE4 and 3 is bit masks. The
// headers used are 12, 40 and 108 bytes long.
DibSpec Dib(int header, int w, int h, int bits, uint32_t compression, Bytes pixels) {
  DibSpec d;
  d.header_size = header, d.width = w, d.height = h, d.bit_count = bits;
  d.compression = compression;
  d.pixels = std::move(pixels);
  return d;
}

DibSpec WithPalette(DibSpec d, std::vector<uint32_t> palette) {
  d.palette = std::move(palette);
  return d;
}

// The order is red, green, blue, alpha, and an alpha mask of 0 means that the pixels have none.
DibSpec WithMasks(DibSpec d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  d.masks[0] = r, d.masks[1] = g, d.masks[2] = b, d.masks[3] = a;
  return d;
}

// Indices 0 to 3 are red, green, blue and white, written as 0xRRGGBB without alpha.
const std::vector<uint32_t> kRgbw = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// A stored pixel is blue, green, red, so {0, 0, 255} is red. Two such pixels take 6 bytes and 2 of
// padding. Palette indices start at the high bits: 0xA0 reads 1, 0, 1 and 0x21 0x30 reads 2, 1, 3.
// The fourth byte of a 32-bit pixel counts as alpha once some pixel has it set; if it is 0
// throughout, the picture is opaque. In RLE4, {3, 0x12} alternates two indices over three pixels:
// 1, 2, 1.
INSTANTIATE_TEST_SUITE_P(
    Variants, BmpDecode,
    testing::Values(
        // 24 bits, bottom-up: the first stored row is the bottom one.
        BmpCase{"Rgb24BottomUp",
                Dib(40, 2, 2, 24, 0, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}),
                {kBlue, kWhite, kRed, kGreen}},
        BmpCase{"Rgb24TopDown",
                Dib(40, 2, -2, 24, 0, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}),
                {kRed, kGreen, kBlue, kWhite}},
        BmpCase{"Palette1",
                WithPalette(Dib(40, 3, 1, 1, 0, {0xA0, 0, 0, 0}), {0x000000, 0xFFFFFF}),
                {kWhite, 0xFF000000, kWhite}},
        BmpCase{"Palette4",
                WithPalette(Dib(40, 3, 1, 4, 0, {0x21, 0x30, 0, 0}), kRgbw),
                {kBlue, kGreen, kWhite}},
        BmpCase{"Palette8CoreHeader",
                WithPalette(Dib(12, 2, 1, 8, 0, {1, 3, 0, 0}), kRgbw),
                {kGreen, kWhite}},
        BmpCase{"PaletteIndexBeyondTheTableIsBlack",
                [] {
                  DibSpec d = WithPalette(Dib(40, 2, 1, 8, 0, {1, 9, 0, 0}), {0xFF0000, 0x00FF00});
                  // Limits the table to its two entries, so index 9 points past the end. It must
                  // give opaque black and not read beyond the table.
                  d.colors_used = 2;
                  return d;
                }(),
                {kGreen, 0xFF000000}},
        BmpCase{"Rgb16Default555", Dib(40, 2, 1, 16, 0, {0x00, 0x7C, 0x1F, 0x00}), {kRed, kBlue}},
        BmpCase{
            "Bitfields565",
            WithMasks(Dib(40, 2, 1, 16, 3, {0x00, 0xF8, 0xE0, 0x07}), 0xF800, 0x07E0, 0x001F, 0),
            {kRed, kGreen}},
        BmpCase{"Rgb32PaddingByteIsNotAlpha",
                Dib(40, 1, 1, 32, 0, {0x10, 0x20, 0x30, 0x00}),
                {0xFF302010}},
        BmpCase{"Rgb32AlphaByteWhenUsed",
                Dib(40, 2, 1, 32, 0, {0, 0, 255, 128, 0, 0, 255, 0}),
                {plat::gfx::premultiply(0x80FF0000), 0}},
        BmpCase{"V4AlphaMask",
                WithMasks(Dib(108, 1, 1, 32, 3, {0x40, 0x30, 0x20, 0x80}), 0x00FF0000, 0x0000FF00,
                          0x000000FF, 0xFF000000),
                {plat::gfx::premultiply(0x80203040)}},
        BmpCase{"Rle8WithDeltaAndLiteral",
                WithPalette(Dib(40, 4, 2, 8, 1, {2, 1, 0, 2, 2, 0, 0, 0, 0, 3, 2, 3, 0, 0, 0, 1}),
                            kRgbw),
                // bottom row: 2 x green, then a move beyond the row (skipped pixels stay
                // transparent); top row: the literal run blue, white, red.
                {kBlue, kWhite, kRed, 0, kGreen, kGreen, 0, 0}},
        BmpCase{"Rle4",
                WithPalette(Dib(40, 3, 1, 4, 2, {3, 0x12, 0, 1}), kRgbw),
                {kGreen, kBlue, kGreen}}));

// ---- ICO ------------------------------------------------------------------------------------

Bytes OpaquePng(int size, uint32_t colour) {
  // Gives a whole PNG file, which an ICO entry may hold in place of a bitmap.
  Bytes out;
  EXPECT_TRUE(
      plat::gfx::encode_image(PixelBuffer(size, size, colour).view(), ImageFormat::Png, out));
  return out;
}

// Three entries in one file: a 32-bit bitmap, a PNG and a 4-bit bitmap with a mask. Decoding the
// file takes the largest picture, and decode_icon_entry then reads the bitmaps one at a time.
TEST(IcoDecode, PicksTheLargestEntryAndReadsPngAndBitmapEntries) {
  // 2 x 2 at 32 bits with alpha, bottom-up.
  DibSpec d32 = Dib(40, 2, 2, 32, 0, {0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 255, 0, 0, 0, 0});
  // 2 x 2 at 4 bits with its AND mask: the top-right pixel is masked out.
  DibSpec d4 = WithPalette(Dib(40, 2, 2, 4, 0, {0x12, 0, 0, 0, 0x30, 0, 0, 0}), kRgbw);
  // Without a count, a 4-bit bitmap has 16 palette entries, and the pixels would be looked for too
  // far on.
  d4.colors_used = 4;
  // One bit per pixel, in rows padded to 4 bytes, the bottom row first. The 0x40 is thus the
  // second pixel of the top row.
  const Bytes mask = {0, 0, 0, 0, 0x40, 0, 0, 0};
  // A directory size of 0 stands for 256, the largest that ICO has. It doesn't fit the 20 x 20
  // PNG, so the true size has to come from the picture.
  const Bytes ico = make_ico({{2, 2, 32, make_icon_dib(d32, Bytes(8, 0))},
                              {0, 0, 32, OpaquePng(20, kGreen)},
                              {2, 2, 4, make_icon_dib(d4, mask)}});
  const auto entries = plat::gfx::icon_entries(ico);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[1].png);
  EXPECT_EQ(entries[1].width, 20); // from the picture, not the directory's 256
  const Image best = Decode(ico);
  EXPECT_EQ(best.format, ImageFormat::Ico);
  EXPECT_EQ(best.width(), 20);
  EXPECT_EQ(best.pixels().at(10, 10), kGreen);

  PixelBuffer entry;
  ASSERT_TRUE(plat::gfx::decode_icon_entry(ico, 0, entry));
  // Blue is in the second stored row, which is the top one, as the rows run from the bottom up.
  EXPECT_EQ(entry.at(0, 0), kBlue);
  EXPECT_EQ(entry.at(1, 0), 0u); // alpha 0 wins over an empty mask
  EXPECT_EQ(entry.at(0, 1), kRed);
  EXPECT_EQ(entry.at(1, 1), plat::gfx::premultiply(0x8000FF00));
  ASSERT_TRUE(plat::gfx::decode_icon_entry(ico, 2, entry));
  EXPECT_EQ(entry.at(0, 0), kWhite);
  EXPECT_EQ(entry.at(1, 0), 0u); // masked
  EXPECT_EQ(entry.at(0, 1), kGreen);
  EXPECT_EQ(entry.at(1, 1), kBlue);
  // The file has entries 0 to 2, so index 3 is refused.
  EXPECT_FALSE(plat::gfx::decode_icon_entry(ico, 3, entry));
}

TEST(IcoDecode, FallsBackToTheNextEntryWhenTheBestIsBroken) {
  Bytes broken = OpaquePng(48, kRed);
  // Cuts the PNG just after its header, so it still claims 48 x 48 and looks like the best entry
  // until its pixels are read. The decoder must then go on to the 16 x 16 one.
  broken.resize(40);
  const Bytes ico = make_ico({{48, 48, 32, broken}, {0, 0, 32, OpaquePng(16, kBlue)}});
  const Image image = Decode(ico);
  EXPECT_EQ(image.width(), 16);
}

// ---- GIF animations from the independent writer --------------------------------------------

const std::vector<uint32_t> kGifPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

TEST(GifDecode, ComposesFramesWithDisposalAndTransparency) {
  // The fields are position, size, colour indices, delay, disposal, transparent index and
  // interlacing. The delay is in hundredths of a second, so 5 reads back as 50 ms.
  GifFrameSpec base{0, 0, 4, 2, {1, 1, 1, 1, 1, 1, 1, 1}, 5};
  // Frame 2 covers (1,0)-(2,0); index 0 is transparent, so (1,0) keeps red. Disposed to
  // background afterwards.
  GifFrameSpec second{1, 0, 2, 1, {0, 2}, 10, 2, 0};
  // Frame 3 draws (0,1) blue; restored to what was before it afterwards.
  GifFrameSpec third{0, 1, 1, 1, {3}, 0, 3};
  GifFrameSpec fourth{3, 1, 1, 1, {2}, 7};
  const Image image = Decode(make_gif(4, 2, kGifPalette, {base, second, third, fourth}, 0));
  ASSERT_EQ(image.frames.size(), 4u);
  EXPECT_EQ(image.loop_count, 0);
  EXPECT_EQ(image.frames[0].delay_ms, 50);
  EXPECT_EQ(image.frames[1].delay_ms, 100);
  // Counted from 0, whereas the comments above count from 1: f1 is their frame 2. Each holds the
  // whole 4 x 2 screen as shown at that step, not just the frame's own area.
  const PixelBuffer &f1 = image.frames[1].pixels, &f2 = image.frames[2].pixels,
                    &f3 = image.frames[3].pixels;
  EXPECT_EQ(f1.at(1, 0), kRed);
  EXPECT_EQ(f1.at(2, 0), kGreen);
  EXPECT_EQ(f2.at(1, 0), 0u); // frame 2's area went back to the (transparent) background
  EXPECT_EQ(f2.at(2, 0), 0u);
  EXPECT_EQ(f2.at(0, 1), kBlue);
  EXPECT_EQ(f3.at(0, 1), kRed); // frame 3 undone
  EXPECT_EQ(f3.at(3, 1), kGreen);
  EXPECT_EQ(f3.at(0, 0), kRed);
}

// Row y must show palette entry y % 4, so a row left in its interlaced storage order is noticed.
// The second frame starts at row 20 of a 10-row screen: it draws nothing but still counts as a
// frame. Without a loop entry in the file the count is -1, unlike 0 in the case above.
TEST(GifDecode, InterlacedRowsAndFramesOutsideTheScreen) {
  GifFrameSpec tall{0, 0, 1, 10, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1}, 0, 0, -1, true};
  GifFrameSpec outside{0, 20, 2, 2, {3, 3, 3, 3}};
  const Image image = Decode(make_gif(1, 10, kGifPalette, {tall, outside}));
  ASSERT_EQ(image.frames.size(), 2u);
  EXPECT_EQ(image.loop_count, -1);
  for (int y = 0; y < 10; ++y)
    EXPECT_EQ(image.frames[0].pixels.at(0, y),
              0xFF000000u | kGifPalette[static_cast<size_t>(y % 4)])
        << y;
  EXPECT_EQ(image.frames[1].pixels.at(0, 9), image.frames[0].pixels.at(0, 9));
}

// The screen grows to hold the first frame: 2 x 1 at (1, 1) needs 3 x 2. What the frame doesn't
// cover stays transparent.
TEST(GifDecode, ScreenWithoutAreaTakesTheFirstFrame) {
  const Image image = Decode(make_gif(0, 0, kGifPalette, {{1, 1, 2, 1, {2, 3}}}));
  EXPECT_EQ(image.width(), 3);
  EXPECT_EQ(image.height(), 2);
  EXPECT_EQ(image.pixels().at(2, 1), kBlue);
  EXPECT_EQ(image.pixels().at(0, 0), 0u);
}

// Too many frames aren't an error: decoding succeeds and stops after the second of five.
TEST(GifDecode, FrameLimitsKeepTheFirstFrames) {
  std::vector<GifFrameSpec> frames(5, GifFrameSpec{0, 0, 1, 1, {1}});
  Image image;
  plat::gfx::DecodeLimits limits;
  limits.max_frames = 2;
  ASSERT_TRUE(plat::gfx::decode_image(make_gif(1, 1, kGifPalette, frames), image, limits));
  EXPECT_EQ(image.frames.size(), 2u);
}

// ---- bad input --------------------------------------------------------------------------------

struct Sample {
  const char *name;
  Bytes bytes;
};
void PrintTo(const Sample &s, std::ostream *os) { *os << s.name; }

// Small pictures covering each format and the less common paths: animation, run lengths, and an
// icon with both kinds of entry. They have to stay small, because the test decodes every prefix of
// each, and its work grows with the square of the size.
std::vector<Sample> Samples() {
  std::vector<Sample> samples;
  const PixelBuffer picture = MixedPicture();
  for (auto [name, format] : {std::pair{"png", ImageFormat::Png},
                              {"jpeg", ImageFormat::Jpeg},
                              {"gif", ImageFormat::Gif},
                              {"tiff", ImageFormat::Tiff},
                              {"bmp", ImageFormat::Bmp}}) {
    Bytes b;
    // The result isn't checked here. A failed encoding would be noticed by the test, which asserts
    // that the bytes aren't empty.
    plat::gfx::encode_image(picture.view(), format, b);
    samples.push_back({name, b});
  }
  samples.push_back(
      {"gif-anim",
       make_gif(4, 2, kGifPalette,
                {{0, 0, 4, 2, {1, 2, 3, 0, 1, 2, 3, 0}}, {1, 0, 2, 1, {2, 2}, 0, 2}}, 1)});
  samples.push_back({"ico", make_ico({{0, 0, 32, OpaquePng(4, kRed)},
                                      {2, 2, 8, [] {
                                         DibSpec d =
                                             WithPalette(Dib(40, 2, 2, 8, 0, Bytes(8, 2)), kRgbw);
                                         d.colors_used = 4;
                                         // The mask has 4 bytes for each of the two rows, and 0x80
                                         // hides the left pixel of both.
                                         return make_icon_dib(d, Bytes(8, 0x80));
                                       }()}})});
  samples.push_back(
      {"bmp-rle",
       make_bmp(WithPalette(Dib(40, 4, 2, 8, 1, {2, 1, 0, 2, 2, 0, 0, 0, 0, 3, 2, 3, 0, 0, 0, 1}),
                            kRgbw))});
  return samples;
}

class TruncatedAndCorrupt : public testing::TestWithParam<Sample> {};

// A cut file may decode in part or fail. On success the image has frames whose buffers match their
// sizes, and on failure it keeps no frames, so a caller never meets a half-built one. For
// corrupted bytes, simply returning is enough.
TEST_P(TruncatedAndCorrupt, EveryPrefixAndEveryFlippedByteFailsCleanlyOrDecodes) {
  const Bytes &full = GetParam().bytes;
  ASSERT_FALSE(full.empty());
  for (size_t n = 0; n < full.size(); ++n) {
    const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    Image image;
    if (plat::gfx::decode_image(prefix, image)) {
      ASSERT_FALSE(image.empty());
      for (const auto &f : image.frames)
        ASSERT_EQ(f.pixels.pixels.size(), static_cast<size_t>(f.pixels.width) * f.pixels.height);
    } else {
      EXPECT_TRUE(image.frames.empty());
    }
    plat::gfx::ImageInfo info;
    // The answer doesn't matter for a prefix; the call just has to come back.
    plat::gfx::probe_image(prefix, info);
  }
  for (size_t i = 0; i < full.size(); ++i) {
    Bytes corrupt = full;
    // The value has bits set, so the XOR changes every byte, whatever it was.
    corrupt[i] ^= 0xA5;
    Image image;
    plat::gfx::decode_image(corrupt, image);
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, TruncatedAndCorrupt, testing::ValuesIn(Samples()),
                         [](const auto &case_info) {
                           std::string n = case_info.param.name;
                           // GoogleTest doesn't accept a dash in a test name, so "gif-anim"
                           // becomes "gif_anim".
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

// Builds a valid 1 x 1 PNG and rewrites the size in its header, so the claim is refused for the
// size itself and not for a bad checksum.
Bytes PngHeaderClaiming(uint32_t width, uint32_t height) {
  PngSpec s{1, 1, 8, 6};
  s.samples = {1, 2, 3, 4};
  Bytes png = make_png(s);
  // Patch IHDR's size (and its checksum) to the claim.
  for (int i = 0; i < 4; ++i) {
    // After the 8-byte signature, the length and the type, the width starts at byte 16 and the
    // height at 20, both with the highest byte first.
    png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
  }
  // The checksum covers the type and the 13 bytes of header data, 17 in all from byte 12, and is
  // stored right after them at 29.
  const uint32_t crc = crc32(png.data() + 12, 17);
  for (int i = 0; i < 4; ++i)
    png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return png;
}

TEST(DecodeLimits, HugeOrInvalidSizesAreRefusedBeforeAllocating) {
  plat::gfx::DecodeLimits small;
  // Allows 10,000 pixels, so the claim of 101 x 100 = 10,100 is just over.
  small.max_pixels = 100 * 100;
  Image image;
  EXPECT_FALSE(plat::gfx::decode_image(PngHeaderClaiming(101, 100), image, small));
  EXPECT_FALSE(plat::gfx::decode_image(PngHeaderClaiming(0x7FFFFFFF, 0x7FFFFFFF), image));
  // PNG sizes have 31 bits, so this width is invalid even though the picture would be one row
  // high.
  EXPECT_FALSE(plat::gfx::decode_image(PngHeaderClaiming(0x80000000u, 1), image));
  EXPECT_FALSE(
      plat::gfx::decode_image(make_bmp(Dib(40, 70000, 1, 24, 0, Bytes(210000, 0))), image));
  EXPECT_FALSE(plat::gfx::decode_image(make_bmp(Dib(40, -3, 1, 24, 0, Bytes(12, 0))), image));
  EXPECT_FALSE(
      plat::gfx::decode_image(make_bmp(Dib(40, 3, 0x7FFFFFFF, 24, 0, Bytes(12, 0))), image));
  EXPECT_FALSE(
      plat::gfx::decode_image(make_bmp(Dib(40, 3, INT32_MIN, 24, 0, Bytes(12, 0))), image));
  EXPECT_FALSE(plat::gfx::decode_image(make_gif(40000, 40000, kGifPalette, {{0, 0, 1, 1, {1}}}),
                                       image, small));
  EXPECT_FALSE(plat::gfx::decode_image(Bytes{}, image));
  EXPECT_FALSE(plat::gfx::decode_image(Bytes{'B', 'M'}, image));
}

// ---- formats by name, saving, options -----------------------------------------------------------

TEST(SaveFormats, ChosenByExtensionInAnyCase) {
  using plat::gfx::format_for_extension;
  EXPECT_EQ(format_for_extension("/a/b/photo.JPG"), ImageFormat::Jpeg);
  EXPECT_EQ(format_for_extension("x.jpeg"), ImageFormat::Jpeg);
  EXPECT_EQ(format_for_extension("x.Tif"), ImageFormat::Tiff);
  EXPECT_EQ(format_for_extension("x.tiff"), ImageFormat::Tiff);
  EXPECT_EQ(format_for_extension("x.png"), ImageFormat::Png);
  EXPECT_EQ(format_for_extension("x.bmp"), ImageFormat::Bmp);
  EXPECT_EQ(format_for_extension("x.gif"), ImageFormat::Gif);
  // Icons can be decoded but not chosen for saving, so the extension gives Unknown.
  EXPECT_EQ(format_for_extension("x.ico"), ImageFormat::Unknown);
  // The dot belongs to the directory, and the file itself has no extension.
  EXPECT_EQ(format_for_extension("dir.png/file"), ImageFormat::Unknown);
  EXPECT_EQ(plat::gfx::format_for_name("JPG"), ImageFormat::Jpeg);
  EXPECT_EQ(plat::gfx::format_for_name("tiff"), ImageFormat::Tiff);
  EXPECT_EQ(plat::gfx::format_for_name("webp"), ImageFormat::Unknown);
}

// Without a quality option there is no value at all. An option whose value can't be read gives the
// second argument instead, and among several readable ones the last wins: 40 and then 55 gives 55.
TEST(SaveFormats, QualityOptionTakesTheLastValue) {
  using plat::gfx::quality_option;
  EXPECT_EQ(quality_option("", 10), std::nullopt);
  EXPECT_EQ(quality_option("speed=3", 10), std::nullopt);
  EXPECT_EQ(quality_option("quality=100", 0), 100);
  // Spaces separate options: "Quality" stands alone with no value.
  EXPECT_EQ(quality_option("Quality = 40", 7), 7);
  EXPECT_EQ(quality_option("QUALITY=40 other=1 quality=55", 0), 55);
  EXPECT_EQ(quality_option("quality=high", 10), 10);
  EXPECT_EQ(quality_option("quality=high", 0), 0);
}

TEST(SaveFormats, SaveWritesAtomicallyAndLoadReadsBack) {
  testing_support::TempDir dir;
  const std::string path = (dir / "out.png").string();
  ASSERT_TRUE(plat::gfx::save_image_file(path, MixedPicture().view(), ImageFormat::Png));
  Image image;
  ASSERT_TRUE(plat::gfx::load_image_file(path, image));
  EXPECT_EQ(image.pixels().at(2, 1), 0u);
  // The directory doesn't exist and isn't created, so saving fails.
  EXPECT_FALSE(plat::gfx::save_image_file((dir / "missing/out.png").string(), MixedPicture().view(),
                                          ImageFormat::Png));
  // An empty picture can't be encoded, so the call fails, and the count below shows that it leaves
  // no stray file.
  EXPECT_FALSE(plat::gfx::save_image_file(path, PixelBuffer().view(), ImageFormat::Png));
  int files = 0;
  for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(dir.path()))
    ++files;
  EXPECT_EQ(files, 1); // no temporary left behind
}

TEST(ScaledDecode, JpegThumbnailsComeOutAtTheAskedSize) {
  // One flat colour, so scaling can't change it and the tolerance has to cover only the JPEG loss.
  PixelBuffer big(800, 600, 0xFF336699);
  Bytes jpeg;
  ASSERT_TRUE(plat::gfx::encode_image(big.view(), ImageFormat::Jpeg, jpeg, {95}));
  PixelBuffer out;
  int w = 0, h = 0;
  // The last two arguments receive the size of the source, 800 x 600, while the buffer has the
  // size asked for. They may be left out, as in the call with three bytes of junk, which must
  // fail.
  ASSERT_TRUE(plat::gfx::decode_image_scaled(jpeg, 64, 48, out, &w, &h));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  ASSERT_EQ(out.width, 64);
  ASSERT_EQ(out.height, 48);
  EXPECT_PRED3(Near, out.at(0, 0), 0xFF336699, 3);
  EXPECT_PRED3(Near, out.at(63, 47), 0xFF336699, 3);
  EXPECT_FALSE(plat::gfx::decode_image_scaled(Bytes{1, 2, 3}, 4, 4, out));
}

} // namespace
