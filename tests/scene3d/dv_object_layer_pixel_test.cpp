// Object layers drawn on the OpenGL driver (EGL surfaceless) in a scene window on a headless
// form, probed by pixel: premultiplied 2D content over the scene's fill, a layer at half opacity,
// an empty layer, and a repaint that touches only the dirty area.

#include "platform/headless/headless_window_system.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_object_layer.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene_window.h"
#include "tests/forms/forms_fixture.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr uint32_t kFill = 0xFF2040A0u;

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }
// The colour channels: the target's alpha is whatever the blending left there.
bool Near(uint32_t a, uint32_t b, int tolerance = 4) {
  for (int shift : {0, 8, 16})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance)
      return false;
  return true;
}

// Fills its rectangle with one colour.
class TSolid2D : public TkpVisualObject {
public:
  TSolid2D(TComponent *owner, TkpColor c) : TkpVisualObject(owner), color(c) {}
  void Paint() override {
    Canvas()->Fill()->SetStyle(plBrushSolid);
    Canvas()->Fill()->SetSolidColor(color);
    Canvas()->FillRect(GetLocalRect(), 0, 0, AllCorners, 1);
  }
  TkpColor color;
};

class GpuObjectLayer : public forms_testing::FormsTest {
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
    left = Layer(50);
    right = Layer(150);
  }
  void TearDown() override {
    if (form)
      form->Free();
  }
  TdvGUIObjectLayer *Layer(float x) {
    auto *layer = new TdvGUIObjectLayer(scene);
    layer->SetWidth(100);
    layer->SetHeight(100);
    layer->Position()->SetPoint({x, 50, 0});
    scene->AddObject(layer);
    return layer;
  }
  // A box on a panel that the layer sizes to its buffer.
  TSolid2D *Solid(TdvGUIObjectLayer *layer, TkpColor color, float x, float y, float w, float h) {
    if (!layer->GetRoot())
      layer->AddObject(new TkpVisualObject(scene));
    auto *object = new TSolid2D(scene, color);
    object->SetParent(layer->GetRoot());
    object->SetBounds(x, y, w, h);
    return object;
  }
  uint32_t At(int x, int y) {
    scene->InvalidateScene();
    Pump();
    return static_cast<plat::HeadlessWindow *>(scene->SceneWindow())->presented().at(x, y);
  }

  TForm *form = nullptr;
  TdvScene *scene = nullptr;
  TdvGUIObjectLayer *left = nullptr, *right = nullptr;
};

TEST_F(GpuObjectLayer, HalfTransparent2DContentBlendsAsPremultipliedColour) {
  Solid(left, 0x80FF0000u, 0, 0, 100, 100);
  // Half red over the fill: 0.5 x 255 + 0.5 x the fill's red, and half the fill's green and blue.
  const uint32_t p = At(50, 50);
  EXPECT_TRUE(Near(p, 0xFF8F2050u)) << std::hex << p;
}

TEST_F(GpuObjectLayer, AnEmptyLayerLeavesWhatIsBehindItAsItWas) {
  Solid(left, 0xFFFFFFFFu, 0, 0, 100, 100);
  const uint32_t p = At(150, 50);
  EXPECT_TRUE(Near(p, kFill, 1)) << std::hex << p;
}

TEST_F(GpuObjectLayer, HalfOpacityShowsAQuarterOfTheLayer) {
  Solid(left, 0xFFFFFFFFu, 0, 0, 100, 100);
  left->SetOpacity(0.5f);
  // The opacity counts twice: white at 0.25 over the fill.
  const uint32_t p = At(50, 50);
  EXPECT_TRUE(Near(p, 0xFF586FB8u)) << std::hex << p;
}

TEST_F(GpuObjectLayer, ARepaintTouchesOnlyTheDirtyArea) {
  TSolid2D *corner = Solid(left, 0xFFFF0000u, 0, 0, 10, 10);
  Solid(left, 0xFF0000FFu, 50, 50, 50, 50);
  EXPECT_TRUE(Near(At(5, 5), 0xFFFF0000u)) << std::hex << At(5, 5);
  // A pixel of the 2D buffer outside what becomes dirty is changed behind the layer's back.
  TkpCanvas *canvas = left->Canvas2D();
  ASSERT_NE(canvas, nullptr);
  canvas->BufferBits()[90 * canvas->Width() + 90] = 0xFF00FF00u;
  corner->color = 0xFFFFFF00u;
  corner->Repaint();
  EXPECT_TRUE(Near(At(5, 5), 0xFFFFFF00u)) << std::hex << At(5, 5);
  EXPECT_TRUE(Near(At(90, 90), 0xFF00FF00u)) << std::hex << At(90, 90); // kept: not repainted
  EXPECT_TRUE(Near(At(80, 80), 0xFF0000FFu)) << std::hex << At(80, 80);
}

} // namespace
