/*
 * Checks a bitmap of premultiplied 32-bit words by running small operations on it and comparing
 * exact words, sizes and notification counts with values worked out by hand. Numbered gives each
 * pixel its own word and Words reads them back, so a moved pixel can be told by its number.
 * CountChanges yields a running count that is read again after later steps. The link tests share
 * global registries, into which a test resource enters itself and which the fixture frees after
 * each test. The streaming tests send a bitmap through a component that publishes it, in binary
 * and text form.
 */
#include "component_text.h"

#include "platform/gfx/image_codec.h"
#include "rtl/class_builder.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_registry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace test_support;

namespace {

// Distinct opaque words, numbered in pixel order: 0xFF000000 + 1 + index.
TkpBitmap *Numbered(int width, int height) {
  // The caller owns the result and puts it in a TOwned. A 3 by 2 bitmap holds 0xFF000001 to
  // 0xFF000006, so taking 0xFF000000 from a word gives the pixel's number.
  auto *bitmap = new TkpBitmap(width, height);
  for (int i = 0; i < width * height; ++i)
    bitmap->Bits()[i] = 0xFF000001u + static_cast<uint32_t>(i);
  return bitmap;
}

std::vector<uint32_t> Words(const TkpBitmap &bitmap) {
  return {bitmap.Bits(), bitmap.Bits() + bitmap.Width() * bitmap.Height()};
}

// --- size and pixels
// -------------------------------------------------------------------------------

TEST(Bitmap, AnEmptyBitmapHasNoPixelsAndIgnoresPixelOperations) {
  TkpBitmap bitmap(0, 0);
  auto changes = CountChanges(bitmap);
  EXPECT_TRUE(bitmap.IsEmpty());
  EXPECT_EQ(bitmap.Bits(), nullptr);
  bitmap.Clear(0xFFFFFFFFu);
  bitmap.ClearRect({0, 0, 5, 5}, 0xFFFFFFFFu);
  EXPECT_EQ(bitmap.Pixels(0, 0), 0u);
  EXPECT_EQ(bitmap.GetRowBits(0), nullptr);
  EXPECT_EQ(*changes, 0);
  bitmap.SetWidth(5); // 5 x 0 is still empty
  EXPECT_TRUE(bitmap.IsEmpty());
  bitmap.SetHeight(2);
  EXPECT_FALSE(bitmap.IsEmpty());
  EXPECT_EQ(bitmap.Pixels(4, 1), 0u);
}

TEST(Bitmap, PixelsReadWordsInRowOrderAndZeroOutside) {
  TOwned<TkpBitmap> bitmap(Numbered(3, 2));
  EXPECT_EQ(bitmap->Pixels(2, 1), 0xFF000001u + 5);
  EXPECT_EQ(bitmap->Pixels(0, 1), 0xFF000001u + 3);
  // Index 0 * 3 + 3 would still land inside the buffer, on the first word of row 1. The bounds
  // therefore have to be checked on each axis and not on the index.
  EXPECT_EQ(bitmap->Pixels(3, 0), 0u);
  EXPECT_EQ(bitmap->Pixels(0, 2), 0u);
  EXPECT_EQ(bitmap->Pixels(-1, 0), 0u);
  EXPECT_EQ(bitmap->GetRowBits(1), bitmap->Bits() + 3);
  EXPECT_EQ(bitmap->GetRowBits(2), nullptr);
}

TEST(Bitmap, SetSizeReallocatesClearedAndNotifies) {
  TkpBitmap bitmap(2, 2);
  bitmap.Clear(0xFFFFFFFFu);
  auto changes = CountChanges(bitmap);
  bitmap.SetSize(2, 2);
  EXPECT_EQ(*changes, 0);
  bitmap.SetSize(4, 3);
  EXPECT_EQ(*changes, 2); // the clearing reallocation, then the size change
  EXPECT_EQ(bitmap.Pixels(1, 1), 0u);
  bitmap.SetSize(0, 3);
  EXPECT_EQ(*changes, 3);
  EXPECT_TRUE(bitmap.IsEmpty());
}

struct SizeCase {
  int width, height;
  int out_width, out_height;
};
class BitmapSize : public testing::TestWithParam<SizeCase> {};

TEST_P(BitmapSize, SizesBeyondThePictureLimitsLeaveTheBitmapEmpty) {
  TkpBitmap bitmap(GetParam().width, GetParam().height);
  EXPECT_EQ(bitmap.Width(), GetParam().out_width);
  EXPECT_EQ(bitmap.Height(), GetParam().out_height);
  EXPECT_EQ(bitmap.IsEmpty(), GetParam().out_width * GetParam().out_height == 0);
}

INSTANTIATE_TEST_SUITE_P(Limits, BitmapSize,
                         testing::Values(SizeCase{-5, 10, 0, 10}, SizeCase{70000, 1, 0, 0},
                                         SizeCase{65535, 65535, 0, 0}, SizeCase{7, 3, 7, 3},
                                         SizeCase{1, 65535, 1, 65535}));

TEST(Bitmap, ColoursArePremultipliedOnTheWayIn) {
  TkpBitmap bitmap(2, 1);
  bitmap.Clear(0x80FF0000u);
  // Red is scaled by alpha: 255 * 128 / 255 = 128, or 0x80, while alpha itself stays 0x80. With
  // alpha 0, as in the next Clear, each channel becomes 0 and the white is lost.
  EXPECT_EQ(bitmap.Pixels(0, 0), 0x80800000u);
  bitmap.Clear(0x00FFFFFFu);
  EXPECT_EQ(bitmap.Pixels(1, 0), 0u);
  EXPECT_TRUE(bitmap.NeedUpdate());
}

// Whether every pixel is opaque follows every kind of write, though the answer is kept between
// draws.
TEST(Bitmap, OpaqueFollowsEveryWrite) {
  TkpBitmap bitmap;
  EXPECT_FALSE(bitmap.IsOpaque()); // no pixels
  bitmap.SetSize(3, 2);
  EXPECT_FALSE(bitmap.IsOpaque()); // cleared
  bitmap.Clear(0xFF102030u);
  EXPECT_TRUE(bitmap.IsOpaque());
  // This is word 1 * 3 + 2 = 5, the one the next write reaches through Bits(). The bitmap can't
  // see a write through a raw pointer, so handing out the pointer has to drop the kept answer.
  // Fetch the pointer again for a write that follows an IsOpaque call.
  bitmap.GetRowBits(1)[2] = 0xFE000000u;
  EXPECT_FALSE(bitmap.IsOpaque());
  bitmap.Bits()[5] = 0xFF000000u;
  EXPECT_TRUE(bitmap.IsOpaque());
  bitmap.ClearRect({0, 0, 1, 1}, 0x80FFFFFFu);
  EXPECT_FALSE(bitmap.IsOpaque());
  bitmap.Clear(0xFFFFFFFFu);
  EXPECT_TRUE(bitmap.IsOpaque());
  bitmap.SetSize(4, 4);
  EXPECT_FALSE(bitmap.IsOpaque());
}

// An answer told by the writer, or carried by a copy, holds only until the next write.
TEST(Bitmap, OpaqueToldOrCopiedIsForgottenOnWrite) {
  TkpBitmap bitmap(2, 2);
  bitmap.KnowOpaque(true); // taken on trust: no scan
  // The pixels are still 0 here, so a scan would say false. True shows that the told answer is
  // used.
  EXPECT_TRUE(bitmap.IsOpaque());
  bitmap.Bits()[0] = 0;
  EXPECT_FALSE(bitmap.IsOpaque());
  bitmap.Clear(0xFF102030u);
  ASSERT_TRUE(bitmap.IsOpaque());
  TkpBitmap copy(1, 1);
  copy.Assign(&bitmap);
  EXPECT_TRUE(copy.IsOpaque());
  copy.GetRowBits(1)[1] = 0x80000000u;
  EXPECT_FALSE(copy.IsOpaque());
  bitmap.Assign(&copy); // the known answer is false, and copies as such
  EXPECT_FALSE(bitmap.IsOpaque());
}

TEST(Bitmap, ClearRectFillsWholePixelsWithoutNotifying) {
  TkpBitmap bitmap(4, 4);
  auto changes = CountChanges(bitmap);
  bitmap.SetNeedUpdate(false);
  // Edges before 0 are cut to 0, which leaves columns 0 and 1 of rows 0 and 1: four white pixels.
  bitmap.ClearRect({-5, -5, 2.5f, 1.5f}, 0xFFFFFFFFu); // 2.5 and 1.5 both round to 2
  EXPECT_EQ(*changes, 0);
  EXPECT_TRUE(bitmap.NeedUpdate());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(bitmap.Pixels(x, y), x < 2 && y < 2 ? 0xFFFFFFFFu : 0u) << x << "," << y;
  bitmap.ClearRect({3, 3, 100, 100}, 0xFF0000FFu);
  EXPECT_EQ(bitmap.Pixels(3, 3), 0xFF0000FFu);
  // The NaN left edge acts as 0 and the infinite bottom edge is cut to the height, so column 0 is
  // filled down to row 3.
  bitmap.ClearRect({NAN, 0, 1, INFINITY}, 0xFF00FF00u);
  EXPECT_EQ(bitmap.Pixels(0, 3), 0xFF00FF00u);
}

// --- rotation and flips
// ------------------------------------------------------------------------------

struct TurnCase {
  float angle;
  int width, height;
  std::vector<uint32_t> order; // the numbers of the 3 x 2 source, as the result holds them
};
class BitmapTurn : public testing::TestWithParam<TurnCase> {};

TEST_P(BitmapTurn, QuarterTurnsMovePixelsExactly) {
  TOwned<TkpBitmap> bitmap(Numbered(3, 2)); // 1 2 3 / 4 5 6
  auto changes = CountChanges(*bitmap);
  bitmap->Rotate(GetParam().angle);
  ASSERT_EQ(bitmap->Width(), GetParam().width);
  ASSERT_EQ(bitmap->Height(), GetParam().height);
  std::vector<uint32_t> order;
  for (uint32_t word : Words(*bitmap))
    order.push_back(word - 0xFF000000u);
  EXPECT_EQ(order, GetParam().order);
  EXPECT_EQ(*changes, 1);
}

// Positive angles turn clockwise: at 90 the top row is the left column read upward, 4 then 1.
// Angles wrap at a full turn, so 450 gives the same as 90 and -90 the same as 270. A turn by 360
// keeps the order but is still counted as one change, unlike Rotate(0).
INSTANTIATE_TEST_SUITE_P(Angles, BitmapTurn,
                         testing::Values(TurnCase{90, 2, 3, {4, 1, 5, 2, 6, 3}},
                                         TurnCase{450, 2, 3, {4, 1, 5, 2, 6, 3}},
                                         TurnCase{180, 3, 2, {6, 5, 4, 3, 2, 1}},
                                         TurnCase{270, 2, 3, {3, 6, 2, 5, 1, 4}},
                                         TurnCase{-90, 2, 3, {3, 6, 2, 5, 1, 4}},
                                         TurnCase{360, 3, 2, {1, 2, 3, 4, 5, 6}}));

TEST(Bitmap, RotateByZeroChangesNothingAndOtherAnglesFitTheTurnedBounds) {
  TkpBitmap bitmap(100, 100);
  bitmap.Clear(0xFFFF0000u);
  auto changes = CountChanges(bitmap);
  bitmap.Rotate(0);
  bitmap.Rotate(NAN);
  EXPECT_EQ(*changes, 0);
  bitmap.Rotate(45);
  EXPECT_EQ(*changes, 1);
  // The turned square needs 100 * (cos 45 + sin 45) = 141.4 pixels each way, which becomes 141. It
  // lies in the new bounds as a diamond, so pixels near their corners are outside the picture.
  EXPECT_EQ(bitmap.Width(), 141);
  EXPECT_EQ(bitmap.Height(), 141);
  EXPECT_EQ(bitmap.Pixels(70, 70), 0xFFFF0000u); // the picture, centred
  EXPECT_EQ(bitmap.Pixels(2, 2), 0u);            // transparent corners
  EXPECT_EQ(bitmap.Pixels(138, 138), 0u);
}

TEST(Bitmap, FlipsExchangeRowsOrColumns) {
  TOwned<TkpBitmap> bitmap(Numbered(3, 2));
  auto changes = CountChanges(*bitmap);
  bitmap->FlipHorizontal(); // rows swapped: 4 5 6 / 1 2 3
  EXPECT_EQ(bitmap->Pixels(0, 0), 0xFF000004u);
  EXPECT_EQ(bitmap->Pixels(2, 1), 0xFF000003u);
  bitmap->FlipVertical(); // each row reversed: 6 5 4 / 3 2 1
  EXPECT_EQ(bitmap->Pixels(0, 0), 0xFF000006u);
  EXPECT_EQ(bitmap->Pixels(0, 1), 0xFF000003u);
  EXPECT_EQ(*changes, 2);
  TOwned<TkpBitmap> odd(Numbered(1, 3)); // the middle row stays
  odd->FlipHorizontal();
  EXPECT_EQ(Words(*odd), (std::vector<uint32_t>{0xFF000003u, 0xFF000002u, 0xFF000001u}));
}

TEST(Bitmap, AlphaOperationsKeepCoverageAndColour) {
  TkpBitmap bitmap(3, 1);
  bitmap.Bits()[0] = 0x80800000u; // red at alpha 128
  bitmap.Bits()[1] = 0xFF00FF00u;
  // FillColor keeps each pixel's alpha and puts in the new colour scaled by it. Red at alpha 128
  // gives 0x80800000 again, green at 255 becomes full red, and the pixel with alpha 0 stays 0.
  bitmap.FillColor(0xFFFF0000u);
  EXPECT_EQ(bitmap.Pixels(0, 0), 0x80800000u);
  EXPECT_EQ(bitmap.Pixels(1, 0), 0xFFFF0000u);
  EXPECT_EQ(bitmap.Pixels(2, 0), 0u);
  EXPECT_EQ(bitmap.GetAlphaMask(), (std::vector<uint8_t>{0x80, 0xFF, 0}));
  bitmap.InvertAlpha();
  // Alpha becomes 255 minus its old value. 255 gives 0, and the colour has to go to 0 with it to
  // stay premultiplied; 128 gives 127, or 0x7F.
  EXPECT_EQ(bitmap.Pixels(1, 0), 0u);
  EXPECT_EQ(bitmap.Pixels(0, 0) >> 24, 0x7Fu);

  TkpBitmap cut(2, 2);
  cut.Clear(0xFFFFFFFFu);
  const std::vector<uint8_t> mask = {255, 0, 0, 0};
  // The offset shifts the mask over the bitmap, so pixel (0, 0) would read it at (-1, -1), which
  // is outside, and stays white. A mask value of 255 removes the pixel completely.
  cut.ExcludeAlphaMask(mask, 1, 1); // pixel (1, 1) reads the mask at (0, 0)
  EXPECT_EQ(cut.Pixels(1, 1), 0u);
  EXPECT_EQ(cut.Pixels(0, 0), 0xFFFFFFFFu);
  cut.ExcludeAlphaMask(std::vector<uint8_t>{255}, 0, 0); // too short: nothing
  EXPECT_EQ(cut.Pixels(0, 0), 0xFFFFFFFFu);
}

TEST(Bitmap, BitmapAndMaskTakesTheMasksRedAsAlpha) {
  TOwned<TkpBitmap> picture(Numbered(2, 1));
  TkpBitmap mask(2, 1);
  mask.Bits()[0] = 0xFF400000u;
  mask.Bits()[1] = 0x00000000u;
  TOwned<TkpBitmap> masked(TkpBitmap::CreateFromBitmapAndMask(picture.get(), &mask));
  // The mask's red, 0x40, replaces the alpha 0xFF, and the colour bits are kept as they were
  // without being scaled again. That is why blue 2 survives under alpha 0 in the second pixel.
  EXPECT_EQ(masked->Pixels(0, 0), 0x40000001u);
  EXPECT_EQ(masked->Pixels(1, 0), 0x00000002u);
  TkpBitmap other(3, 1);
  // The mask is 3 wide and the picture 2, so they can't be paired. The result still has the
  // picture's size, but its pixels are 0.
  TOwned<TkpBitmap> cleared(TkpBitmap::CreateFromBitmapAndMask(picture.get(), &other));
  EXPECT_EQ(cleared->Width(), 2);
  EXPECT_EQ(cleared->Pixels(0, 0), 0u);
}

// --- copying
// ---------------------------------------------------------------------------------------

TEST(Bitmap, AssignCopiesSizeAndWordsAndAssignNoChangeStaysQuiet) {
  TOwned<TkpBitmap> source(Numbered(3, 2));
  TkpBitmap bitmap(1, 1);
  auto changes = CountChanges(bitmap);
  EXPECT_TRUE(bitmap.Assign(source.get()));
  EXPECT_EQ(Words(bitmap), Words(*source));
  EXPECT_GE(*changes, 1);
  const int after_assign = *changes;
  TkpBitmap empty(0, 0);
  EXPECT_TRUE(bitmap.AssignNoChange(&empty));
  EXPECT_TRUE(bitmap.IsEmpty());
  EXPECT_EQ(*changes, after_assign);

  TOwned<TkpBitmap> thumb(source->CreateThumbnail(6, 4));
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->Width(), 6);
  EXPECT_EQ(thumb->Pixels(0, 0) >> 24, 0xFFu); // scaled by 6 / 3 from the top-left corner
  EXPECT_EQ(source->CreateThumbnail(-1, 4), nullptr);
}

