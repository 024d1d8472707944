// Canvas layers in an 800 x 600 test scene on the recording driver, read through their texture's
// pixels: the white default, a handler that leaves Update false, a red picture with its
// transparent bands, the buffer following a resize, a picture one row high, and Update without
// drawing.

#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_canvas_layer.h"
#include "tests/scene3d/dv_scene_fixture.h"
#include "vector/graphics/kp_canvas.h"

#include <algorithm>

namespace {

class CanvasLayers : public SceneTest {
protected:
  TdvGUICanvasLayer *Layer(int width, int height) {
    auto *layer = Root<TdvGUICanvasLayer>();
    layer->SetWidth(static_cast<float>(width));
    layer->SetHeight(static_cast<float>(height));
    layer->Position()->SetPoint({400, 300, 0});
    return layer;
  }
  // Each call paints Colour (when not 0) and sets Update as asked; the canvas and rectangle seen
  // are kept.
  void Handle(TdvGUICanvasLayer *layer, uint32_t colour, bool update) {
    layer->OnLayerPaint = TCanvasPaintEvent::FromFunction(
        [this, colour, update](TObject *, TkpCanvas *picture, const TRect &rect, bool &u) {
          seen_rect = rect;
          seen_width = picture->Width();
          if (colour)
            picture->Clear(colour);
          u = update;
        });
  }
  static uint32_t Pixel(TdvGUICanvasLayer *layer, int x, int y) {
    const TdvBitmap *bitmap = layer->GetBitmap();
    return bitmap->Bits()[static_cast<size_t>(y) * bitmap->Width() + x];
  }
  TRect seen_rect;
  int seen_width = 0;
};

TEST_F(CanvasLayers, WithoutAHandlerTheLayerIsOpaqueWhite) {
  auto *layer = Layer(40, 30);
  scene.Draw();
  for (int y : {0, 15, 29})
    EXPECT_EQ(Pixel(layer, 20, y), 0xFFFFFFFFu) << y;
}

TEST_F(CanvasLayers, ARedPictureIsOpaqueWithTwoTransparentRowsAtTopAndBottom) {
  auto *layer = Layer(40, 30);
  Handle(layer, 0xFFFF0000u, true);
  scene.Draw();
  EXPECT_EQ(seen_rect, (TRect{0, 0, 40, 30}));
  for (int y = 0; y < 30; ++y)
    EXPECT_EQ(Pixel(layer, 7, y), y < 2 || y >= 28 ? 0u : 0xFFFF0000u) << y;
}

TEST_F(CanvasLayers, AHandlerThatLeavesUpdateFalseChangesNothing) {
  auto *layer = Layer(40, 30);
  Handle(layer, 0xFF0000FFu, true);
  scene.Draw();
  Handle(layer, 0xFFFF0000u, false);
  scene.Draw();
  EXPECT_EQ(Pixel(layer, 20, 15), 0xFF0000FFu);
}

TEST_F(CanvasLayers, UpdateWithoutDrawingUploadsWhatIsThereMadeOpaque) {
  auto *layer = Layer(40, 30);
  layer->OnLayerPaint = TCanvasPaintEvent::FromFunction(
      [](TObject *, TkpCanvas *picture, const TRect &, bool &update) {
        // Half-transparent red, premultiplied, written as it stands.
        std::fill_n(picture->BufferBits(), picture->Width() * picture->Height(), 0x80800000u);
        update = true;
      });
  scene.Draw();
  Handle(layer, 0, true);
  scene.Draw();
  EXPECT_EQ(Pixel(layer, 20, 15), 0xFF800000u);
}

TEST_F(CanvasLayers, AResizeGivesTheNextCanvasAndTextureTheNewSize) {
  auto *layer = Layer(40, 30);
  Handle(layer, 0xFFFF0000u, true);
  scene.Draw();
  layer->SetWidth(64);
  scene.Draw();
  EXPECT_EQ(seen_width, 64);
  EXPECT_EQ(seen_rect, (TRect{0, 0, 64, 30}));
  EXPECT_EQ(layer->GetCanvas()->Width(), 64);
  EXPECT_EQ(layer->GetBitmap()->Width(), 64);
  EXPECT_EQ(Pixel(layer, 63, 15), 0xFFFF0000u);
}

TEST_F(CanvasLayers, APictureOneRowHighIsAllBand) {
  auto *layer = Layer(40, 1);
  Handle(layer, 0xFFFF0000u, true);
  scene.Draw();
  ASSERT_EQ(layer->GetBitmap()->Height(), 1);
  for (int x : {0, 39})
    EXPECT_EQ(Pixel(layer, x, 0), 0u) << x;
}

TEST_F(CanvasLayers, AHandlerThatResizesOrFreesTheLayerEndsTheFrameCleanly) {
  auto *layer = Layer(40, 30);
  layer->OnLayerPaint = TCanvasPaintEvent::FromFunction(
      [layer](TObject *, TkpCanvas *picture, const TRect &, bool &update) {
        picture->Clear(0xFFFF0000u);
        layer->SetWidth(50); // the picture is 40 wide, the texture becomes 50: not copied now
        update = true;
      });
  scene.Draw();
  EXPECT_EQ(layer->GetBitmap()->Width(), 50);
  EXPECT_NE(Pixel(layer, 49, 15), 0xFFFF0000u);
  scene.Draw(); // the picture takes the new size too
  EXPECT_EQ(Pixel(layer, 49, 15), 0xFFFF0000u);

  layer->OnLayerPaint =
      TCanvasPaintEvent::FromFunction([layer](TObject *, TkpCanvas *, const TRect &, bool &update) {
        layer->Free();
        update = true;
      });
  scene.Draw();
  EXPECT_TRUE(scene.Roots().empty());
}

} // namespace
