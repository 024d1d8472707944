/*
 * Draws through a painter while keeping its own origin and clip, the clip as a list of surface
 * rectangles. Client coordinates become surface ones by adding the origin. Changes to either are
 * passed on to the painter, which clips what it draws; CopyPixels writes the target's rows
 * directly and so cuts to m_clip itself. Save and Restore are to be paired around MoveOrigin and
 * IntersectClip.
 */
#include "forms/canvas.h"

#include "rtl/wide_string.h"

#include <algorithm>

using plat::gfx::RectF;

TCanvas::TCanvas(plat::gfx::MutablePixels target) : m_target(target) {
  if (!target.empty())
    m_painter = plat::gfx::make_painter(target);
  m_clip.push_back({0, 0, target.width, target.height});
  ApplyToPainter();
}

TCanvas::~TCanvas() = default;

void TCanvas::ApplyToPainter() {
  if (!m_painter)
    return;
  // The clip rectangles are in surface pixels, so they are handed over under the identity
  // transform; the origin's translation comes back only afterwards.
  m_painter->set_transform({});
  std::vector<RectF> rects;
  rects.reserve(m_clip.size());
  for (const TRect &r : m_clip)
    rects.push_back({double(r.Left), double(r.Top), double(r.Right), double(r.Bottom)});
  m_painter->set_clip_rects(rects);
  m_painter->set_transform(plat::gfx::Affine::translation(m_origin.X, m_origin.Y));
}

// The bounds may cover gaps: a clip of {0,0,10,10} and {50,0,60,10} with the origin at (20,0)
// gives {-20,0,40,10}.
TRect TCanvas::ClipRect() const {
  TRect all;
  for (const TRect &r : m_clip)
    all = UnionRect(all, r);
  return IsRectEmpty(all) ? TRect{} : OffsetRect(all, -m_origin.X, -m_origin.Y);
}

bool TCanvas::RectVisible(const TRect &rect) const {
  const TRect surface = OffsetRect(rect, m_origin.X, m_origin.Y);
  // Tested against each rectangle and not against ClipRect, so a rectangle lying in a gap between
  // them counts as not visible.
  return std::any_of(m_clip.begin(), m_clip.end(),
                     [&](const TRect &c) { return !IsRectEmpty(IntersectRect(c, surface)); });
}

void TCanvas::Save() { m_saved.push_back({m_origin, m_clip}); }

void TCanvas::Restore() {
  if (m_saved.empty())
    return;
  m_origin = m_saved.back().origin;
  m_clip = std::move(m_saved.back().clip);
  m_saved.pop_back();
  ApplyToPainter();
}

void TCanvas::MoveOrigin(int dx, int dy) {
  m_origin.X += dx;
  m_origin.Y += dy;
  // The clip stays where it is on the surface, so only the transform needs to be set again.
  if (m_painter)
    m_painter->set_transform(plat::gfx::Affine::translation(m_origin.X, m_origin.Y));
}

bool TCanvas::IntersectClip(const TRect &rect) {
  // With the origin at (10,20), a client rectangle {0,0,30,30} is cut against the clip as
  // {10,20,40,50}.
  const TRect surface = OffsetRect(rect, m_origin.X, m_origin.Y);
  std::vector<TRect> narrowed;
  for (const TRect &c : m_clip) {
    const TRect part = IntersectRect(c, surface);
    if (!IsRectEmpty(part))
      narrowed.push_back(part);
  }
  m_clip = std::move(narrowed);
  ApplyToPainter();
  return !m_clip.empty();
}

void TCanvas::SetSurfaceClip(const std::vector<TRect> &rects) {
  // Replaces the clip whatever it was before. Cutting to the surface is needed because CopyPixels
  // uses clip coordinates as target rows and columns with no further check.
  const TRect surface{0, 0, m_target.width, m_target.height};
  m_clip.clear();
  for (const TRect &r : rects) {
    const TRect part = IntersectRect(r, surface);
    if (!IsRectEmpty(part))
      m_clip.push_back(part);
  }
  ApplyToPainter();
}

void TCanvas::FillRect(const TRect &rect, TColor color) {
  if (m_painter && !IsRectEmpty(rect))
    m_painter->fill_rect(
        {double(rect.Left), double(rect.Top), double(rect.Right), double(rect.Bottom)},
        plat::gfx::SolidPaint{color});
}

void TCanvas::FrameRect(const TRect &rect, TColor color) {
  if (IsRectEmpty(rect))
    return;
  FillRect({rect.Left, rect.Top, rect.Right, rect.Top + 1}, color);
  FillRect({rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, color);
  FillRect({rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, color);
  FillRect({rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, color);
}

void TCanvas::TextOut(int x, int y, const WideString &text, TColor color,
                      const plat::gfx::FontSpec &font) {
  if (!m_painter || text.empty())
    return;
  plat::gfx::TextFormat format;
  format.wrap = false;
  m_painter->fill_text(WideToUtf8(text), font, {double(x), double(y), double(x), double(y)}, format,
                       plat::gfx::SolidPaint{color});
}

void TCanvas::CopyPixels(const plat::PixelsView &pixels, const TRect &source, TPoint dest) {
  if (pixels.empty() || m_target.empty())
    return;
  // The shift below uses the uncut source.Left, so the part that exists keeps its place: a source
  // from -5 sent to 100 puts pixel 0 at 105.
  const TRect src = IntersectRect(source, {0, 0, pixels.width, pixels.height});
  if (IsRectEmpty(src))
    return;
  // Where the source lands on the surface, and the shift from surface back to source pixels.
  const int dx = dest.X + m_origin.X - source.Left, dy = dest.Y + m_origin.Y - source.Top;
  const TRect landed = OffsetRect(src, dx, dy);
  for (const TRect &clip : m_clip) {
    const TRect part = IntersectRect(clip, landed);
    for (int y = part.Top; y < part.Bottom; ++y) {
      // part lies within landed, so y - dy is a valid source row. Overlapping clip rectangles only
      // copy the same pixels twice.
      const uint32_t *from = pixels.data + static_cast<size_t>(y - dy) * pixels.stride;
      std::copy(from + (part.Left - dx), from + (part.Right - dx), m_target.row(y) + part.Left);
    }
  }
}
