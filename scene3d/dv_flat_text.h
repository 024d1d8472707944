#pragma once
// Two flat, unlit objects of the palette lying in their X-Z plane (Y is the depth towards the
// default camera):
//   TdvText: a line of text from the canvas's glyph atlases, centred on its origin. The absolute
//     opacity reaches it twice (material and text), so it fades with its square.
//   TdvImage: its Bitmap on a quad over Width x Depth, top row at +Z, drawn with the texture
//     replacing the colour, so Opacity does not show. An empty bitmap draws nothing.
// Both are hit by their box, not by what they show.

#include "rtl/wide_string.h"
#include "scene3d/dv_shape.h"

class TdvBitmap;
class TdvFont;

class TdvText : public TdvShape {
  TAMSEL_CLASS(TdvText, TdvShape)
public:
  explicit TdvText(TComponent *owner);

  // Owned; the setter copies; every change repaints.
  TdvFont *Font() const { return m_font.get(); }
  void SetFont(const TdvFont *value);
  const WideString &Text() const { return m_text; }
  void SetText(const WideString &value);

  void Paint() override;
  bool RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                        TdvVector &intersection) override;

private:
  void FontChanged(TObject *) { Repaint(); }

  TOwned<TdvFont> m_font;
  WideString m_text;
};

class TdvImage : public TdvCustomMesh {
  TAMSEL_CLASS(TdvImage, TdvCustomMesh)
public:
  explicit TdvImage(TComponent *owner);

  // Owned; the setter copies; a change of its pixels repaints.
  TdvBitmap *Bitmap() const { return m_bitmap.get(); }
  void SetBitmap(const TdvBitmap *value);
  // In screen-pixel mode every depth becomes 0.1.
  void SetDepth(float value) override;

  void Paint() override;
  bool RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                        TdvVector &intersection) override;

  // The quad the picture is drawn on (the inherited mesh data stays empty).
  const TdvMeshData &Quad() const { return *m_quad; }

private:
  void BitmapChanged(TObject *) { Repaint(); }

  TOwned<TdvBitmap> m_bitmap;
  TOwned<TdvMeshData> m_quad;
};
