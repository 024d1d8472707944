/*
 * Checks picture widgets by the rectangle a picture gets inside its widget, by what a file name
 * loads, and by the pixels after a draw. UsePicture hands over a bitmap made in memory, while the
 * source tests write files into the fixture's directory and go through SetSrc. A bitmap 1 pixel
 * wide is how a missing or unreadable file shows here. The top byte of a pixel is its alpha, so 0
 * there means that nothing was drawn. The digit tests share a strip whose cells differ in red, so
 * a colour names its cell.
 */
#include "widgets/kp_image.h"

#include "tests/support/expected_failures.h"
#include "tests/widgets/picture_fixture.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"

#include <gtest/gtest.h>

namespace {

using core_testing::Near;
using widget_test::PictureTest;

constexpr TkpColor kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;
constexpr TkpColor kBlack = 0xFF000000u;

class ImageWidget : public PictureTest {
protected:
  TkeImage *Image(float w, float h) { return Add(new TkeImage(nullptr), 0, 0, w, h); }
  void UsePicture(TkeImage *image, int w, int h, TkpColor color = kRed) {
    TLocal<TkpBitmap> picture(w, h);
    picture.Clear(color);
    image->SetBitmap(&picture);
  }
};

// --- geometry ----------------------------------------------------------------------------------

TEST_F(ImageWidget, EveryWrapModePlacesThePictureByItsRule) {
  // A 40 x 20 picture leaves 60 x 30 of the 100 x 50 widget free: left and top use none of it,
  // centre and middle half, which gives (30, 15), right and bottom all, which gives (60, 30).
  struct Case {
    TkpImageWrapMode mode;
    TkpImageHAlign h;
    TkpImageVAlign v;
    int picture_w, picture_h;
    // pliFitMax takes the larger scale: 40 x 40 grows by max(100 / 40, 50 / 40) = 2.5 to 100 x 100
    // and, centred, starts at (50 - 100) / 2 = -25; 400 x 100 shrinks by 0.5 to 200 x 50. pliFit
    // takes the smaller: 200 x 50 shrinks by 0.5 to 100 x 25, and its top of 12.5 comes out as 12.
    TkpRect expected; // in a 100 x 50 widget
  } cases[] = {
      {pliDefault, plImageLeft, plImageTop, 40, 20, {0, 0, 40, 20}},
      {pliDefault, plImageCenter, plImageMiddle, 40, 20, {30, 15, 70, 35}},
      {pliDefault, plImageRight, plImageBottom, 40, 20, {60, 30, 100, 50}},
      {pliFit, plImageCenter, plImageMiddle, 40, 20, {30, 15, 70, 35}},     // never enlarged
      {pliFit, plImageLeft, plImageMiddle, 200, 50, {0, 12, 100, 37}},      // shrunk to 100 x 25
      {pliFitMax, plImageCenter, plImageMiddle, 40, 40, {0, -25, 100, 75}}, // covers, crops
      {pliFitMax, plImageLeft, plImageTop, 400, 100, {0, 0, 200, 50}},
      {pliStretch, plImageRight, plImageBottom, 40, 20, {0, 0, 100, 50}},
      {pliTile, plImageCenter, plImageMiddle, 40, 20, {0, 0, 100, 50}},
  };
  TkeImage *image = Image(100, 50);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.mode) << " " << c.picture_w << "x" << c.picture_h);
    UsePicture(image, c.picture_w, c.picture_h);
    image->SetWrapMode(c.mode);
    image->SethAlign(c.h);
    image->SetvAlign(c.v);
    TkpRect r;
    image->GetImageRect(r);
    EXPECT_EQ(r, c.expected);
    EXPECT_EQ(image->ImageRectLeft(), static_cast<int>(c.expected.Left));
    EXPECT_EQ(image->ImageRectTop(), static_cast<int>(c.expected.Top));
    EXPECT_EQ(image->ImageRectWidth(), static_cast<int>(c.expected.Right - c.expected.Left));
    EXPECT_EQ(image->ImageRectHeight(), static_cast<int>(c.expected.Bottom - c.expected.Top));
  }
}