// A named bitmap resource as the scene layer has them.
class TBitmapResource : public TComponent, public IkpLiveObject {
  TAMSEL_CLASS(TBitmapResource, TComponent)
public:
  explicit TBitmapResource(const std::string &name)
      : TComponent(nullptr), m_name(name), m_bitmap(2, 2) {
    // Name and bitmap are built by now, so a lookup that finds this object through the registry
    // sees both.
    AddResource(this);
  }
  ~TBitmapResource() override { RemoveResource(this); }
  bool Stored() const override { return true; }
  const std::string &ResourceName() const override { return m_name; }
  TkpBitmap *ResourceBitmap() override { return &m_bitmap; }
  TkpBitmap &Bitmap() { return m_bitmap; }

private:
  std::string m_name;
  TkpBitmap m_bitmap;
};

TAMSEL_PUBLISH(TBitmapResource, b) {}

class BitmapResources : public testing::Test {
protected:
  // The test body's resources are already destroyed when this runs, so they have left the
  // registries before these are freed.
  void TearDown() override { FreeObjectRegistries(); }
};

TEST_F(BitmapResources, AssigningALinkedBitmapCopiesTheLinkNotThePixels) {
  TBitmapResource logo("Logo");
  TkpBitmap linked(0, 0);
  auto changes = CountChanges(linked);
  linked.SetResourceName("logo");
  EXPECT_EQ(*changes, 1);
  EXPECT_EQ(linked.ResourceBitmap(), &logo.Bitmap());
  EXPECT_EQ(linked.Resource(), &logo);
  EXPECT_EQ(*changes, 1); // resolving links quietly

  TkpBitmap copy(5, 5);
  copy.Assign(&linked);
  EXPECT_EQ(copy.Resource(), &logo);
  EXPECT_EQ(copy.ResourceName(), "logo");
  EXPECT_EQ(copy.Width(), 5); // pixels untouched
}

