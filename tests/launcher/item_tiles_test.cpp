// Tiles of the item model in a 3D scene window on a headless form, drawn through OpenGL (EGL
// surfaceless): the parts of a tile and their geometry, the page layers, freeing, and a picture
// of a page probed where the layout put the icons.

#include "launcher/item_model.h"
#include "launcher/launcher_settings.h"
#include "launcher/res_images.h"
#include "platform/gfx/simple_paint.h"
#include "scene3d/dv_animations.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_gui_layers.h"
#include "scene3d/dv_object_layer.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene_window.h"
#include "tests/forms/forms_fixture.h"
#include "tests/support/temp_dir.h"
#include "util/data_folders.h"
#include "util/settings.h"
#include "vector/core/kp_image.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_font.h"
#include "widgets/kp_appearance.h"
#include "widgets/kp_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteFile;

// Opaque ARGB, the same colour as the text given to SetFillColor in SetUp. The two must change
// together, since the picture test uses this value to recognise empty background.
constexpr uint32_t kFill = 0xFF203040u;

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }
// Compares the three colour channels and leaves out alpha. A difference equal to the tolerance
// still counts as near.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance)
      return false;
  return true;
}
// The plain mean of the three channels, from 0 to 255, without weights for how bright each looks.
int Brightness(uint32_t p) { return (Channel(p, 0) + Channel(p, 8) + Channel(p, 16)) / 3; }

// Holds one scene on a borderless form and a model that builds its tiles into it. The window is
// 640 by 400 and the grid 4 by 2, so a whole page fits into a small picture whose pixels can be
// probed.
class GpuItemTiles : public forms_testing::FormsTest {
protected:
  void SetUp() override {
    // Without a device SetUp stops here and form stays null, which TearDown allows for.
    ASSERT_NE(dvCanvasDriver(), nullptr) << "no OpenGL device through EGL";
    dvSetDefaultCanvasClass(&dvNewDirectXCanvas);
    SettingsFile = Utf8ToWide((dir / "Settings.ini").string());
    SettingsIni.reset();
    // Points to the pictures in the source tree, so the tiles load real images.
    ResFolder = Utf8ToWide(TAMSEL_SOURCE_DIR "/data/Res/");
    Launcher() = LauncherSettings();
    Launcher().AutoArrangeIconsByUsage = false;
    Launcher().itemCountEveryRow = 4;
    Launcher().rowCountEveryPage = 2;
    Launcher().pageMarginsLeft = 60;
    Launcher().pageMarginsTop = 60;
    Launcher().ShortcutCaptionFontName = u"DejaVu Sans";

    form = ShowForm({0, 0, kWidth, kHeight});
    // Without a border the client area is the whole window, and pixels in the presented picture
    // can be counted from its corner.
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(kWidth);
    form->SetClientHeight(kHeight);
    scene = new TdvScene(form);
    scene->SetUsingDesignCamera(false);
    scene->SetFillColor("#FF203040");
    scene->SetBounds(0, 0, kWidth, kHeight);
    scene->SetParent(form);
    auto *strip = new TdvGUILayout(scene);
    strip->SetHitTest(false);
    scene->AddObject(strip);
    // The strip has to be in place before the first load, because LoadItems builds the page layers
    // and tiles under it.
    model.SetPageStrip(strip);
    model.FileName = Utf8ToWide((dir / "items.xml").string());
    model.RootWidth = kWidth;
    model.RootHeight = kHeight;
  }
  void TearDown() override {
    // The tiles live in the form's scene, so the model lets go of them while the form still
    // exists. The model itself is a member and outlives the form.
    model.ClearItems();
    if (form)
      form->Free();
    SettingsIni.reset();
  }
  void Load(const std::string &items) {
    WriteFile(dir / "items.xml", "<shortcuts>" + items + "</shortcuts>");
    model.LoadItems();
  }
  TscItemData *Item(int i) { return model.Items().Items(i); }
  // Marks the scene as out of date and runs the pending messages, so that the picture is drawn
  // before it is read. The buffer belongs to the window, so the reference must not be used after
  // the form is freed.
  const plat::PixelBuffer &Frame() {
    scene->InvalidateScene();
    Pump();
    return static_cast<plat::HeadlessWindow *>(scene->SceneWindow())->presented();
  }

  static constexpr int kWidth = 640, kHeight = 400;
  TempDir dir;
  TForm *form = nullptr;
  TdvScene *scene = nullptr;
  TscItemModel model;
};

