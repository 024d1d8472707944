/*
 * Checks how icons are found, rendered and stored, using small themes and MIME tables that the
 * tests write themselves. IconTest writes these under XDG_DATA_HOME and selects TestTheme; lookups
 * then go through the theme, its parents, hicolor and loose files. Solid colours show which file
 * was picked: "app" is blue at 16 pixels and red at 48, for example. The later tests cover the
 * picture that is stored for a file icon and the 128 x 128 thumbnails. The environment must point
 * XDG_DATA_HOME and XDG_CONFIG_HOME at a sandbox, because files are written there.
 */
#include "platform/gfx/file_icon.h"
#include "platform/gfx/icon_png.h"
#include "platform/gfx/icon_theme.h"
#include "platform/gfx/image_codec.h"
#include "platform/gfx/svg_render.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace plat::gfx;
using plat::PixelBuffer;
using testing_support::WriteFile;

// Pixels are 0xAARRGGBB, so both colours are fully opaque and a pixel of 0 is fully transparent.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// Returns the encoded bytes as a string because WriteFile takes its content that way. EXPECT is
// used since ASSERT needs a function returning void.
std::string Png(int width, int height, uint32_t colour) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(encode_image(PixelBuffer(width, height, colour).view(), ImageFormat::Png, bytes));
  return std::string(bytes.begin(), bytes.end());
}

// The left half red, the right half empty.
const char *kHalfSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">
  <rect x="0" y="0" width="8" height="16" fill="#ff0000"/></svg>)";

// Icon themes and a MIME database in the sandboxed data folder.
class IconTest : public testing::Test {
protected:
  // Members are initialised in declaration order, so this must stay above icons. XDG_DATA_HOME
  // must be set before the fixture is built, as a path cannot be made from a null pointer.
  fs::path data = std::getenv("XDG_DATA_HOME");
  fs::path icons = data / "icons";

  // Runs before each IconTest case and writes the same files again. The theme is selected last,
  // when its index and icons are already on disk.
  void SetUp() override {
    Theme("TestTheme", "Parent",
          {{"16x16/apps", "Size=16\nType=Fixed"},
           {"48x48/apps", "Size=48\nType=Fixed"},
           {"scalable/apps", "Size=48\nType=Scalable\nMinSize=8\nMaxSize=512"}});
    Theme("Parent", "TestTheme", {{"32x32/mimetypes", "Size=32"}}); // inherits back: a loop
    // Its one icon is far larger than the sizes usually asked for, and "big" exists nowhere else,
    // so finding it proves that the search reached hicolor.
    Theme("hicolor", "", {{"256x256/apps", "Size=256\nType=Fixed"}});
    WriteFile(icons / "TestTheme/16x16/apps/app.png", Png(16, 16, kBlue));
    WriteFile(icons / "TestTheme/48x48/apps/app.png", Png(48, 48, kRed));
    WriteFile(icons / "TestTheme/scalable/apps/vector.svg", kHalfSvg);
    WriteFile(icons / "Parent/32x32/mimetypes/text-x-generic.png", Png(32, 32, kBlue));
    WriteFile(icons / "Parent/32x32/mimetypes/image-x-generic.png", Png(32, 32, kRed));
    WriteFile(icons / "hicolor/256x256/apps/big.png", Png(256, 256, kRed));
    WriteFile(icons / "loose.png", Png(10, 10, kRed)); // outside any theme
    // Maps file name patterns to content types. The generic-icons table below maps those types to
    // icon names, so "notes.tamsel" becomes text/x-tamsel and then text-x-generic, which is
    // Parent's blue 32-pixel icon.
    WriteFile(data / "mime/globs2", "50:text/x-tamsel:*.tamsel\n50:image/tiff:*.tiff\n");
    WriteFile(data / "mime/generic-icons",
              "text/x-tamsel:text-x-generic\nimage/tiff:image-x-generic\ninode/directory:folder\n");
    set_icon_theme("TestTheme");
  }
  // The chosen theme is state of the process, not of the fixture, so it is cleared to keep it from
  // leaking into later tests.
  void TearDown() override { set_icon_theme(""); }