TEST_F(ImageWidget, AutoSizeTakesAUsablePictureOnly) {
  TkeImage *image = Image(77, 33);
  image->SetAutoSize(true);
  // 1 x 1 is also the size left by a failed load, so AutoSize keeps the old 77 rather than shrink
  // the widget to a dot.
  UsePicture(image, 1, 1);
  EXPECT_EQ(image->Width(), 77);
  UsePicture(image, 30, 12);
  EXPECT_EQ(image->Width(), 30);
  EXPECT_EQ(image->Height(), 12);
}

TEST_F(ImageWidget, NineSlicesKeepTheFrameAtItsOwnWidth) {
  TkeImage *image = Image(60, 60);
  // A 9 x 9 picture: blue 3-pixel frame around white.
  TLocal<TkpBitmap> picture(9, 9);
  picture.Clear(kBlue);
  picture.ClearRect({3, 3, 6, 6}, kWhite);
  image->SetBitmap(&picture);
  image->SetWrapMode(pliStretch);
  // The margins are distances from the four edges, not corners. The frame stays 3 pixels wide and
  // the 3 x 3 middle stretches to 54 x 54; scaled as a whole, the frame would be 3 x 60 / 9 = 20
  // wide and cover (10, 10).
  image->StretchMargins()->SetRect({3, 3, 3, 3});
  DrawAll();
  EXPECT_TRUE(Near(Pixel(1, 30), kBlue));
  EXPECT_TRUE(Near(Pixel(30, 58), kBlue));
  EXPECT_TRUE(Near(Pixel(30, 30), kWhite));
  EXPECT_TRUE(Near(Pixel(10, 10), kWhite)); // a plain stretch would blur blue far inside
}

// --- sources -----------------------------------------------------------------------------------

TEST_F(ImageWidget, TheSameNameDoesNotLoadAgainButTheReloadMarkerDoes) {
  const WideString file = WriteSolid("a.png", 10, 10, kRed);
  TkeImage *image = Image(50, 50);
  image->SetSrc(file);
  EXPECT_EQ(image->SrcWidth(), 10);
  // The file changes on disk under the same name, so a width of 10 below proves that nothing was
  // read again and 20 that it was.
  WriteSolid("a.png", 20, 20, kRed);
  image->SetSrc(u"  " + file + u" ");
  EXPECT_EQ(image->SrcWidth(), 10);
  image->SetSrc(file + u"<reload>");
  EXPECT_EQ(image->Src(), file);
  EXPECT_EQ(image->SrcWidth(), 20);
  EXPECT_EQ(image->Bitmap()->Width(), 20);
}

TEST_F(ImageWidget, ANameInAnotherLetterCaseIsAnotherFile) {
  const WideString lower = WriteSolid("pic.png", 10, 10, kRed);
  TkeImage *image = Image(50, 50);
  image->SetSrc(lower);
  const WideString upper = Utf8ToWide((dir / "PIC.png").string());
  image->SetSrc(upper);
  EXPECT_EQ(image->Src(), upper);
  EXPECT_EQ(image->SrcWidth(), 1); // no such file
}

TEST_F(ImageWidget, RelativeNamesResolveAgainstTheRootPath) {
  WriteSolid("rel.png", 12, 8, kRed);
  TkeImage *image = Image(50, 50);
  image->SetRootPath(Utf8ToWide(dir.path().string()));
  image->SetSrc(u"rel.png");
  EXPECT_EQ(image->SrcWidth(), 12);
  EXPECT_EQ(image->SrcHeight(), 8);
}