// All parts scale with the icon size s. At 60 a tile is 120 wide, the icon is a square of 60 at
// (30, 30), and the caption starts at (15, 93) and is 90 wide. The second size shows that the
// numbers follow the setting and that a reload builds the tiles anew.
TEST_F(GpuItemTiles, ATileHoldsItsPartsAtTheGeometryOfItsIconSize) {
  for (int size : {60, 100}) {
    SCOPED_TRACE(size);
    Launcher().IconSize = size;
    Load("<item text=\"Editor\" path=\"/opt/ed\"/><item text=\"F\" index=\"1\" isFolder=\"true\">"
         "<item text=\"child\"/></item>");
    const TscPageMetrics &m = model.Metrics();
    const float s = static_cast<float>(size);
    EXPECT_GT(m.CaptionHeight, 15);
    EXPECT_LT(m.CaptionHeight, 60);
    // The height leaves room for the caption but never falls below the width. At size 60 a caption
    // of 30 gives 90 + 30 + 8 = 128, while one of 20 gives 118 and the minimum of 120 applies.
    EXPECT_EQ(m.TileHeight, std::max<int>(std::lround(1.5 * s + m.CaptionHeight + 8), 2 * size));
    TscItemData *item = Item(0);
    TdvGUIObjectLayer *layer = item->Layer.Get();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Parent(), model.PageLayer(0));
    EXPECT_EQ(item->Container.Get(), model.PageLayer(0));
    EXPECT_FLOAT_EQ(layer->Width(), 2 * s);
    EXPECT_FLOAT_EQ(layer->Height(), static_cast<float>(m.TileHeight));
    EXPECT_FLOAT_EQ(layer->Position()->X(), item->HomeX);
    EXPECT_FLOAT_EQ(layer->Position()->Y(), item->HomeY);
    // Position and size in the order x, y, width, height, relative to the parent. The values
    // compare exactly because halves and quarters of these sizes have exact float forms.
    const auto bounds = [](TkpVisualObject *o) {
      return std::vector<float>{o->Position()->X(), o->Position()->Y(), o->Width(), o->Height()};
    };
    EXPECT_EQ(bounds(item->ShadowImage.Get()),
              (std::vector<float>{0, 0, 2 * s, static_cast<float>(m.TileHeight)}));
    EXPECT_EQ(bounds(item->IconImage.Get()), (std::vector<float>{s / 2, s / 2, s, s}));
    EXPECT_EQ(
        bounds(item->Caption.Get()),
        (std::vector<float>{s / 4, 1.5f * s + 3, 1.5f * s, static_cast<float>(m.CaptionHeight)}));
    // The box is 22 wide, so moving it back by 11 centres it on the icon's top left corner: at
    // size 60 it runs from 19 to 41, around 30.
    EXPECT_EQ(bounds(item->CloseBox.Get()), (std::vector<float>{s / 2 - 11, s / 2 - 11, 22, 22}));
    EXPECT_FALSE(item->ShadowImage.Get()->Visible());
    EXPECT_FALSE(item->CloseBox.Get()->Visible());
    EXPECT_TRUE(item->IconImage.Get()->HitTest());
    // The mouse handlers get only the image as sender and find the item through this pointer.
    EXPECT_EQ(item->IconImage.Get()->TagObject(), item);
    EXPECT_NE(item->IconImage.Get()->Cursor(), crDefault);    // the hand, as a program cursor
    EXPECT_FALSE(item->IconImage.Get()->Bitmap()->IsEmpty()); // the loading picture

    TkeText *caption = item->Caption.Get();
    EXPECT_EQ(caption->Text(), u"Editor");
    EXPECT_EQ(caption->Trimming(), xstEllipsisPath);
    EXPECT_EQ(caption->hAlign(), plTextAlignCenter);
    EXPECT_EQ(caption->Font()->Family(), "DejaVu Sans");
    EXPECT_TRUE(caption->TextFrame()->Enabled());
    EXPECT_FALSE(caption->FlatStyle()->Enabled());
    EXPECT_EQ(caption->FlatStyle()->OffsetY(), 1);

    TdvFloatAnimation *wobble = item->Wobble.Get();
    ASSERT_NE(wobble, nullptr);
    // The tile swings between 3 and -3 degrees and back without end once started. It is built
    // stopped.
    EXPECT_EQ(wobble->PropertyName(), "RotateAngle.z");
    EXPECT_FLOAT_EQ(wobble->StartValue(), 3);
    EXPECT_FLOAT_EQ(wobble->StopValue(), -3);
    EXPECT_TRUE(wobble->Loop());
    EXPECT_TRUE(wobble->AutoReverse());
    EXPECT_FALSE(wobble->Running());

    // The folder's child lives in the folder's hidden layout, with the same tile geometry.
    TscItemData *folder = Item(1);
    ASSERT_TRUE(folder->IsFolder);
    TscItemData *child = folder->Children.Items(0);
    ASSERT_NE(child->Layer.Get(), nullptr);
    EXPECT_EQ(child->Layer.Get()->Parent(), folder->ChildLayout.Get());
    EXPECT_FALSE(folder->ChildLayout.Get()->Visible());
    EXPECT_FLOAT_EQ(child->Layer.Get()->Height(), static_cast<float>(m.TileHeight));
    EXPECT_EQ(bounds(child->CloseBox.Get()), (std::vector<float>{s / 2 - 11, s / 2 - 11, 22, 22}));
  }
}

