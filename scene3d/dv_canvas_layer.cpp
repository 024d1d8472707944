/*
 * Shows a 2D canvas, painted by an event handler, as the texture of a layer in the 3D scene.
 * BeforePaint sizes the texture, obtains a canvas of the same size, runs the handler and copies
 * the result across only when the handler asks for it. The canvas is kept between frames and
 * resized when the layer's buffer size changes.
 */
#include "scene3d/dv_canvas_layer.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_bounds.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_published_rows.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_canvas_class.h"

#include <algorithm>

TdvCustomCanvasLayer::~TdvCustomCanvasLayer() { FreeCanvas(); }

void TdvCustomCanvasLayer::BeforeDestruction() {
  FreeCanvas();
  Super::BeforeDestruction();
}

void TdvCustomCanvasLayer::FreeCanvas() {
  // The free function was stored when the canvas was made, so it matches its creator even if
  // SceneCanvasClass gives another class later. Clearing the pointer makes a second call harmless,
  // as BeforeDestruction and the destructor both come here.
  if (m_canvas && m_canvas_free)
    m_canvas_free(m_canvas);
  m_canvas = nullptr;
}

TkpCanvas *TdvCustomCanvasLayer::GetCanvas() {
  const int width = BufferWidth(), height = BufferHeight();
  if (width == 0 || height == 0)
    return nullptr;
  if (!m_canvas) {
    const TkpCanvasClass &cls = SceneCanvasClass();
    if (!cls.Create)
      return nullptr;
    m_canvas = cls.Create(width, height);
    m_canvas_free = cls.Free;
  } else if (m_canvas->Width() != width || m_canvas->Height() != height) {
    m_canvas->ResizeBuffer(width, height);
  }
  if (m_canvas &&
      (!m_canvas->BufferBits() || m_canvas->Width() != width || m_canvas->Height() != height))
    return nullptr; // the memory could not be had
  return m_canvas;
}

void TdvCustomCanvasLayer::BeforePaint() {
  // The texture takes the buffer size first, so the picture is copied into a texture of its own
  // size.
  if (SizeBuffer()) {
    if (!OnLayerPaint.Assigned()) {
      GetBitmap()->Clear(0xFFFFFFFF);
    } else if (TkpCanvas *canvas = GetCanvas()) {
      const TWeakRef<TdvCustomCanvasLayer> self(this);
      // Unless the handler sets this, the texture keeps its earlier picture.
      bool update = false;
      const TRect rect{0, 0, canvas->Width(), canvas->Height()};
      // The handler may replace the event or destroy the layer, so a copy is called and the weak
      // reference is checked before any member is touched again.
      const TCanvasPaintEvent handler = OnLayerPaint;
      Guarded([&] { handler(this, canvas, rect, update); }, this);
      if (!self)
        return;
      if (update)
        CopyPicture();
    }
  }
  Super::BeforePaint();
}

void TdvCustomCanvasLayer::CopyPicture() {
  TdvBitmap *texture = GetBitmap();
  if (!m_canvas || !m_canvas->BufferBits() || m_canvas->Width() != texture->Width() ||
      m_canvas->Height() != texture->Height())
    return; // the handler resized the layer: the next frame brings both to one size
  uint32_t *bits = nullptr;
  if (!texture->Map(bits, true))
    return;
  const size_t width = static_cast<size_t>(texture->Width());
  const size_t height = static_cast<size_t>(texture->Height());
  const size_t count = width * height;
  // The copy and the opaque alpha in one pass over the pixels.
  const uint32_t *picture = m_canvas->BufferBits();
  for (size_t i = 0; i < count; ++i)
    bits[i] = picture[i] | 0xFF000000u;
  // Transparent bands: in premultiplied pixels that is every channel 0.
  const size_t band = std::min<size_t>(2, height);
  std::fill_n(bits, band * width, 0u);
  std::fill_n(bits + (height - band) * width, band * width, 0u);
  texture->Unmap();
}

TAMSEL_PUBLISH(TdvCustomCanvasLayer, b) {
  b.Event("OnLayerPaint", &Self::OnLayerPaint);
  b.Integer("Resolution", &Self::Resolution, &Self::SetResolution).Default(60);
}

TAMSEL_PUBLISH(TdvCanvasLayer, b) { dvPublishPlacementRows(b); }

TdvGUICanvasLayer::TdvGUICanvasLayer(TComponent *owner) : TdvCustomCanvasLayer(owner) {
  SetScreenPixel(true);
  // These sizes must agree with the defaults published for Width and Height below.
  SetSizeNoChange(256, 256, Depth());
}

TAMSEL_PUBLISH(TdvGUICanvasLayer, b) {
  b.Float("Width", &Self::Width, &Self::SetWidth).Default(256.0f);
  b.Float("Height", &Self::Height, &Self::SetHeight).Default(256.0f);
  b.Enum("LayerAlign", &Self::LayerAlign, &Self::SetLayerAlign).Default(dvLayerNone);
}
