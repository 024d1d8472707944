// GUI image and canvas layers drawn on the OpenGL driver (EGL surfaceless) in a scene window on
// a headless form, probed by pixel over the scene's coloured fill: an image's opacity has no
// effect, and a red canvas picture shows its transparent bands.

#include "platform/headless/headless_window_system.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_canvas_layer.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_gui_layers.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene_window.h"
#include "tests/forms/forms_fixture.h"
#include "vector/graphics/kp_canvas.h"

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

} // namespace