TEST_F(BitmapResources, ALinkDiesWithItsResourceAndTheNameStays) {
  TkpBitmap bitmap(1, 1);
  {
    TBitmapResource logo("Logo");
    bitmap.SetResource(&logo);
    EXPECT_EQ(bitmap.ResourceName(), "Logo");
  }
  EXPECT_EQ(bitmap.Resource(), nullptr);
  EXPECT_EQ(bitmap.ResourceBitmap(), nullptr);
  EXPECT_EQ(bitmap.ResourceName(), "Logo");
  TBitmapResource again("Logo");
  // The kept name finds the new object, although the bitmap was never linked to it by hand.
  EXPECT_EQ(bitmap.ResourceBitmap(), &again.Bitmap());
}

// --- the streamed picture
// ----------------------------------------------------------------------------

class TPictureHolder : public TComponent {
  TAMSEL_CLASS(TPictureHolder, TComponent)
public:
  explicit TPictureHolder(TComponent *owner = nullptr)
      : TComponent(owner), m_picture(MakeOwned<TkpBitmap>(0, 0)) {}
  TkpBitmap *Picture() const { return m_picture.get(); }
  void SetPicture(const TkpBitmap *value) { m_picture->Assign(value); }

private:
  TOwned<TkpBitmap> m_picture;
};