// The settings are changed before the load, since the caption takes them over when its tile is
// built.
TEST_F(GpuItemTiles, TheCaptionAndPointerFollowTheSettings) {
  LauncherSettings &s = Launcher();
  s.IconCursorHandPoint = false;
  s.ShowShortcutCaption = false;
  s.EnabledShortcutCaptionTwoLines = true;
  s.ShortcutCaptionFontBorder = false;
  s.ShortcutCaptionFontShadow = true;
  s.ShortcutCaptionFontShadowColor = 0x0000FF; // red, as the settings store colours
  s.ShortcutCaptionFontShadowOpacity = 0.5f;
  s.ShortcutCaptionFontColor = 0x00FF00;
  Load("<item text=\"a\"/>");
  TscItemData *item = Item(0);
  EXPECT_EQ(item->IconImage.Get()->Cursor(), crDefault);
  TkeText *caption = item->Caption.Get();
  EXPECT_FALSE(caption->Visible());
  EXPECT_TRUE(caption->WordWrap());
  EXPECT_FALSE(caption->TextFrame()->Enabled());
  EXPECT_TRUE(caption->FlatStyle()->Enabled());
  // The settings keep red in the lowest byte, so 0x0000FF turns into FF0000 here. The opacity
  // becomes the alpha byte: 0.5 * 255 is 127.5, cut to 127 or 7F.
  EXPECT_EQ(caption->FlatStyle()->Color(), 0x7FFF0000u);
  // Green sits in the middle byte in both orders, so only the full alpha is added.
  EXPECT_EQ(caption->Font()->Color(), 0xFF00FF00u);
}

TEST_F(GpuItemTiles, ClearingFreesTheTilesAndThePageLayers) {
  Load("<item text=\"a\"/><item text=\"b\" page=\"1\"/>");
  ASSERT_NE(model.PageLayer(1), nullptr);
  // Weak references turn empty when their object is freed. They are taken before the clearing,
  // because the items that hold the originals go away with it.
  TWeakRef<TdvGUIObjectLayer> tile = Item(1)->Layer;
  TWeakRef<TkeText> caption = Item(1)->Caption;
  EXPECT_EQ(tile.Get()->Parent(), model.PageLayer(1));
  EXPECT_TRUE(model.PageLayer(0)->Visible());
  // Both page layers exist at once, but only the current page is shown.
  EXPECT_FALSE(model.PageLayer(1)->Visible());
  model.ClearItems();
  EXPECT_FALSE(tile);
  EXPECT_FALSE(caption);
  EXPECT_EQ(model.PageLayer(0), nullptr);
  EXPECT_EQ(model.Items().Count(), 0);
}

TEST_F(GpuItemTiles, TheIconHandlersAreTheSeams) {
  std::vector<std::string> calls;
  model.Hooks.IconMouseDown =
      TkpMouseEvent::FromFunction([&](TObject *sender, TMouseButton, TShiftState, float, float) {
        // Goes from the sender to its image and on to the item behind it. Both casts are
        // unchecked, so TagObject has to hold a TscItemData.
        calls.push_back(WideToUtf8(
            static_cast<TscItemData *>(static_cast<TkpImage *>(sender)->TagObject())->Text));
      });
  Load("<item text=\"a\"/>");
  // Calls the handler itself, so the result does not depend on hit testing or on where the tile
  // lies.
  Item(0)->IconImage.Get()->OnMouseDown(Item(0)->IconImage.Get(), mbLeft, {}, 1, 1);
  EXPECT_EQ(calls, std::vector<std::string>{"a"});
}

