/*
 * Checks how files become stored PNG pictures. Common picture types are fitted into a 128-pixel
 * square; other files get their icon from the theme, which arrives in a 256-pixel picture and is
 * cut to 48 pixels when nothing lies outside that corner. The tests use pictures of one plain
 * colour, so reading back single pixels tells where a picture landed and which source it came
 * from.
 */
#include "platform/gfx/color.h"
#include "platform/gfx/icon_theme.h"
#include "platform/gfx/image_codec.h"
#include "tests/support/temp_dir.h"
#include "util/png_icons.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using plat::PixelBuffer;
using plat::gfx::ImageFormat;
using testing_support::WriteFile;

// Opaque colours with alpha in the top byte, then red, green and blue; shifting a pixel right by
// 24 leaves its alpha.
constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

std::string Encoded(const PixelBuffer &picture, ImageFormat format) {
  std::vector<uint8_t> bytes;
  // An ASSERT would not compile here, since it returns without a value.
  EXPECT_TRUE(plat::gfx::encode_image(picture.view(), format, bytes, {95}));
  return std::string(bytes.begin(), bytes.end());
}

// A scratch folder, and a small icon theme in the sandboxed data folder: text files of the
// made-up type "*.tamsel" and TIFF pictures get 48-pixel icons.
class PngIcons : public testing::Test {
protected:
  // Lays out a chain from file name to icon: globs2 gives *.tamsel the type text/x-tamsel,
  // generic-icons gives that type the icon text-x-generic, and the theme holds it as a blue
  // square. TIFF ends at a green one in the same way. The theme is chosen after its files are
  // written.
  void SetUp() override {
    const fs::path icons = fs::path(std::getenv("XDG_DATA_HOME")) / "icons";
    WriteFile(icons / "TestTheme/index.theme",
              "[Icon Theme]\nName=TestTheme\nDirectories=48x48/mimetypes\n\n"
              "[48x48/mimetypes]\nSize=48\nType=Fixed\n");
    WriteFile(icons / "TestTheme/48x48/mimetypes/text-x-generic.png",
              Encoded(PixelBuffer(48, 48, kBlue), ImageFormat::Png));
    WriteFile(icons / "TestTheme/48x48/mimetypes/image-x-generic.png",
              Encoded(PixelBuffer(48, 48, kGreen), ImageFormat::Png));
    const fs::path mime = fs::path(std::getenv("XDG_DATA_HOME")) / "mime";
    WriteFile(mime / "globs2", "50:text/x-tamsel:*.tamsel\n50:image/tiff:*.tiff\n");
    WriteFile(mime / "generic-icons", "text/x-tamsel:text-x-generic\nimage/tiff:image-x-generic\n");
    plat::gfx::set_icon_theme("TestTheme");
  }
  // The theme is set for the whole process, so it has to be cleared for later tests.
  void TearDown() override { plat::gfx::set_icon_theme(""); }

  WideString Path(const std::string &name) const { return Utf8ToWide((m_dir / name).string()); }
  void Put(const std::string &name, const std::string &bytes) const {
    WriteFile(m_dir / name, bytes);
  }
  // Reads a stored picture back and checks that it really is a PNG. If it cannot be read, the test
  // fails and gets an empty buffer.
  PixelBuffer Load(const std::string &name) const {
    plat::gfx::Image image;
    EXPECT_TRUE(plat::gfx::load_image_file((m_dir / name).string(), image)) << name;
    EXPECT_EQ(image.format, ImageFormat::Png) << name;
    return image.empty() ? PixelBuffer() : image.frames.front().pixels;
  }

  testing_support::TempDir m_dir;
};

