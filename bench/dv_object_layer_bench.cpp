// 200 object layers as the launcher's tiles (128 x 128 pixels, each a picture and a caption) over
// a 1920 x 1080 background layer, in an opaque scene on the OpenGL driver (headless). Measured:
// - the layer work of one frame (each layer's buffer sizing, the repaint of its dirty area, the
//   copy into its texture bitmap and the texture's upload) after a hover change in one tile,
//   against the same work when all 200 tiles repaint;
// - whole frames: after the hover change, with all tiles repainting, and with nothing dirty;
// - one tile's texture upload on its own.
// The bytes each tile holds are reported as counters.

#include "bench/ratio.h"
#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "platform/event_loop.h"
#include "platform/headless/headless_window_system.h"
#include "rtl/wide_string.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_object_layer.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene_window.h"
#include "vector/core/kp_image.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_font.h"

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kTiles = 200, kColumns = 14, kTile = 128, kPicture = 96, kIcon = 80;
constexpr uint32_t kCaptionColor = 0xFFFFFFFF, kHoverColor = 0xFFFFE080;

void FillPicture(TkpBitmap &bitmap, int width, int height, int seed) {
  bitmap.SetSize(width, height);
  uint32_t *bits = bitmap.Bits();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t c = static_cast<uint32_t>((x * 3 + y * 5 + seed * 11) & 0xFF);
      bits[static_cast<size_t>(y) * width + x] = 0xFF000000u | c << 16 | (c / 2) << 8 | (c / 3);
    }
}

// The headless form, its opaque scene and the layers.
struct Page {
  Page() : app(nullptr) {
    app.SetWindowSystem(&screen);
    RegisterFormsClasses();
    dvSetDefaultCanvasClass(&dvNewDirectXCanvas);
    form = CreateNew<TForm>(&app);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, kWidth, kHeight);
    scene = new TdvScene(form);
    scene->SetUsingDesignCamera(false);
    scene->SetFillColor("#FF303030");
    scene->SetBounds(0, 0, kWidth, kHeight);
    scene->SetParent(form);
    // The background: one screen-sized layer showing a picture.
    auto *background = Layer(kWidth, kHeight, kWidth / 2.0f, kHeight / 2.0f);
    auto *picture = new TkpImage(scene);
    picture->SetWrapMode(plImageStretch);
    FillPicture(*picture->Bitmap(), kWidth, kHeight, 0);
    background->AddObject(picture);
    for (int i = 0; i < kTiles; ++i) {
      const float left = static_cast<float>((i % kColumns) * (kTile + 8) + 8),
                  top = static_cast<float>((i / kColumns) * (kTile - 56) + 8);
      TdvGUIObjectLayer *tile = Layer(kTile, kTile, left + kTile / 2.0f, top + kTile / 2.0f);
      auto *root = new TkpVisualObject(scene);
      tile->AddObject(root);
      auto *icon = new TkpImage(scene);
      icon->SetParent(root);
      icon->SetBounds((kTile - kIcon) / 2.0f, 8, kIcon, kIcon);
      icon->SetWrapMode(plImageFit);
      FillPicture(*icon->Bitmap(), kPicture, kPicture, i + 1);
      auto *caption = new TkpText(scene);
      caption->SetParent(root);
      caption->SetBounds(2, 96, kTile - 4, 30);
      caption->Font()->SetSize(12);
      caption->Fill()->SetSolidColor(kCaptionColor);
      caption->SetText(Utf8ToWide("Application " + std::to_string(i)));
      tiles.push_back(tile);
      captions.push_back(caption);
    }
    form->Show();
    loop.process_messages();
    scene->Draw();
  }
  ~Page() {
    form->Free();
    loop.process_messages();
  }
  TdvGUIObjectLayer *Layer(int width, int height, float x, float y) {
    auto *layer = new TdvGUIObjectLayer(scene);
    layer->SetWidth(static_cast<float>(width));
    layer->SetHeight(static_cast<float>(height));
    layer->Position()->SetPoint({x, y, 0});
    scene->AddObject(layer);
    return layer;
  }
  bool Ready() const { return scene->Canvas() && tiles.front()->Canvas2D(); }
  // What a frame does for each layer before drawing its quad: size the buffer, repaint the dirty
  // area, copy it into the texture bitmap and upload that.
  void LayerWork() {
    TdvCanvas *canvas = scene->Canvas();
    for (TdvGUIObjectLayer *tile : tiles) {
      tile->BeforePaint();
      TdvBitmap *texture = tile->GetBitmap();
      uint32_t *bits = nullptr;
      if (tile->UpdateBuffer() && texture->Map(bits, true)) {
        tile->Canvas2D()->SaveToBits(bits);
        texture->Unmap();
      }
      canvas->UpdateBitmap(texture);
    }
  }
  void Hover(bool hot) {
    captions[kColumns + 3]->Fill()->SetSolidColor(hot ? kHoverColor : kCaptionColor);
  }
  void DirtyAll() {
    for (TkpText *caption : captions)
      caption->Repaint();
  }

  plat::EventLoop loop;
  plat::HeadlessWindowSystem screen{loop, {kWidth, kHeight}};
  TLocal<TApplication> app;
  TForm *form = nullptr;
  TdvScene *scene = nullptr;
  std::vector<TdvGUIObjectLayer *> tiles;
  std::vector<TkpText *> captions;
};

