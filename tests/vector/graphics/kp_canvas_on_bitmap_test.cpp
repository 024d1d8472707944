// Canvases on bitmaps: drawing into the bitmap's own pixels, row access, copying a buffered
// canvas into a bitmap, and a bitmap that changes under its canvas.

#include "tests/vector/graphics/kp_canvas_fixture.h"

#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"

#include "rtl/streams.h"

namespace canvas_test {
namespace {

TEST(CanvasOnBitmap, DrawsIntoTheBitmapsPixels) {
  TkpBitmap bitmap(8, 4);
  Owned<TkpCanvasGdiPlus> canvas(TkpCanvasGdiPlus::CreateFromBitmap(&bitmap));
  EXPECT_FALSE(canvas->Buffered());
  EXPECT_EQ(canvas->Width(), 8);
  EXPECT_EQ(canvas->Height(), 4);
  EXPECT_EQ(canvas->Bitmap(), &bitmap);
  // Right and bottom are exclusive: pixels 1 and 2 are filled in each direction and (3, 3) stays
  // 0. White is the fill of a canvas whose brush was not set.
  canvas->FillRect({1, 1, 3, 3}, 0, 0, 0, 1, plCornerRound);
  EXPECT_EQ(bitmap.Pixels(1, 1), kWhite);
  EXPECT_EQ(bitmap.Pixels(3, 3), 0u);
  canvas->Clear(kBlue);
  EXPECT_EQ(bitmap.Pixels(7, 3), kBlue);
}

TEST(CanvasOnBitmap, HasNoBufferToCopyOrClear) {
  TkpBitmap bitmap(4, 4);
  bitmap.Clear(kRed);
  Owned<TkpCanvasGdiPlus> canvas(TkpCanvasGdiPlus::CreateFromBitmap(&bitmap));
  // ClearRect, SaveToBits and SaveToStream work on the canvas's own buffer and do nothing here,
  // whereas Clear and FillRect reach the bitmap.
  canvas->ClearRect({0, 0, 4, 4}, 0);
  EXPECT_EQ(bitmap.Pixels(0, 0), kRed);
  uint32_t bits[16] = {};
  canvas->SaveToBits(bits);
  EXPECT_EQ(bits[0], 0u);
  TMemoryStream stream;
  canvas->SaveToStream(&stream);
  EXPECT_EQ(stream.Size(), 0);
}

TEST(CanvasOnBitmap, FollowsReallocatedPixelsAndDropsAFreedBitmap) {
  auto *bitmap = new TkpBitmap(4, 4);
  Owned<TkpCanvasGdiPlus> canvas(TkpCanvasGdiPlus::CreateFromBitmap(bitmap));
  // A pixel pointer kept from before this call would be stale, so the canvas has to look the
  // pixels up again. Pixel (5, 5) did not exist in the old 4 by 4 size.
  bitmap->SetSize(6, 6); // new pixel memory
  canvas->FillRect({0, 0, 6, 6}, 0, 0, 0, 1, plCornerRound);
  EXPECT_EQ(bitmap->Pixels(5, 5), kWhite);
  EXPECT_EQ(canvas->Width(), 6);
  // The bitmap goes first, while the canvas still refers to it. The canvas must forget it, or the
  // calls below would use freed memory.
  TObject::Free(bitmap);
  EXPECT_EQ(canvas->Graphics(), nullptr);
  canvas->FillRect({0, 0, 6, 6}, 0, 0, 0, 1, plCornerRound); // nothing to draw into
  EXPECT_EQ(canvas->SaveCanvas(), kpFreeSaveSlot);
}

TEST(CanvasOnBitmap, AnEmptyBitmapGivesNoSurface) {
  TkpBitmap bitmap;
  Owned<TkpCanvasGdiPlus> canvas(TkpCanvasGdiPlus::CreateFromBitmap(&bitmap));
  EXPECT_EQ(canvas->Graphics(), nullptr);
  // There is nothing to compare; the call just has to return.
  canvas->FillRect({0, 0, 6, 6}, 0, 0, 0, 1, plCornerRound);
}

TEST(CanvasOnBitmap, RowAccessIsBoundsChecked) {
  TkpBitmap bitmap(3, 2);
  // Row 1 starts 3 pixels in, the width of one row. The valid rows are 0 and 1.
  EXPECT_EQ(TkpCanvasGdiPlus::GetBitmapRowBits(&bitmap, 1), bitmap.Bits() + 3);
  EXPECT_EQ(TkpCanvasGdiPlus::GetBitmapRowBits(&bitmap, 2), nullptr);
  EXPECT_EQ(TkpCanvasGdiPlus::GetBitmapRowBits(&bitmap, -1), nullptr);
  EXPECT_EQ(TkpCanvasGdiPlus::GetBitmapRowBits(nullptr, 0), nullptr);
  // The base class gives null even for a valid row. The call is static, so the class named here
  // decides which version runs.
  EXPECT_EQ(TkpCanvas::GetBitmapRowBits(&bitmap, 0), nullptr);
}

TEST(CanvasOnBitmap, PreparedPicturesAreReadInPlace) {
  TkpBitmap bitmap(2, 2);
  Owned<TkpCanvasGdiPlus> canvas(TkpCanvasGdiPlus::Create(4, 4));
  EXPECT_TRUE(bitmap.NeedUpdate());
  // The view points into the bitmap's own memory, so it is usable only while those pixels stay
  // allocated. Preparing also clears the bitmap's update flag.
  const plat::PixelsView view = canvas->PrepareBitmapImage(&bitmap);
  EXPECT_EQ(view.data, bitmap.Bits());
  EXPECT_FALSE(bitmap.NeedUpdate());
  TkpBitmap empty;
  EXPECT_TRUE(canvas->PrepareBitmapImage(&empty).empty());
}

TEST(CanvasOnBitmap, ACanvasWithPictureBrushesFreesCleanly) {
  TkpBitmap picture(2, 2);
  // A plain pointer, freed below while the picture still exists and the saved slot has not been
  // restored.
  TkpCanvasGdiPlus *canvas = TkpCanvasGdiPlus::Create(4, 4);
  canvas->Fill()->SetStyle(plBrushBitmap);
  canvas->Fill()->Bitmap()->SetBitmap(&picture);
  canvas->FillRect({0, 0, 4, 4}, 0, 0, 0, 1, plCornerRound);
  canvas->SaveCanvas(); // a slot holding copies of the brushes
  TObject::Free(canvas);
}

TEST_F(CanvasTest, AssignsItsSizeAndPixelsToABitmap) {
  // One red pixel with different x and y shows up swapped axes in the copy.
  canvas->ClearRect({2, 3, 3, 4}, kRed);
  TkpBitmap bitmap;
  ASSERT_TRUE(bitmap.Assign(canvas.get()));
  EXPECT_EQ(bitmap.Width(), 20);
  EXPECT_EQ(bitmap.Pixels(2, 3), kRed);
  EXPECT_EQ(bitmap.Pixels(3, 3), 0u);
  // A refused source is reported by the result: a brush cannot take a canvas.
  TkpBrush brush;
  EXPECT_FALSE(brush.Assign(canvas.get()));
}

TEST_F(CanvasTest, SavesItsPixelsAsAPicture) {
  canvas->Clear(kRed);
  TMemoryStream stream;
  canvas->SaveToStream(&stream);
  ASSERT_GT(stream.Size(), 0);
  // Loading starts at the stream's position, which saving has moved past the data.
  stream.SetPosition(0);
  TkpBitmap loaded;
  ASSERT_TRUE(loaded.LoadFromStream(stream));
  EXPECT_EQ(loaded.Width(), 20);
  EXPECT_EQ(loaded.Pixels(10, 10), kRed);
}

} // namespace
} // namespace canvas_test