TEST_F(ImageWidget, ACrossFadeRunsForAPictureButNotForAMissingFile) {
  const WideString file = WriteSolid("fade.png", 20, 20, kRed);
  TkeImage *image = Image(20, 20);
  image->SetEnabledAnimateChange(true);
  DrawAll();
  image->SetSrc(file);
  EXPECT_TRUE(image->ChangeUnderWay() || image->ChangeShown());
  Ticks(60);
  EXPECT_FALSE(image->ChangeShown());

  const WideString missing = Utf8ToWide((dir / "gone.png").string());
  // The fade is still enabled here, so it is the failed load that keeps it from starting. The old
  // 20 x 20 picture goes at once.
  image->SetSrc(missing);
  EXPECT_FALSE(image->ChangeUnderWay());
  EXPECT_FALSE(image->ChangeShown());
  EXPECT_EQ(image->Src(), missing);
  EXPECT_EQ(image->Bitmap()->Width(), 1);
  DrawAll();
  EXPECT_EQ(Pixel(10, 10) >> 24, 0u);
}

TEST_F(ImageWidget, BrokenFilesGiveAnEmptyPictureThatNeitherDrawsNorSizes) {
  testing_support::WriteFile(dir / "broken.png", "\x89PNG\r\n\x1a\n not really");
  testing_support::WriteFile(dir / "empty.png", "");
  TkeImage *image = Image(77, 33);
  image->SetAutoSize(true);
  for (const char *name : {"broken.png", "empty.png"}) {
    testing_support::ExpectedFailures expected;
    image->SetSrc(Utf8ToWide((dir / name).string()));
    EXPECT_EQ(image->Bitmap()->Width(), 1) << name;
    EXPECT_EQ(image->SrcWidth(), 1) << name;
    EXPECT_EQ(image->Width(), 77) << name;
  }
  DrawAll();
  EXPECT_EQ(Pixel(5, 5) >> 24, 0u);
}

TEST_F(ImageWidget, ThumbnailModeLoadsAReducedPictureAndKeepsTheSourceSize) {
  const WideString file = WriteSolid("big.png", 400, 300, kRed);
  TkeImage *image = Image(40, 30);
  image->SetThumbnailMode(true);
  image->SetSrc(file);
  EXPECT_EQ(image->SrcWidth(), 400);
  EXPECT_EQ(image->SrcHeight(), 300);
  EXPECT_GT(image->Bitmap()->Width(), 1);
  // The bitmap is smaller than its source, so Bitmap()->Width() and SrcWidth() differ in this mode
  // and cannot be used for each other.
  EXPECT_LE(image->Bitmap()->Width(), 54);
  image->SetWrapMode(pliFit);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(20, 15), kRed));
}

// --- colour and mask ---------------------------------------------------------------------------

TEST_F(ImageWidget, TheMaskCutsThePictureAndOpacityAppliesOnce) {
  const WideString mask =
      WritePicture("mask.png", 40, 40, [](int x, int) { return x < 20 ? kWhite : kBlack; });
  TkeImage *image = Image(40, 40);
  UsePicture(image, 40, 40, kRed);
  image->Mask()->SetSrc(mask);
  image->Mask()->SetEnabled(true);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(10, 20), kRed));
  EXPECT_EQ(Pixel(30, 20) >> 24, 0u);
  image->SetOpacity(0.5f);
  DrawAll();
  // Half of 255 is about 128. Opacity applied to both the picture and the finished result would
  // give about 64.
  EXPECT_NEAR(static_cast<int>(Pixel(10, 20) >> 24), 128, 3);
  image->Mask()->SetInverseColor(true);
  image->SetOpacity(1);
  DrawAll();
  EXPECT_EQ(Pixel(10, 20) >> 24, 0u);
  EXPECT_TRUE(Near(Pixel(30, 20), kRed));
}

TEST_F(ImageWidget, ColorizeBrightensThePicture) {
  TkeImage *image = Image(20, 20);
  UsePicture(image, 20, 20, 0xFF404040u);
  image->Colorize()->SetEnabled(true);
  image->Colorize()->SetBrightness(50);
  DrawAll();
  // The source has 0x40 in each colour channel. A bound of 0x60 on the blue byte proves a clear
  // gain without fixing the exact formula.
  EXPECT_GT(Pixel(10, 10) & 0xFF, 0x60u);
}