  // Writes an index.theme. Each pair in dirs is a folder and the raw key lines of its section; the
  // folder is listed under Directories and then gets a section of its own. Parent, for instance,
  // yields "Directories=32x32/mimetypes," followed by "[32x32/mimetypes]" and "Size=32".
  void Theme(const std::string &name, const std::string &inherits,
             std::vector<std::pair<std::string, std::string>> dirs) {
    std::string index = "[Icon Theme]\nName=" + name + "\n";
    if (!inherits.empty())
      index += "Inherits=" + inherits + "\n";
    index += "Directories=";
    for (const auto &d : dirs)
      index += d.first + ",";
    index += "\n";
    for (const auto &d : dirs)
      index += "\n[" + d.first + "]\n" + d.second + "\n";
    WriteFile(icons / name / "index.theme", index);
  }
};

struct LookupCase {
  const char *name;
  int size;
  const char *expected; // relative to the icons folder; empty when nothing is found
};
// GoogleTest picks this overload up by argument type, so a failing case is reported as "app@48"
// rather than as raw bytes.
void PrintTo(const LookupCase &c, std::ostream *os) { *os << c.name << "@" << c.size; }

class IconLookup : public IconTest, public testing::WithParamInterface<LookupCase> {};

TEST_P(IconLookup, FindsTheClosestFile) {
  IconFile file;
  const bool found = find_icon(GetParam().name, GetParam().size, file);
  if (*GetParam().expected == '\0') {
    EXPECT_FALSE(found);
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(fs::path(file.path), icons / GetParam().expected);
}

// Distance decides between fixed sizes: 40 is 8 away from 48 but 24 from 16, while 20 is 4 away
// from 16 but 28 from 48. A size far from the only one there still finds the icon, as
// text-x-generic at 256 does. An image extension on the name is dropped, so "app.xpm" finds
// app.png and ".png" leaves no name at all. The last case would lead to a real file if joined to
// the theme folder, yet must find nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, IconLookup,
    testing::Values(LookupCase{"app", 48, "TestTheme/48x48/apps/app.png"},
                    LookupCase{"app", 16, "TestTheme/16x16/apps/app.png"},
                    LookupCase{"app", 40, "TestTheme/48x48/apps/app.png"}, // closest size
                    LookupCase{"app", 20, "TestTheme/16x16/apps/app.png"},
                    LookupCase{"vector", 256, "TestTheme/scalable/apps/vector.svg"},
                    LookupCase{"text-x-generic", 256, "Parent/32x32/mimetypes/text-x-generic.png"},
                    LookupCase{"big", 48, "hicolor/256x256/apps/big.png"},     // hicolor last
                    LookupCase{"loose", 48, "loose.png"},                      // outside themes
                    LookupCase{"app.png", 48, "TestTheme/48x48/apps/app.png"}, // named as
                    LookupCase{"vector.svg", 256, "TestTheme/scalable/apps/vector.svg"}, // a file
                    LookupCase{"app.xpm", 16, "TestTheme/16x16/apps/app.png"},
                    LookupCase{"loose.png", 48, "loose.png"}, LookupCase{".png", 48, ""},
                    LookupCase{"missing", 48, ""},
                    LookupCase{"../TestTheme/48x48/apps/app", 48, ""}));

TEST_F(IconTest, AbsolutePathsAndThemeChoice) {
  IconFile file;
  const std::string svg = (icons / "TestTheme/scalable/apps/vector.svg").string();
  // An absolute path bypasses the theme search, and the file's kind is still reported: an SVG is
  // scalable.
  ASSERT_TRUE(find_icon(svg, 48, file));
  EXPECT_TRUE(file.scalable);
  EXPECT_FALSE(find_icon("/no/such/file.png", 48, file));
  EXPECT_FALSE(find_icon("app", 0, file));
  EXPECT_EQ(current_icon_theme(), "TestTheme");
  // An empty name drops the explicit choice, so the theme now comes from the desktop settings, or
  // hicolor without them. This must be checked before settings.ini is written below.
  set_icon_theme("");
  EXPECT_EQ(current_icon_theme(), "hicolor"); // nothing else is installed in the sandbox
  WriteFile(fs::path(std::getenv("XDG_CONFIG_HOME")) / "gtk-3.0/settings.ini",
            "[Settings]\ngtk-icon-theme-name = Parent\n");
  // There is no new set_icon_theme call in between, so the settings file has to be read again once
  // it appears.
  EXPECT_EQ(current_icon_theme(), "Parent");
  // Parent and TestTheme inherit from each other, so this also shows that the search ends and
  // works from either side of the loop.
  ASSERT_TRUE(find_icon("app", 48, file)); // through Parent's inheritance of TestTheme
}