TAMSEL_PUBLISH(TPictureHolder, b) { b.Object("Picture", &Self::Picture, &Self::SetPicture); }

TEST(BitmapStreaming, AnEmptyBitmapWritesItsSizeButNoPicture) {
  TPictureHolder holder;
  const std::string text = StreamText(holder);
  EXPECT_TRUE(Contains(text, "Picture.Width = 0\n")) << text;
  EXPECT_FALSE(Contains(text, "PNG")) << text;
}

TEST(BitmapStreaming, PicturesRoundTripAsPngInBinaryAndTextForm) {
  TPictureHolder holder;
  holder.Picture()->SetSize(3, 2);
  holder.Picture()->Bits()[0] = 0x80800000u; // translucent red (straight 0x80FF0000) survives
  holder.Picture()->Bits()[5] = 0xFF00FF00u;
  TPictureHolder copy;
  ASSERT_TRUE(CopyThroughStream(holder, copy));
  EXPECT_EQ(Words(*copy.Picture()), Words(*holder.Picture()));

  const std::string text = StreamText(holder);
  EXPECT_TRUE(Contains(text, "Picture.PNG = {\n    89504E47")) << text;
  TPictureHolder from_text;
  ASSERT_TRUE(ReadText(text, from_text));
  EXPECT_EQ(Words(*from_text.Picture()), Words(*holder.Picture()));

  holder.Picture()->Clear(0xFF102030u); // opaque pictures are PNG too: nothing is lost
  ASSERT_TRUE(CopyThroughStream(holder, copy));
  EXPECT_EQ(Words(*copy.Picture()), Words(*holder.Picture()));
}