TEST_F(PngIcons, AWidePictureIsShrunkAndCentredBetweenTransparentBands) {
  Put("wide.jpg", Encoded(PixelBuffer(1000, 500, kRed), ImageFormat::Jpeg));
  ASSERT_TRUE(SaveFileIconAsPng(Path("wide.jpg"), Path("wide.png")));
  const PixelBuffer thumb = Load("wide.png");
  ASSERT_EQ(thumb.width, 128);
  ASSERT_EQ(thumb.height, 128);
  // A picture of 1000 by 500 shrinks to 128 by 64, which leaves (128 - 64) / 2 = 32 clear rows
  // above and below. Rows 32 to 95 are therefore opaque, and rows 31 and 96 are the nearest clear
  // ones.
  EXPECT_EQ(thumb.at(64, 31), 0u);
  EXPECT_EQ(thumb.at(64, 32) >> 24, 0xFFu);
  EXPECT_EQ(thumb.at(0, 64) >> 24, 0xFFu);
  EXPECT_EQ(thumb.at(127, 95) >> 24, 0xFFu);
  EXPECT_EQ(thumb.at(64, 96), 0u);
  // JPEG does not keep colours exactly, so the red is compared with a lower limit.
  EXPECT_GT(plat::gfx::red_of(thumb.at(64, 64)), 0xF0u);
}

TEST_F(PngIcons, ASmallPictureIsNotEnlarged) {
  Put("small.png", Encoded(PixelBuffer(64, 64, kBlue), ImageFormat::Png));
  ASSERT_TRUE(SaveThumbnailAsPng(Path("small.png"), Path("small-thumb.png")));
  const PixelBuffer thumb = Load("small-thumb.png");
  // The 64-pixel picture keeps its size and starts at (128 - 64) / 2 = 32, so it covers 32 to 95
  // in both directions. PNG is lossless, which allows exact colours here.
  EXPECT_EQ(thumb.at(31, 31), 0u);
  EXPECT_EQ(thumb.at(32, 32), kBlue);
  EXPECT_EQ(thumb.at(95, 95), kBlue);
  EXPECT_EQ(thumb.at(96, 96), 0u);
}

TEST_F(PngIcons, APictureThatCannotBeReadGivesATransparentThumbnail) {
  Put("broken.gif", "GIF89a and nothing else");
  // The extension makes this a picture, and the failure to decode it is not reported: the call
  // succeeds and stores a clear square. Its result does not tell whether the source was readable.
  ASSERT_TRUE(SaveFileIconAsPng(Path("broken.gif"), Path("broken.png")));
  const PixelBuffer thumb = Load("broken.png");
  ASSERT_EQ(thumb.width, 128);
  EXPECT_TRUE(
      std::all_of(thumb.pixels.begin(), thumb.pixels.end(), [](uint32_t p) { return p == 0; }));
}

TEST_F(PngIcons, OtherFilesAndTiffPicturesGetTheirIconCutToFortyEight) {
  Put("notes.tamsel", "some text");
  ASSERT_TRUE(SaveFileIconAsPng(Path("notes.tamsel"), Path("notes.png")));
  const PixelBuffer notes = Load("notes.png");
  EXPECT_EQ(notes.width, 48);
  EXPECT_EQ(notes.at(47, 47), kBlue);

  // A TIFF is a picture for IsImageFile, but it is stored through its icon.
  Put("scan.tiff", Encoded(PixelBuffer(300, 300, kRed), ImageFormat::Tiff));
  EXPECT_TRUE(IsImageFile(Path("scan.tiff")));
  ASSERT_TRUE(SaveFileIconAsPng(Path("scan.tiff"), Path("scan.png")));
  // Green is the theme's icon; red would mean that the picture itself had been scaled.
  EXPECT_EQ(Load("scan.png").at(10, 10), kGreen);

  // A file that does not exist gets the icon of its name.
  ASSERT_TRUE(SaveFileIconAsPng(Path("gone.tamsel"), Path("gone.png")));
  EXPECT_EQ(Load("gone.png").at(0, 0), kBlue);
}