TEST_F(IconTest, LoadsPngAtItsSizeAndDrawsSvgAtTheAskedSize) {
  PixelBuffer out;
  ASSERT_TRUE(load_icon("app", 48, out));
  EXPECT_EQ(out.width, 48);
  EXPECT_EQ(out.at(10, 10), kRed);
  ASSERT_TRUE(load_icon("vector", 256, out));
  ASSERT_EQ(out.width, 256);
  // The 16-pixel drawing is scaled by 16, so its red half covers columns 0 to 127: column 10 is
  // red and column 200 is empty.
  EXPECT_EQ(out.at(10, 128), kRed);
  EXPECT_EQ(out.at(200, 128), 0u);
  EXPECT_FALSE(load_icon("missing", 48, out));
}

TEST(SvgRender, FitsKeepingTheAspectAndRefusesBadInput) {
  const std::string wide = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">
    <rect width="20" height="10" fill="#0000ff"/></svg>)";
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(wide.data()), wide.size());
  double w = 0, h = 0;
  ASSERT_TRUE(svg_size(bytes, w, h));
  EXPECT_EQ(w, 20);
  PixelBuffer out;
  // A 20 x 10 picture fits into 40 x 40 at scale 2, giving 40 x 20 with clear bands of 10 rows
  // above and below. Row 20 is inside the picture and row 5 in the upper band.
  ASSERT_TRUE(render_svg(bytes, 40, 40, out));
  EXPECT_EQ(out.at(20, 20), kBlue);
  EXPECT_EQ(out.at(20, 5), 0u); // the band above the centred picture
  const uint8_t junk[] = {'<', 'x'};
  EXPECT_FALSE(render_svg(junk, 10, 10, out));
  EXPECT_FALSE(render_svg(bytes, 0, 10, out));
}

TEST_F(IconTest, FileIconsComeFromContentTypesAndDesktopEntries) {
  testing_support::TempDir dir;
  // The file does not exist, so its type can only come from the name pattern in globs2.
  const auto names = file_icon_source((dir / "notes.tamsel").string()).names; // not there
  EXPECT_NE(std::find(names.begin(), names.end(), "text-x-generic"), names.end());
  // A directory has the type inode/directory, which the generic-icons table maps to "folder".
  const auto folder = file_icon_source(dir.path().string()).names;
  EXPECT_NE(std::find(folder.begin(), folder.end(), "folder"), folder.end());
  WriteFile(dir / "app.desktop",
            "[Desktop Entry]\nType=Application\nName=App\nExec=true\nIcon=big\n");
  const auto entry = file_icon_source((dir / "app.desktop").string()).names;
  ASSERT_FALSE(entry.empty());
  // The Icon key of the entry must come first, ahead of names derived from the content type.
  EXPECT_EQ(entry.front(), "big");
  // An entry naming its theme icon as a file ("app.png") shows the theme's "app".
  WriteFile(dir / "named.desktop",
            "[Desktop Entry]\nType=Application\nName=App\nExec=true\nIcon=app.png\n");
  PixelBuffer out;
  ASSERT_TRUE(load_file_icon((dir / "named.desktop").string(), 48, out));
  EXPECT_EQ(out.width, 48);
  EXPECT_EQ(out.at(10, 10), kRed);
}

