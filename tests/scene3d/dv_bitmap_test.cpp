/*
 * Checks the 3D side's bitmap: its size limits, premultiplied pixels, change notifications, its
 * streamed PNG form, and loading and saving through the filter class. Pictures are compared as
 * whole vectors of pixel words, often with the 2D bitmap's result as the reference. CountChanges
 * is attached just before the calls of interest, so its count covers those alone. Loads that fail
 * must leave size, pixels and the count as they were.
 */
#include "platform/gfx/image_codec.h"
#include "scene3d/dv_filter.h"
#include "tests/scene3d/value_holder.h"
#include "tests/support/temp_dir.h"
#include "tests/vector/graphics/component_text.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_color.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using test_support::Contains;
using test_support::CopyThroughStream;
using test_support::CountChanges;
using test_support::ReadText;
using test_support::StreamText;

namespace {

// An empty bitmap answers an empty vector before its pixel pointer is used.
std::vector<uint32_t> Words(const TdvBitmap &bitmap) {
  if (bitmap.IsEmpty())
    return {};
  return {bitmap.Bits(), bitmap.Bits() + bitmap.Width() * bitmap.Height()};
}

std::vector<uint32_t> Words(const TkpBitmap &bitmap) {
  if (bitmap.IsEmpty())
    return {};
  return {bitmap.Bits(), bitmap.Bits() + bitmap.Width() * bitmap.Height()};
}

// --- pixels
// -----------------------------------------------------------------------------------------

TEST(Bitmap, SizesAreCheckedBeforeAnythingIsAllocated) {
  struct Case {
    int width, height, out_width, out_height;
  };
  // A negative side becomes 0 and the other side stays, but a size that is too large clears both.
  // 60000 x 60000 would be 3,600,000,000 pixels, more than a signed 32-bit count can hold.
  for (const Case c : {Case{3, 2, 3, 2}, Case{-5, 3, 0, 3}, Case{70000, 1, 0, 0},
                       Case{60000, 60000, 0, 0}, Case{0, 7, 0, 7}}) {
    TdvBitmap bitmap(c.width, c.height);
    EXPECT_EQ(bitmap.Width(), c.out_width) << c.width << " x " << c.height;
    EXPECT_EQ(bitmap.Height(), c.out_height) << c.width << " x " << c.height;
    EXPECT_EQ(bitmap.IsEmpty(), c.out_width * c.out_height == 0);
  }
}

TEST(Bitmap, ClearPremultipliesWithoutNotifying) {
  TdvBitmap bitmap(2, 2);
  const auto changes = CountChanges(bitmap);
  // Reset first, so that the flag found set below must come from Clear.
  bitmap.SetNeedUpdate(false);
  bitmap.Clear(0x80FF4020u);
  // The colour goes in with straight alpha and is stored premultiplied: at alpha 128, a red of 255
  // becomes about 128.
  EXPECT_EQ(Words(bitmap), std::vector<uint32_t>(4, plPremultyAlpha(0x80FF4020u)));
  EXPECT_TRUE(bitmap.NeedUpdate());
  EXPECT_EQ(*changes, 0);
  TdvBitmap empty;
  empty.Clear(0xFFFFFFFFu); // nothing to fill
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(Bitmap, AWritingMapMarksTheUploadAndNotifiesOnUnmap) {
  TdvBitmap bitmap(1, 1);
  const auto changes = CountChanges(bitmap);
  uint32_t *bits = nullptr;
  // Mapping for reading must not notify; the second argument tells the two kinds of access apart.
  ASSERT_TRUE(bitmap.Map(bits, false));
  bitmap.Unmap();
  EXPECT_EQ(*changes, 0);
  bitmap.SetNeedUpdate(false);
  ASSERT_TRUE(bitmap.Map(bits, true));
  bits[0] = 0xFF00FF00u;
  bitmap.Unmap();
  EXPECT_EQ(*changes, 1);
  EXPECT_TRUE(bitmap.NeedUpdate());
  TdvBitmap empty;
  // The pointer still holds the address from the earlier map, so a refused map has to set it to
  // null.
  EXPECT_FALSE(empty.Map(bits, true));
  EXPECT_EQ(bits, nullptr);
}

TEST(Bitmap, CopiesTo2DBitmapsAndBack) {
  TLocal<TkpBitmap> flat(3, 1);
  // This word is already premultiplied, its red of 0x40 being below its alpha of 0x80. Assign must
  // copy it as it is; multiplying again would halve the red.
  flat.Bits()[0] = 0x80400000u;
  flat.Bits()[2] = 0xFF0000FFu;
  TdvBitmap bitmap;
  const auto changes = CountChanges(bitmap);
  EXPECT_TRUE(bitmap.Assign(&flat));
  EXPECT_EQ(*changes, 1);
  EXPECT_EQ(Words(bitmap), Words(flat));
  TdvBitmap copy;
  EXPECT_TRUE(copy.Assign(&bitmap));
  EXPECT_EQ(Words(copy), Words(flat));
  TLocal<TkpBitmap> back(0, 0);
  EXPECT_TRUE(back.Assign(&copy));
  EXPECT_EQ(Words(back), Words(flat));
  TdvMaterial material;
  // A source of an unrelated class is refused with false.
  EXPECT_FALSE(bitmap.Assign(&material));
}

// --- the streamed "PNG"
// -----------------------------------------------------------------------------

class BitmapPng : public testing::TestWithParam<uint32_t> {};
// Every picture is PNG, so alpha 254, opaque and half-transparent pixels all come back exactly.
TEST_P(BitmapPng, IsAlwaysPngAndRoundTripsExactly) {
  TdvValueHolder holder;
  holder.Bitmap()->SetSize(3, 2);
  holder.Bitmap()->Clear(0xFF102030u);
  // One pixel in the middle of the second row differs from the opaque rest. PNG stores straight
  // alpha, so the premultiplied word must survive the division on writing and the multiplication
  // on reading.
  holder.Bitmap()->Bits()[4] = plPremultyAlpha(GetParam());
  const std::string text = StreamText(holder);
  // 89504E47 is how the PNG signature begins.
  EXPECT_TRUE(Contains(text, "Bitmap.PNG = {\n    89504E47")) << text;
  TdvValueHolder copy;
  ASSERT_TRUE(CopyThroughStream(holder, copy));
  EXPECT_EQ(Words(*copy.Bitmap()), Words(*holder.Bitmap()));
}
INSTANTIATE_TEST_SUITE_P(Pixels, BitmapPng,
                         testing::Values(0xFEFF8040u,   // alpha 254
                                         0xFF808080u,   // opaque
                                         0x80FF8040u)); // half transparent

TEST(BitmapPng, EmptyBitmapsWriteNoPicture) {
  TdvValueHolder holder;
  EXPECT_FALSE(Contains(StreamText(holder), "PNG"));
}

TEST(BitmapPng, JpegDataStillReadsAndGarbageLeavesTheBitmapAsItWas) {
  plat::PixelBuffer picture(4, 4, 0xFF336699u);
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(plat::gfx::encode_image(picture.view(), plat::gfx::ImageFormat::Jpeg, jpeg, {100}));
  std::string hex;
  for (uint8_t b : jpeg) {
    static const char *digits = "0123456789ABCDEF";
    // The high half of the byte comes first, so 0xD8 is written as "D8".
    hex += {digits[b >> 4], digits[b & 15]};
  }
  TdvValueHolder holder;
  ASSERT_TRUE(ReadText("object TdvValueHolder\n  Bitmap.PNG = {" + hex + "}\nend\n", holder));
  // The property is called PNG, but the data is recognised by its content. JPEG is lossy, so only
  // the size is compared.
  EXPECT_EQ(holder.Bitmap()->Width(), 4);
  EXPECT_EQ(holder.Bitmap()->Height(), 4);

  // A PNG header that promises 100000 x 100000 pixels, and plain garbage: nothing is allocated,
  // the bitmap stays as it was.
  const std::string huge = "89504E470D0A1A0A0000000D49484452000186A0000186A00806000000B3F6F1A7";
  for (const std::string &data : {huge, std::string("0102030405")}) {
    // The read as a whole still succeeds with a bad picture, and the 4 x 4 bitmap from the JPEG is
    // still there.
    ASSERT_TRUE(ReadText("object TdvValueHolder\n  Bitmap.PNG = {" + data + "}\nend\n", holder));
    EXPECT_EQ(holder.Bitmap()->Width(), 4) << data;
  }
}

// --- the image filter
// -------------------------------------------------------------------------------

class Filter : public testing::Test {
protected:
  void SetUp() override {
    // 200 x 100, every pixel different, some translucent.
    TLocal<TkpBitmap> picture(200, 100);
    // The unsigned product may wrap, and its odd factor keeps the low 24 bits distinct from pixel
    // to pixel before premultiplying, so shifted or swapped pixels show. Every seventh pixel gets
    // alpha 0x80.
    for (int i = 0; i < 200 * 100; ++i)
      picture.Bits()[i] =
          plPremultyAlpha((i % 7 ? 0xFF000000u : 0x80000000u) | (i * 2654435761u & 0x00FFFFFFu));
    picture.SaveToFile(Path("picture.png"));
    // The name says PNG but the content does not, so a loader that went by the extension alone
    // would be caught.
    testing_support::WriteFile(m_dir / "garbage.png", "not a picture at all");
  }
  WideString Path(const char *name) const { return Utf8ToWide((m_dir / name).string()); }

  // A 3 x 3 target that must come out of a failed load as it went in.
  static void Prepare(TdvBitmap &target) {
    target.SetSize(3, 3);
    target.Clear(0xFF00FF00u);
  }

  testing_support::TempDir m_dir;
};

TEST_F(Filter, CopiesThePictureWordForWord) {
  // The same file read by the 2D bitmap is the reference for the pixels.
  TLocal<TkpBitmap> flat(0, 0);
  ASSERT_TRUE(flat.LoadFromFile(Path("picture.png")));
  TdvBitmap bitmap;
  const auto changes = CountChanges(bitmap);
  ASSERT_TRUE(bitmap.LoadFromFile(Path("picture.png")));
  // Loading changes both size and pixels but notifies once.
  EXPECT_EQ(*changes, 1);
  EXPECT_EQ(bitmap.Width(), 200);
  EXPECT_EQ(bitmap.Height(), 100);
  EXPECT_EQ(Words(bitmap), Words(flat));

  const TOwned<TdvFilter> filter = dvNewDefaultFilter();
  ASSERT_TRUE(filter);
  // The size comes back as a point with width in X and height in Y; a file that cannot be read
  // gives zeros.
  EXPECT_EQ(filter->GetImageSize(Path("picture.png")), (TdvPoint{200, 100, 0}));
  EXPECT_EQ(filter->GetImageSize(Path("garbage.png")), (TdvPoint{0, 0, 0}));
  EXPECT_EQ(filter->GetFileTypes(), "*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.gif");
  TdvBitmap thumbnail;
  // The picture keeps its proportions within the box: 200 x 100 into 50 x 50 is scaled by the
  // smaller ratio, 0.25, to 50 x 25.
  ASSERT_TRUE(filter->LoadThumbnailFromFile(Path("picture.png"), 50, 50, false, thumbnail));
  EXPECT_EQ(thumbnail.Width(), 50);
  EXPECT_EQ(thumbnail.Height(), 25);
}

TEST_F(Filter, SavesThroughThe2DSide) {
  TdvBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadFromFile(Path("picture.png")));
  const TOwned<TdvFilter> filter = dvNewDefaultFilter();
  filter->SaveToFile(Path("copy.png"), bitmap, {});
  TdvBitmap again;
  ASSERT_TRUE(again.LoadFromFile(Path("copy.png")));
  // PNG loses nothing, so the words must match exactly, translucent pixels included.
  EXPECT_EQ(Words(again), Words(bitmap));
  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  // Writing leaves the position at the end; without the rewind there would be nothing to read.
  stream.SetPosition(0);
  const TOwned<TdvBitmap> from_stream = TdvBitmap::CreateFromStream(stream);
  EXPECT_EQ(Words(*from_stream), Words(bitmap));
}

TEST_F(Filter, AFileStreamOrThumbnailThatDoesNotReadAnswersFalseAndChangesNothing) {
  const TOwned<TdvFilter> filter = dvNewDefaultFilter();
  TdvBitmap target;
  // Filled before the counter is attached, so the changes made here are not counted.
  Prepare(target);
  const std::vector<uint32_t> before = Words(target);
  const auto changes = CountChanges(target);

  EXPECT_FALSE(filter->LoadFromFile(Path("garbage.png"), 0, target));
  EXPECT_FALSE(filter->LoadFromFile(Path("missing.png"), 0, target));
  EXPECT_FALSE(filter->LoadThumbnailFromFile(Path("garbage.png"), 10, 10, true, target));
  TStringStream garbage("not a picture");
  EXPECT_FALSE(filter->LoadFromStream(garbage, target));
  // The bitmap's own load methods must keep the same promise as the filter's.
  EXPECT_FALSE(target.LoadFromFile(Path("garbage.png")));
  TMemoryStream empty;
  EXPECT_FALSE(target.LoadFromStream(empty));

  EXPECT_EQ(Words(target), before);
  EXPECT_EQ(*changes, 0);
}

TEST(FilterClass, OnlyCreatableFilterClassesAreTaken) {
  EXPECT_EQ(&dvDefaultFilterClass(), &TdvFilterGdiPlus::StaticClassInfo());
  // The default class is created by way of its class info, so an abstract class is refused, and so
  // is the class below, which is no filter at all.
  EXPECT_FALSE(dvSetDefaultFilterClass(TdvFilter::StaticClassInfo())); // abstract
  EXPECT_FALSE(dvSetDefaultFilterClass(TdvBitmap::StaticClassInfo()));
  // This sets the class that was the default before, so the setting shared by the process is
  // unchanged for other tests.
  EXPECT_TRUE(dvSetDefaultFilterClass(TdvFilterGdiPlus::StaticClassInfo()));
}

} // namespace