TEST_F(PngIcons, GetFileIconLeavesTheIconWhenThereIsNone) {
  TIconPicture icon(3, 3, kRed);
  // A failed lookup must leave the caller's picture alone, so the 3-pixel size has to survive.
  EXPECT_FALSE(GetFileIcon(Path("x.unknownkind"), icon));
  EXPECT_EQ(icon.width, 3);
  // This file is not created in this test; the name is enough to find the icon.
  ASSERT_TRUE(GetFileIcon(Path("notes.tamsel"), icon));
  EXPECT_EQ(icon.width, 256);
  EXPECT_EQ(icon.at(0, 0), kBlue); // the 48-pixel icon sits in the corner
  EXPECT_EQ(icon.at(48, 48), 0u);
}

struct CropCase {
  int x, y;  // one opaque pixel besides the corner square, or -1
  int width; // of the stored picture
};
// PngIcons is already a test class, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class PngIconCrop : public PngIcons, public testing::WithParamInterface<CropCase> {};

TEST_P(PngIconCrop, CutOnlyWhenNothingLiesAtOrBeyondPixelFortyEight) {
  TIconPicture icon(256, 256);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x)
      icon.at(x, y) = kRed;
  // The alpha of this pixel is 1 out of 255, so even the faintest pixel outside the corner must
  // prevent the cut.
  if (GetParam().x >= 0)
    icon.at(GetParam().x, GetParam().y) = 0x01010101u; // faint, but not transparent
  ASSERT_TRUE(SaveIconAsPng(&icon, Path("icon.png")));
  const PixelBuffer stored = Load("icon.png");
  EXPECT_EQ(stored.width, GetParam().width);
  EXPECT_EQ(stored.height, GetParam().width);
  EXPECT_EQ(stored.at(47, 47), kRed);
}

// Column or row 48 is the first one outside the corner and keeps the full 256 pixels, whereas (47,
// 0) is still inside and allows the cut.
INSTANTIATE_TEST_SUITE_P(Pixels, PngIconCrop,
                         testing::Values(CropCase{-1, -1, 48}, CropCase{48, 0, 256},
                                         CropCase{0, 48, 256}, CropCase{255, 255, 256},
                                         CropCase{47, 0, 48}));

// A null pointer and a picture without pixels are both refused, and no file may be left behind.
TEST_F(PngIcons, NothingIsWrittenForNoIcon) {
  EXPECT_FALSE(SaveIconAsPng(nullptr, Path("none.png")));
  const TIconPicture empty;
  EXPECT_FALSE(SaveIconAsPng(&empty, Path("none.png")));
  EXPECT_FALSE(fs::exists(m_dir / "none.png"));
}

struct ImageFileCase {
  const char *name;
  bool create;
  bool image;
};
class ImageFiles : public PngIcons, public testing::WithParamInterface<ImageFileCase> {};

TEST_P(ImageFiles, ByExtensionInAnyCaseAndOnlyWhenTheFileExists) {
  if (GetParam().create)
    Put(GetParam().name, "x");
  EXPECT_EQ(IsImageFile(Path(GetParam().name)), GetParam().image);
}

// The files hold just "x", so the extension decides and not the content. The list knows tiff but
// not tif, and a fitting name without a file gives false.
INSTANTIATE_TEST_SUITE_P(
    Names, ImageFiles,
    testing::Values(ImageFileCase{"a.JPG", true, true}, ImageFileCase{"a.jpeg", true, true},
                    ImageFileCase{"a.Bmp", true, true}, ImageFileCase{"a.tiff", true, true},
                    ImageFileCase{"a.tif", true, false}, ImageFileCase{"a.txt", true, false},
                    ImageFileCase{"missing.png", false, false}));

// GetShellImageList turns a list number into an icon size in pixels: 4 is the largest with 256 and
// 2 gives 48. Numbers outside the range, such as 5 and -1, give 0.
TEST(ShellImageLists, JumboIconsAreTheLargest) {
  EXPECT_TRUE(IsVistaOrLater());
  EXPECT_EQ(IconListSize(), 4);
  EXPECT_EQ(GetShellImageList(IconListSize()), 256);
  EXPECT_EQ(GetShellImageList(2), 48);
  EXPECT_EQ(GetShellImageList(5), 0);
  EXPECT_EQ(GetShellImageList(-1), 0);
}

} // namespace