TEST_F(IconTest, FileIconPicturesAreStoredCutToTheirCorner) {
  testing_support::TempDir dir;
  WriteFile(dir / "notes.tamsel", "text");
  WriteFile(dir / "app.desktop",
            "[Desktop Entry]\nType=Application\nName=App\nExec=true\nIcon=big\n");
  Image image;
  // A 32-pixel icon is enlarged to 48 and stored as 48 x 48.
  ASSERT_TRUE(save_file_icon_png((dir / "notes.tamsel").string(), (dir / "notes.png").string()));
  ASSERT_TRUE(load_image_file((dir / "notes.png").string(), image));
  EXPECT_EQ(image.width(), 48);
  // The far corner is filled, so the 32-pixel icon was really scaled up and not just placed on a
  // larger canvas.
  EXPECT_EQ(image.pixels().at(47, 47), kBlue);
  // A 256-pixel icon stays whole.
  ASSERT_TRUE(save_file_icon_png((dir / "app.desktop").string(), (dir / "app.png").string()));
  ASSERT_TRUE(load_image_file((dir / "app.png").string(), image));
  EXPECT_EQ(image.width(), 256);
  EXPECT_EQ(image.pixels().at(255, 255), kRed);
  // A .tiff file gets its icon, not a thumbnail.
  std::vector<uint8_t> tiff;
  // The picture is blue and the image-x-generic icon red, so the colour of the result tells a
  // thumbnail from an icon.
  ASSERT_TRUE(encode_image(PixelBuffer(300, 300, kBlue).view(), ImageFormat::Tiff, tiff));
  WriteFile(dir / "scan.tiff", std::string(tiff.begin(), tiff.end()));
  // A .tiff counts as an image file and still gets the icon, so is_image_file alone does not
  // decide for a thumbnail.
  EXPECT_TRUE(is_image_file((dir / "scan.tiff").string()));
  ASSERT_TRUE(save_file_icon_png((dir / "scan.tiff").string(), (dir / "scan.png").string()));
  ASSERT_TRUE(load_image_file((dir / "scan.png").string(), image));
  EXPECT_EQ(image.width(), 48);
  EXPECT_EQ(image.pixels().at(0, 0), kRed); // the image-x-generic icon
  // Nothing to show: nothing written.
  EXPECT_FALSE(save_file_icon_png((dir / "x.unknownkind").string(), (dir / "x.png").string()));
  EXPECT_FALSE(fs::exists(dir / "x.png"));
}

struct CropCase {
  const char *name;
  int x, y; // one opaque pixel
  // Expected width and height of the stored picture: 48 when it is cut, 256 when it is kept whole.
  int stored;
};
void PrintTo(const CropCase &c, std::ostream *os) { *os << c.name; }

class StoredIcon : public testing::TestWithParam<CropCase> {};
// The icon is clear except for one red pixel, so that pixel alone decides whether the picture is
// cut to its top left 48 x 48.
TEST_P(StoredIcon, CutOnlyWhenNothingLiesBeyondPixel48) {
  PixelBuffer icon(256, 256);
  icon.at(GetParam().x, GetParam().y) = kRed;
  const PixelBuffer stored = stored_icon_picture(icon.view());
  EXPECT_EQ(stored.width, GetParam().stored);
  EXPECT_EQ(stored.height, GetParam().stored);
  // The pixel keeps its coordinates, which means the corner is cut out and not scaled down.
  EXPECT_EQ(stored.at(GetParam().x, GetParam().y), kRed);
}
// Columns and rows 0 to 47 form the corner, so 47 is the last index that allows the cut and 48 the
// first that prevents it. The cases with only one coordinate beyond the corner make sure that both
// directions are examined.
INSTANTIATE_TEST_SUITE_P(Cases, StoredIcon,
                         testing::Values(CropCase{"InsideTheCorner", 47, 47, 48},
                                         CropCase{"OnColumn48", 48, 0, 256},
                                         CropCase{"OnRow48", 0, 48, 256},
                                         CropCase{"RightOfTheCornerOnly", 100, 10, 256},
                                         CropCase{"BelowTheCornerOnly", 10, 100, 256},
                                         CropCase{"FarCorner", 255, 255, 256}));

TEST(StoredIconSmall, SmallIconsStayAsTheyAre) {
  EXPECT_EQ(stored_icon_picture(PixelBuffer(48, 48, kRed).view()).width, 48);
  // A smaller icon is not enlarged here; the growth to 48 pixels seen with notes.png happens
  // elsewhere in save_file_icon_png. An empty picture stays empty.
  EXPECT_EQ(stored_icon_picture(PixelBuffer(32, 32).view()).width, 32);
  EXPECT_TRUE(stored_icon_picture(PixelBuffer().view()).empty());
}