// Checks the drawn picture against the layout's own numbers: for each item the pixel at the centre
// of its icon is read from the frame. The positions come from HomeX and HomeY, so the test does
// not need to know which slot an index ended up in.
TEST_F(GpuItemTiles, APageShowsItsIconsAtTheirHomePositions) {
  Load("<item text=\"One\"/><item text=\"Two\" index=\"1\"/><item text=\"A longer name here\" "
       "index=\"5\"/><item text=\"F\" index=\"3\" isFolder=\"true\"><item text=\"c\"/></item>");
  const plat::PixelBuffer &frame = Frame();
  ASSERT_EQ(frame.width, kWidth);
  // If this variable is set, the page is also saved there as a picture to look at. The checks are
  // the same without it.
  const char *out = std::getenv("TAMSEL_PICTURE_DIR");
  if (out)
    plat::gfx::save_png(frame, std::string(out) + "/launcher_page.png");
  const float s = static_cast<float>(Launcher().IconSize);
  for (const TscItemEntry &e : model.Items().Entries()) {
    SCOPED_TRACE(WideToUtf8(e.Item->Text));
    // The tile's centre sits at the page's centre plus its home position; the icon's centre is
    // a quarter tile up from the tile's centre.
    const float cx = kWidth / 2.0f + e.Item->HomeX;
    // The page leaves out the bottom 30 pixels of the window, so its centre is at y = 185 and not
    // at 200.
    const float cy = (kHeight - 30) / 2.0f + e.Item->HomeY;
    const int icon_x = static_cast<int>(cx);
    // Half the tile height up is the tile's top edge. From there the icon's centre is s down: s /
    // 2 of space and then half the icon.
    const int icon_y = static_cast<int>(cy - model.Metrics().TileHeight / 2.0f + s);
    const uint32_t centre = frame.at(icon_x, icon_y);
    // The loading picture's middle dot is white; the folder picture is a dark glass square.
    if (e.Item->IsFolder)
      EXPECT_FALSE(Near(centre, kFill, 2)) << std::hex << centre;
    else
      EXPECT_GT(Brightness(centre), 150) << std::hex << centre;
  }
  // Between the first two icons only the scene's fill shows.
  const float gap_x = kWidth / 2.0f + (Item(0)->HomeX + Item(1)->HomeX) / 2;
  // The same height as the icon centres of the first row, so the probe falls between two icons and
  // not beside a caption.
  const float gap_y =
      (kHeight - 30) / 2.0f + Item(0)->HomeY - model.Metrics().TileHeight / 2.0f + s;
  EXPECT_TRUE(Near(frame.at(static_cast<int>(gap_x), static_cast<int>(gap_y)), kFill, 2));
}

// On a file system that tells case apart, the name has to be matched against what the folder
// really holds. The path returned carries the spelling found on disk.
TEST(ResImages, TheFolderAndTheFileAreFoundWithoutRegardToCase) {
  TempDir dir;
  WriteFile(dir / "Res/images/loading.PNG", "x");
  ResFolder = Utf8ToWide((dir / "Res/").string());
  EXPECT_EQ(ResImageFile(u"Loading.png"), Utf8ToWide((dir / "Res/images/loading.PNG").string()));
  // A missing file still gives a path, with the name as it was asked for, so the caller has to
  // find out whether it exists.
  EXPECT_EQ(ResImageFile(u"missing.png"), Utf8ToWide((dir / "Res/images/missing.png").string()));
  // The first half pointed this global at a temporary folder. The second half needs the real
  // pictures, each of which has to decode.
  ResFolder = Utf8ToWide(TAMSEL_SOURCE_DIR "/data/Res/");
  for (const char16_t *name :
       {u"Loading.png", u"shadow.png", u"folder.png", u"checkbutton.png", u"closebox_22.png",
        u"defaultIcon.png", u"folderBg.png", u"tray.png"}) {
    TLocal<TkpBitmap> bitmap;
    EXPECT_TRUE(LoadResImage(bitmap, name)) << WideToUtf8(name);
  }
}

} // namespace