// Runs Body on a fresh page, or skips without a device or when the layers got no buffers.
template <class Body> void OnPage(benchmark::State &state, Body body) {
  if (!dvCanvasDriver())
    return state.SkipWithError("no OpenGL device");
  Page page;
  if (!page.Ready())
    return state.SkipWithError("the layers have no buffers");
  body(page);
}

void BM_LayerWorkHoverOneTile(benchmark::State &state) {
  OnPage(state, [&](Page &page) {
    bool hot = false;
    for (auto _ : state) {
      page.Hover(hot = !hot);
      page.LayerWork();
    }
  });
  const double tile_bytes = static_cast<double>(kTile) * kTile * 4;
  // The 2D canvas's buffer, the texture bitmap and the GPU texture each hold the tile once.
  state.counters["tile_2d_buffer_bytes"] = tile_bytes;
  state.counters["tile_texture_bitmap_bytes"] = tile_bytes;
  state.counters["tile_gpu_texture_bytes"] = tile_bytes;
}
BENCHMARK(BM_LayerWorkHoverOneTile)->Unit(benchmark::kMicrosecond);

void BM_LayerWorkAllTiles(benchmark::State &state) {
  OnPage(state, [&](Page &page) {
    for (auto _ : state) {
      page.DirtyAll();
      page.LayerWork();
    }
  });
}
BENCHMARK(BM_LayerWorkAllTiles)->Unit(benchmark::kMicrosecond);

void BM_FrameHoverOneTile(benchmark::State &state) {
  OnPage(state, [&](Page &page) {
    bool hot = false;
    for (auto _ : state) {
      page.Hover(hot = !hot);
      page.scene->Draw();
    }
  });
}
BENCHMARK(BM_FrameHoverOneTile)->Unit(benchmark::kMillisecond);

void BM_FrameAllTiles(benchmark::State &state) {
  OnPage(state, [&](Page &page) {
    for (auto _ : state) {
      page.DirtyAll();
      page.scene->Draw();
    }
  });
}
BENCHMARK(BM_FrameAllTiles)->Unit(benchmark::kMillisecond);

void BM_FrameNothingDirty(benchmark::State &state) {
  OnPage(state, [&](Page &page) {
    for (auto _ : state)
      page.scene->Draw();
  });
}
BENCHMARK(BM_FrameNothingDirty)->Unit(benchmark::kMillisecond);

// One tile's texture written to the GPU again, with nothing repainted.
void BM_TextureUploadOneTile(benchmark::State &state) {
  OnPage(state, [&](Page &page) {
    TdvBitmap *texture = page.tiles.front()->GetBitmap();
    for (auto _ : state) {
      texture->SetNeedUpdate(true);
      page.scene->Canvas()->UpdateBitmap(texture);
    }
  });
}
BENCHMARK(BM_TextureUploadOneTile)->Unit(benchmark::kMicrosecond);

TAMSEL_BENCH_RATIO("BM_LayerWorkHoverOneTile", "BM_LayerWorkAllTiles", 0.1);
TAMSEL_BENCH_RATIO("BM_FrameHoverOneTile", "BM_FrameAllTiles", 0);
TAMSEL_BENCH_RATIO("BM_FrameNothingDirty", "BM_FrameAllTiles", 0);

} // namespace