// ---- thumbnails ---------------------------------------------------------------------------------

class Thumbnail : public testing::Test {
protected:
  testing_support::TempDir dir;
  // Returns the full path so that the call can be passed straight to Thumb.
  std::string Save(const std::string &name, const PixelBuffer &picture, ImageFormat format) {
    const std::string path = (dir / name).string();
    EXPECT_TRUE(save_image_file(path, picture.view(), format, {95}));
    return path;
  }
  // Makes a thumbnail, reads it back and checks that the canvas is 128 x 128 whatever the shape of
  // the source. The target is always thumb.png in the same folder, so a source must not have that
  // name.
  Image Thumb(const std::string &source) {
    const std::string target = (dir / "thumb.png").string();
    EXPECT_TRUE(save_thumbnail_png(source, target));
    Image image;
    EXPECT_TRUE(load_image_file(target, image));
    EXPECT_EQ(image.width(), 128);
    EXPECT_EQ(image.height(), 128);
    return image;
  }
};

// 1000 x 500 shrinks to 128 x 64, leaving (128 - 64) / 2 = 32 clear rows above and below, so the
// picture fills rows 32 to 95. Only the alpha byte is compared inside it, because JPEG does not
// keep colours exactly.
TEST_F(Thumbnail, WidePictureIsShrunkAndCentredVertically) {
  const Image image =
      Thumb(Save("wide.jpg", PixelBuffer(1000, 500, 0xFF3060C0), ImageFormat::Jpeg));
  EXPECT_EQ(image.pixels().at(64, 31), 0u);
  EXPECT_EQ(image.pixels().at(64, 32) >> 24, 0xFFu);
  EXPECT_EQ(image.pixels().at(64, 95) >> 24, 0xFFu);
  EXPECT_EQ(image.pixels().at(64, 96), 0u);
  EXPECT_EQ(image.pixels().at(0, 64) >> 24, 0xFFu);
  EXPECT_EQ(image.pixels().at(127, 64) >> 24, 0xFFu);
}

// A 64 x 64 picture keeps its size and is centred with a margin of 32, covering 32 to 95 in both
// directions. PNG is lossless, so exact colours can be compared.
TEST_F(Thumbnail, SmallPictureIsNotEnlarged) {
  const Image image = Thumb(Save("small.png", PixelBuffer(64, 64, kRed), ImageFormat::Png));
  EXPECT_EQ(image.pixels().at(31, 64), 0u);
  EXPECT_EQ(image.pixels().at(32, 32), kRed);
  EXPECT_EQ(image.pixels().at(95, 95), kRed);
  EXPECT_EQ(image.pixels().at(96, 64), 0u);
}

TEST_F(Thumbnail, UnreadablePictureGivesATransparentThumbnail) {
  WriteFile(dir / "broken.jpg", "not a picture");
  // Thumb also expects save_thumbnail_png to report success here: a picture that cannot be decoded
  // is not an error, only a clear canvas.
  const Image image = Thumb((dir / "broken.jpg").string());
  EXPECT_TRUE(std::all_of(image.pixels().pixels.begin(), image.pixels().pixels.end(),
                          [](uint32_t p) { return p == 0; }));
  // The picture branch is chosen by extension, so a broken .jpg still gets a thumbnail.
  ASSERT_TRUE(save_file_icon_png((dir / "broken.jpg").string(), (dir / "icon.png").string()));
}

// The content "x" is no picture, so the answer rests on the extension, in upper or lower case, and
// on the file being there. Of the two TIFF spellings only .tiff is accepted.
TEST_F(Thumbnail, PictureFilesByExtension) {
  WriteFile(dir / "a.JPEG", "x");
  WriteFile(dir / "b.tiff", "x");
  WriteFile(dir / "c.tif", "x");
  WriteFile(dir / "d.txt", "x");
  EXPECT_TRUE(is_image_file((dir / "a.JPEG").string()));
  EXPECT_TRUE(is_image_file((dir / "b.tiff").string()));
  EXPECT_FALSE(is_image_file((dir / "c.tif").string()));
  EXPECT_FALSE(is_image_file((dir / "d.txt").string()));
  EXPECT_FALSE(is_image_file((dir / "missing.png").string()));
}

} // namespace