// --- the digit strip ---------------------------------------------------------------------------

// Ten 4 x 6 cells in a row; cell d has red 20 d + 30.
TkpColor CellColor(int d) { return 0xFF0000FFu | static_cast<TkpColor>(20 * d + 30) << 16; }

class NumbImage : public ImageWidget {
protected:
  TkeNumbImage *Numbers() {
    auto *numbers = Add(new TkeNumbImage(nullptr), 0, 0, 10, 10);
    numbers->SetAutoSize(true);
    numbers->SetFrameCount(10);
    // x / 4 is a whole-number division: columns 0 to 3 take cell 0 with red 30, columns 36 to 39
    // cell 9 with red 210. With 10 frames the 40-pixel strip splits at the same places.
    numbers->SetSrc(WritePicture("digits.png", 40, 6, [](int x, int) { return CellColor(x / 4); }));
    return numbers;
  }
};

TEST_F(NumbImage, DigitsPadWithZeros) {
  TkeNumbImage *numbers = Numbers();
  numbers->SetDigits(4);
  numbers->SetValues("7");
  EXPECT_EQ(numbers->DisplayText(), "0007");
  EXPECT_EQ(numbers->Width(), 16);
  EXPECT_EQ(numbers->Height(), 6);
  DrawAll();
  // Cells 4 wide start at 0, 4, 8 and 12, so these are the middles of the three padding zeros, and
  // the 7 has its middle at 14.
  for (int x : {2, 6, 10})
    EXPECT_TRUE(Near(Pixel(x, 3), CellColor(0))) << x;
  EXPECT_TRUE(Near(Pixel(14, 3), CellColor(7)));
}

TEST_F(NumbImage, AWholeNumberBelowTheFrameCountShowsThatOneCell) {
  TkeNumbImage *numbers = Numbers();
  numbers->SetValues("5");
  EXPECT_EQ(numbers->Width(), 4);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(2, 3), CellColor(5)));
}

TEST_F(NumbImage, ANonDigitLeavesAGapOfOneCellAndTheSeparation) {
  TkeNumbImage *numbers = Numbers();
  // Cells now start at 0, 6 and 12, so their middles are 2, 8 and 14, and the x leaves (8, 3)
  // clear.
  numbers->SetSeparation(2);
  numbers->SetValues("1x2");
  EXPECT_EQ(numbers->Width(), 3 * 4 + 2 * 2);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(2, 3), CellColor(1)));
  EXPECT_EQ(Pixel(8, 3) >> 24, 0u);
  EXPECT_TRUE(Near(Pixel(14, 3), CellColor(2)));
}

TEST_F(NumbImage, CountsClampAndDoNotDivideByZero) {
  TkeNumbImage *numbers = Numbers();
  // The cell width is the strip width divided by the frame count, so the count may not fall below
  // 1.
  numbers->SetFrameCount(0);
  EXPECT_EQ(numbers->FrameCount(), 1);
  numbers->SetFrameCount(-4);
  EXPECT_EQ(numbers->FrameCount(), 1);
  numbers->SetDigits(-3);
  EXPECT_EQ(numbers->Digits(), 0);
  numbers->SetValues("");
  DrawAll();
  EXPECT_EQ(numbers->Width(), 40);
}

// --- the callout picture -----------------------------------------------------------------------

TEST_F(ImageWidget, ThePopOverImageDrawsItsCallout) {
  auto *callout = Add(new TkePopOverImage(nullptr), 10, 10, 60, 40);
  callout->Fill()->SetStyle(plBrushSolid);
  callout->Fill()->SetSolidColor(kBlue);
  DrawAll();
  // The widget covers 10 to 70 across and 10 to 50 down, so both points lie inside it; only the
  // callout's outline tells them apart.
  EXPECT_TRUE(Near(Pixel(40, 35), kBlue));
  EXPECT_EQ(Pixel(12, 12) >> 24, 0u); // beside the pointer, above the body
}

} // namespace
