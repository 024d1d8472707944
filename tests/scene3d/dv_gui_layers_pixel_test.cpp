// GUI image and canvas layers drawn on the OpenGL driver (EGL surfaceless) in a scene window on
// a headless form, probed by pixel over the scene's coloured fill: an image's opacity has no
// effect, a red canvas picture shows its transparent bands, and the 3D demo's launcher-like page
// shows its background, tiles and panel.

#include "platform/headless/headless_window_system.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_canvas_layer.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_gui_layers.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene_window.h"
#include "tests/forms/forms_fixture.h"
#include "tools/scene3d_launcher_page.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/core/kp_core_classes.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_toolkit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr uint32_t kFill = 0xFF2040A0u;

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }
bool Near(uint32_t a, uint32_t b, int tolerance = 4) {
  for (int shift : {0, 8, 16})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance)
      return false;
  return true;
}

class GpuGuiLayers : public forms_testing::FormsTest {
protected:
  void SetUp() override {
    ASSERT_NE(dvCanvasDriver(), nullptr) << "no OpenGL device through EGL";
    dvSetDefaultCanvasClass(&dvNewDirectXCanvas);
    form = ShowForm({100, 100, 300, 200});
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(200);
    form->SetClientHeight(100);
    scene = new TdvScene(form);
    scene->SetUsingDesignCamera(false);
    scene->SetFillColor("#FF2040A0");
    scene->SetBounds(0, 0, 200, 100);
    scene->SetParent(form);
  }
  void TearDown() override {
    if (form)
      form->Free();
  }
  template <class T> T *Layer(float x) {
    auto *layer = new T(scene);
    layer->SetWidth(100);
    layer->SetHeight(100);
    layer->Position()->SetPoint({x, 50, 0});
    scene->AddObject(layer);
    return layer;
  }
  uint32_t At(int x, int y) {
    scene->InvalidateScene();
    Pump();
    return static_cast<plat::HeadlessWindow *>(scene->SceneWindow())->presented().at(x, y);
  }

  TForm *form = nullptr;
  TdvScene *scene = nullptr;
};

TEST_F(GpuGuiLayers, AnImageReplacesColourSoItsOpacityHasNoEffect) {
  auto *image = Layer<TdvGUIImage>(50);
  TLocal<TdvBitmap> picture;
  picture.SetSize(4, 4);
  picture.Clear(0xFF00C000u);
  image->SetBitmap(&picture);
  image->SetOpacity(0.3f);
  const uint32_t p = At(50, 50);
  EXPECT_TRUE(Near(p, 0xFF00C000u)) << std::hex << p;
  EXPECT_TRUE(Near(At(150, 50), kFill, 1));
}

TEST_F(GpuGuiLayers, ARedCanvasPictureShowsTheFillThroughItsTopAndBottomBands) {
  auto *layer = Layer<TdvGUICanvasLayer>(150);
  layer->OnLayerPaint = TCanvasPaintEvent::FromFunction(
      [](TObject *, TkpCanvas *picture, const TRect &, bool &update) {
        picture->Clear(0xFFFF0000u);
        update = true;
      });
  for (int y : {0, 1, 98, 99})
    EXPECT_TRUE(Near(At(150, y), kFill, 1)) << y << std::hex << " " << At(150, y);
  for (int y : {2, 50, 97})
    EXPECT_TRUE(Near(At(150, y), 0xFFFF0000u)) << y << std::hex << " " << At(150, y);
}

TEST_F(GpuGuiLayers, TheLauncherPageShowsItsBackgroundTilesAndPanel) {
  RegisterCoreToolkit();
  RegisterControlsToolkit();
  ASSERT_TRUE(InitToolkit());
  TForm *page_form = ShowForm({0, 0, 100, 100}, "LauncherForm");
  TScene3DLauncherPage page;
  BuildScene3DLauncherPage(page_form, page);
  Pump();
  page.scene->Draw();
  const plat::PixelBuffer &shot =
      static_cast<plat::HeadlessWindow *>(page.scene->SceneWindow())->presented();
  ASSERT_EQ(shot.width, kLauncherDemoWidth);
  // The background near its top (the top row itself blends with the far edge, as the texture
  // repeats), then the first tile's picture at its light middle.
  EXPECT_TRUE(Near(shot.at(3, 5), 0xFF184050u)) << std::hex << shot.at(3, 5);
  const TPoint centre = LauncherTilePictureCentre(page, 0);
  EXPECT_TRUE(Near(shot.at(centre.X, centre.Y), 0xFFE39393u, 6))
      << std::hex << shot.at(centre.X, centre.Y);
  // The panel's edge is lighter than the background beside it.
  const TPoint panel = LauncherTextBoxCentre(page);
  const uint32_t edge = shot.at(panel.X - 197, panel.Y), beside = shot.at(panel.X - 210, panel.Y);
  for (int shift : {0, 8, 16})
    EXPECT_GT(Channel(edge, shift), Channel(beside, shift) + 30) << std::hex << edge;
  page_form->Free();
  Pump();
  DoneToolkit();
}

} // namespace
