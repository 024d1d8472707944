#pragma once
// Canvas layers: buffer layers whose picture application code draws. Before each frame in which
// the layer is drawn, OnLayerPaint gets the toolkit's 2D canvas over a premultiplied picture of
// the layer's buffer size (rows top-down) and the rectangle (0, 0, BW, BH); a handler that
// changed the picture sets Update, and the picture becomes the texture: made opaque, with a
// fully transparent band of two rows at the top and at the bottom. Without a handler the layer is
// opaque white; with one that leaves Update false the texture keeps its last picture.
//
// The texture is brought to the buffer size before the picture is copied into it, and the bands
// never reach beyond a picture less than two rows high. UI thread only.

#include "rtl/types.h"
#include "scene3d/dv_layer.h"

class TkpCanvas;

using TCanvasPaintEvent =
    TDelegate<void(TObject *Sender, TkpCanvas *Canvas, const TRect &ARect, bool &Update)>;

class TdvCustomCanvasLayer : public TdvCustomBufferLayer {
  TAMSEL_CLASS(TdvCustomCanvasLayer, TdvCustomBufferLayer)
public:
  using TdvCustomBufferLayer::TdvCustomBufferLayer;
  ~TdvCustomCanvasLayer() override;
  // Frees the picture's canvas.
  void BeforeDestruction() override;

  // The picture's canvas, made on first use and brought to BW x BH; null while a side is 0 or
  // when no canvas can be made. Owned by the layer.
  TkpCanvas *GetCanvas();
  // Fills the texture from the handler (or white without one), then the inherited steps.
  void BeforePaint() override;

  TCanvasPaintEvent OnLayerPaint;

private:
  // The picture into the texture: opaque, the two top and bottom rows transparent.
  void CopyPicture();
  void FreeCanvas();

  TkpCanvas *m_canvas = nullptr;
  void (*m_canvas_free)(TkpCanvas *) = nullptr;
};

// The canvas layer as an ordinary plane of the 3D scene.
class TdvCanvasLayer : public TdvCustomCanvasLayer {
  TAMSEL_CLASS(TdvCanvasLayer, TdvCustomCanvasLayer)
public:
  using TdvCustomCanvasLayer::TdvCustomCanvasLayer;
};

// The canvas layer in window pixels, docked by LayerAlign: 256 x 256.
class TdvGUICanvasLayer : public TdvCustomCanvasLayer {
  TAMSEL_CLASS(TdvGUICanvasLayer, TdvCustomCanvasLayer)
public:
  explicit TdvGUICanvasLayer(TComponent *owner);
};