std::string Hex(const std::vector<uint8_t> &bytes) {
  static const char *digits = "0123456789ABCDEF";
  std::string hex;
  for (uint8_t b : bytes)
    hex += {digits[b >> 4], digits[b & 15]};
  return hex;
}

// The sizes are written as given and needn't fit the picture in hex, which lets a test claim a
// size the data doesn't have.
std::string HolderText(int width, int height, const std::string &hex) {
  return "object TPictureHolder\n  Picture.Width = " + std::to_string(width) +
         "\n  Picture.Height = " + std::to_string(height) + "\n  Picture.PNG = {" + hex +
         "}\nend\n";
}

TEST(BitmapStreaming, JpegPicturesStillRead) {
  plat::PixelBuffer grey(4, 2, 0xFF808080u);
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(plat::gfx::encode_image(grey.view(), plat::gfx::ImageFormat::Jpeg, jpeg, {100}));
  TPictureHolder holder;
  ASSERT_TRUE(ReadText(HolderText(4, 2, Hex(jpeg)), holder));
  ASSERT_EQ(holder.Picture()->Width(), 4);
  const uint32_t p = holder.Picture()->Pixels(3, 1);
  EXPECT_EQ(p >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x80, 2);
}

TEST(BitmapStreaming, DataThatIsNoPictureLeavesAnEmptyBitmap) {
  std::vector<uint8_t> png;
  plat::PixelBuffer red(2, 2, 0xFFFF0000u);
  ASSERT_TRUE(plat::gfx::encode_image(red.view(), plat::gfx::ImageFormat::Png, png));
  std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  for (const std::string &hex : {Hex(truncated), std::string("00010203"), std::string()}) {
    TPictureHolder holder;
    // The result of ReadText is left unread because the test is about the picture. The text claims
    // 2 x 2, so an empty bitmap means that the claimed size doesn't outlive the failed picture.
    ReadText(HolderText(2, 2, hex), holder);
    EXPECT_TRUE(holder.Picture()->IsEmpty()) << hex;
  }
  // Sizes in the stream are checked before anything is allocated.
  TPictureHolder huge;
  // As in the size tests, 65535 x 65535 is over the limit. The PNG that follows still loads and
  // brings its own width of 2.
  ReadText(HolderText(65535, 65535, Hex(png)), huge);
  EXPECT_EQ(huge.Picture()->Width(), 2);
}

