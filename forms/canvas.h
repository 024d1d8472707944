#pragma once
// TCanvas: the drawing surface a control paints on, a small layer over plat::gfx. It draws into
// the form's buffer through a painter whose user coordinates are the painting control's client
// pixels and whose clip is the part of the control that needs painting. A control that keeps a
// canvas of its own (the 2D scene) wraps it around its own pixels and copies them in with
// CopyPixels, or reaches the surface itself through Target and Origin.
//
// A canvas is handed to a control for one paint and belongs to the form; nothing keeps it.

#include "forms/forms_types.h"
#include "platform/gfx/painter.h"
#include "platform/gfx/raster.h"
#include "rtl/wide_string.h"

#include <memory>
#include <vector>

class TCanvas {
public:
  // A canvas over Target (which must outlive it), its origin at the surface's top-left and the
  // whole surface to paint. Painting on an empty target does nothing.
  explicit TCanvas(plat::gfx::MutablePixels target);
  ~TCanvas();
  TCanvas(const TCanvas &) = delete;
  TCanvas &operator=(const TCanvas &) = delete;

  // The painter, in client coordinates of the painting control; null for an empty target.
  plat::gfx::Painter *Painter() const { return m_painter.get(); }
  // The whole surface and where the control's client origin lies on it.
  plat::gfx::MutablePixels Target() const { return m_target; }
  TPoint Origin() const { return m_origin; }
  // The bounds of what needs painting, in client coordinates; empty when nothing does.
  TRect ClipRect() const;
  bool RectVisible(const TRect &rect) const;

  // Simple drawing in client coordinates, clipped.
  void FillRect(const TRect &rect, TColor color);
  void FrameRect(const TRect &rect, TColor color);
  // A line of text with its top-left at (X, Y).
  void TextOut(int x, int y, const WideString &text, TColor color,
               const plat::gfx::FontSpec &font = {"DejaVu Sans", 12, 0});
  // Copies premultiplied pixels as they are (no blending): the part Source of Pixels goes to
  // Dest (client coordinates), inside the clip.
  void CopyPixels(const plat::PixelsView &pixels, const TRect &source, TPoint dest);

  // The painting sequence of the form: nested states move the origin and narrow the clip.
  void Save();
  void Restore();
  void MoveOrigin(int dx, int dy);
  // Narrows the clip to Rect (client coordinates); false when nothing is left to paint.
  bool IntersectClip(const TRect &rect);
  // The clip as surface rectangles.
  void SetSurfaceClip(const std::vector<TRect> &rects);
  const std::vector<TRect> &SurfaceClip() const { return m_clip; }

private:
  void ApplyToPainter();

  plat::gfx::MutablePixels m_target;
  std::unique_ptr<plat::gfx::Painter> m_painter;
  TPoint m_origin;
  std::vector<TRect> m_clip; // surface rectangles, disjoint or not
  struct State {
    TPoint origin;
    std::vector<TRect> clip;
  };
  std::vector<State> m_saved;
};