TEST(BitmapStreams, LoadFromStreamReadsFromThePositionOnAndDrawsOverASameSizedPicture) {
  std::vector<uint8_t> png;
  plat::PixelBuffer half(2, 1);
  half.at(0, 0) = 0xFF0000FFu; // opaque blue, then transparent
  ASSERT_TRUE(plat::gfx::encode_image(half.view(), plat::gfx::ImageFormat::Png, png));
  TMemoryStream stream;
  stream.WriteBuffer("junk", 4);
  stream.WriteBuffer(png.data(), static_cast<int64_t>(png.size()));
  stream.SetPosition(4);

  TkpBitmap bitmap(2, 1);
  bitmap.Clear(0xFFFF0000u);
  auto changes = CountChanges(bitmap);
  // The sizes match, so the picture is blended over the old pixels instead of replacing them:
  // opaque blue covers the red, and the transparent pixel leaves it.
  ASSERT_TRUE(bitmap.LoadFromStream(stream));
  EXPECT_EQ(*changes, 1);
  EXPECT_EQ(bitmap.Pixels(0, 0), 0xFF0000FFu);
  EXPECT_EQ(bitmap.Pixels(1, 0), 0xFFFF0000u); // the old picture shows through

  stream.SetPosition(0); // "junk" first: no picture, nothing changes
  EXPECT_FALSE(bitmap.LoadFromStream(stream));
  EXPECT_EQ(*changes, 1);
  EXPECT_EQ(bitmap.Pixels(1, 0), 0xFFFF0000u);
}

} // namespace
