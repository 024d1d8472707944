/*
 * Implements the canvas operations that can be expressed through other ones. Arcs and polygons
 * become temporary paths that end in the virtual FillPath or DrawPath, side-selective outlines
 * build their own path for DrawPath, and text sizes come from the virtual CalcTextRect. The pixel
 * copies read m_buffer_bits directly, as m_height rows of m_width words with no gap between rows,
 * and copy nothing unless the canvas is buffered and has bits.
 */
#include "vector/graphics/kp_canvas.h"

#include "rtl/class_builder.h"

#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_pixels.h"

#include <algorithm>
#include <cmath>

bool TkpRegion::Contains(int x, int y) const {
  return std::any_of(Rects.begin(), Rects.end(), [&](const plat::IntRect &r) {
    return r.contains(plat::IntPoint{x, y});
  });
}

// All of this is run-time drawing state, so none of it is streamed. Entries without a setter are
// read-only.
TAMSEL_PUBLISH(TkpCanvas, b) {
  b.Float("StrokeThickness", &Self::StrokeThickness, &Self::SetStrokeThickness).Stored(false);
  b.Enum("StrokeCap", &Self::StrokeCap, &Self::SetStrokeCap).Stored(false);
  b.Enum("StrokeJoin", &Self::StrokeJoin, &Self::SetStrokeJoin).Stored(false);
  b.Enum("StrokeDash", &Self::StrokeDash, &Self::SetStrokeDash).Stored(false);
  b.Integer("Width", &Self::Width).Stored(false);
  b.Integer("Height", &Self::Height).Stored(false);
  b.Bool("Buffered", &Self::Buffered).Stored(false);
  b.Int64("Handle", &Self::Handle, &Self::SetHandle).Stored(false);
  b.Int64("Parent", &Self::Parent, &Self::SetParent).Stored(false);
  b.Object("Fill", &Self::Fill).Stored(false);
  b.Object("Stroke", &Self::Stroke).Stored(false);
  b.Object("Font", &Self::Font).Stored(false);
}

TkpCanvas::TkpCanvas()
    : m_fill(MakeOwned<TkpBrush>(plBrushSolid, 0xFFFFFFFFu)),
      m_stroke(MakeOwned<TkpBrush>(plBrushSolid, 0xFF000000u)), m_font(MakeOwned<TkpFont>()) {
  // Only the font is watched; changes to the fill or the stroke do not call back into the canvas.
  // FontNotify forwards to the virtual FontChanged, so an implementation can react.
  m_font->OnChange = TNotifyEvent::Bind<&TkpCanvas::FontNotify>(this);
}

// Defined here because the brush and font types owned by the canvas and its save slots are only
// forward-declared in the header.
TkpCanvas::~TkpCanvas() = default;

void TkpCanvas::FontNotify(TObject *) { FontChanged(); }

// Keeps an id instead of a pointer, so Bitmap() does not return a dangling address after the
// bitmap is freed. Zero stands for no bitmap.
void TkpCanvas::RememberBitmap(TkpBitmap *bitmap) { m_bitmap_id = bitmap ? bitmap->Id() : 0; }

TkpBitmap *TkpCanvas::Bitmap() const {
  return dynamic_cast<TkpBitmap *>(TObject::FromId(m_bitmap_id));
}

bool TkpCanvas::AssignTo(TPersistent *Dest) const {
  auto *bitmap = dynamic_cast<TkpBitmap *>(Dest);
  if (!bitmap)
    return false;
  bitmap->SetSize(m_width, m_height);
  // The size is checked again after SetSize because each row copy writes m_width words into the
  // bitmap. Without a buffer the bitmap is still resized and the call still succeeds, but no
  // pixels are copied.
  if (m_buffered && m_buffer_bits && bitmap->Width() == m_width && bitmap->Height() == m_height)
    for (int row = 0; row < m_height; ++row)
      std::copy_n(m_buffer_bits + static_cast<size_t>(row) * m_width, m_width,
                  bitmap->GetRowBits(row));
  return true;
}

// --- stroke settings ---------------------------------------------------------------------------

void TkpCanvas::SetStrokeDash(TkpStrokeDash value) {
  if (value == m_stroke_dash)
    return;
  m_stroke_dash = value;
  // Patterns alternate drawn and skipped lengths: {3, 1} draws three units, then skips one. A
  // solid line has an empty pattern.
  switch (value) {
  case plDashDash:
    m_stroke_dash_pattern = {3, 1};
    break;
  case plDashDot:
    m_stroke_dash_pattern = {1, 1};
    break;
  case plDashDashDot:
    m_stroke_dash_pattern = {3, 1, 1, 1};
    break;
  case plDashDashDotDot:
    m_stroke_dash_pattern = {3, 1, 1, 1, 1, 1};
    break;
  case plDashCustom:
    return; // keeps the current pattern and offset
  default:
    m_stroke_dash_pattern.clear();
    break;
  }
  // Drops an offset left by SetCustomDash, which would otherwise shift the preset pattern.
  m_stroke_dash_offset = 0;
}

void TkpCanvas::SetCustomDash(std::span<const float> Dash, float Offset) {
  // Set directly because SetStrokeDash ignores a repeated kind; this way a second custom pattern
  // replaces the first.
  m_stroke_dash = plDashCustom;
  m_stroke_dash_pattern.assign(Dash.begin(), Dash.end());
  m_stroke_dash_offset = Offset;
}

// --- pixels --------------------------------------------------------------------------------------

void TkpCanvas::SaveToStream(TStream *Stream) {
  if (!Stream || !m_buffered || !m_buffer_bits)
    return;
  TLocal<TkpBitmap> picture(m_width, m_height);
  // The copy below writes m_width * m_height words, so a picture that did not get the full size is
  // not filled or saved.
  if (picture.Width() != m_width || picture.Height() != m_height)
    return;
  plMoveLongword(m_buffer_bits, picture.Bits(), m_width * m_height);
  picture.SaveToStream(*Stream);
}

void TkpCanvas::SaveToBits(uint32_t *Bits) {
  if (!Bits || !m_buffered || !m_buffer_bits)
    return;
  // The caller provides room for m_width * m_height words; the multiplication is done in size_t to
  // avoid int overflow.
  std::copy_n(m_buffer_bits, static_cast<size_t>(m_width) * m_height, Bits);
}

// --- text measuring ------------------------------------------------------------------------------

float TkpCanvas::TextWidth(const WideString &Text) {
  TkpRect r{0, 0, 10000, 20};
  // The same rectangle is passed as result and as Rect2, so an implementation must read what it
  // needs from Rect2 before writing Rect.
  CalcTextRect(r, r, Text, false, plTextAlignNear, plTextAlignCenter);
  return r.Right - r.Left;
}

float TkpCanvas::TextHeight(const WideString &Text) {
  TkpRect r{0, 0, 10000, 10000};
  CalcTextRect(r, r, Text, false, plTextAlignNear, plTextAlignCenter);
  return r.Bottom - r.Top;
}

// --- shapes through paths ------------------------------------------------------------------------

void TkpCanvas::DrawTemporaryPath(const TkpPathData &path, float opacity, bool fill) {
  if (path.IsEmpty())
    return;
  const TkpRect bounds = path.GetBounds();
  if (fill)
    FillPath(&path, bounds, opacity);
  else
    DrawPath(&path, bounds, opacity);
}

void TkpCanvas::FillArc(const TkpPoint &Center, const TkpPoint &Radius, float StartAngle,
                        float SweepAngle, float Opacity) {
  TLocal<TkpPathData> path;
  path.AddArc(Center, Radius, StartAngle, SweepAngle);
  DrawTemporaryPath(path, Opacity, true);
}

void TkpCanvas::DrawArc(const TkpPoint &Center, const TkpPoint &Radius, float StartAngle,
                        float SweepAngle, float Opacity) {
  TLocal<TkpPathData> path;
  path.AddArc(Center, Radius, StartAngle, SweepAngle);
  DrawTemporaryPath(path, Opacity, false);
}

// Turns a vertex list into figures. With close_last, the list A, B, C, A gives a move to A, lines
// to B and C, and a close in place of the final A, whose coordinates are not used. Without it, the
// final A is an ordinary line and the figure stays open.
void TkpCanvas::PolygonPath(const TkpPolygon &polygon, bool close_last, TkpPathData &path) const {
  bool figure_start = true;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const TkpPoint &p = polygon[i];
    // A vertex with both coordinates equal to the break value is a separator, not a point. It
    // closes the current figure in either mode, and the next vertex starts a new one.
    if (p.X == kpPolygonBreak && p.Y == kpPolygonBreak) {
      path.ClosePath();
      figure_start = true;
    } else if (close_last && i + 1 == polygon.size()) {
      // The last vertex closes the figure instead of joining it.
      path.ClosePath();
    } else if (figure_start) {
      path.MoveTo(p);
      figure_start = false;
    } else {
      path.LineTo(p);
    }
  }
}

void TkpCanvas::FillPolygon(const TkpPolygon &Polygon, float Opacity) {
  TLocal<TkpPathData> path;
  PolygonPath(Polygon, true, path);
  DrawTemporaryPath(path, Opacity, true);
}

void TkpCanvas::DrawPolygon(const TkpPolygon &Polygon, float Opacity) {
  TLocal<TkpPathData> path;
  PolygonPath(Polygon, false, path);
  DrawTemporaryPath(path, Opacity, false);
}

void TkpCanvas::DrawRectSides(const TkpRect &Rect, float XRadius, float YRadius, TkpCorners Corners,
                              float Opacity, TkpSides Sides, TkpCornerType CornerType) {
  const float w = Rect.Right - Rect.Left, h = Rect.Bottom - Rect.Top;
  // Each radius is limited to half its side, so opposite corners meet at most in the middle: width
  // 10 with XRadius 8 gives 5.
  if (w < 2 * XRadius)
    XRadius = w / 2;
  if (h < 2 * YRadius)
    YRadius = h / 2;
  const float l = Rect.Left, t = Rect.Top, r = Rect.Right, b = Rect.Bottom;
  TLocal<TkpPathData> path;
  // An omitted side still moves the current point, so the next piece starts in the right place.
  auto step = [&](TkpSide side, const TkpPoint &to) {
    if (Sides & SideBit(side))
      path.LineTo(to);
    else
      path.MoveTo(to);
  };
  auto mid = [](const TkpPoint &p, const TkpPoint &q) {
    return TkpPoint{(p.X + q.X) / 2, (p.Y + q.Y) / 2};
  };
  // A corner from A (on the side before it) to B (on the side after it) around K; I lies
  // inside the corner.
  auto corner = [&](TkpCorner which, const TkpPoint &a, const TkpPoint &k, const TkpPoint &b_,
                    TkpSide before, TkpSide after) {
    // A square corner is two half-sides through K, each drawn only if its own side is selected.
    // The other shapes start from the current point, which must already be at A.
    if (!(Corners & CornerBit(which))) {
      step(before, k);
      step(after, b_);
      return;
    }
    const TkpPoint i{a.X + b_.X - k.X, a.Y + b_.Y - k.Y};
    switch (CornerType) {
    case plCornerBevel:
      path.LineTo(b_);
      break;
    case plCornerInnerRound:
      path.CurveTo(mid(a, i), mid(b_, i), b_);
      break;
    case plCornerInnerLine:
      path.LineTo(mid(a, i));
      path.LineTo(mid(b_, i));
      path.LineTo(b_);
      break;
    default:
      path.CurveTo(mid(a, k), mid(b_, k), b_);
      break;
    }
  };
  // The outline runs clockwise from the lower end of the top-left corner. Each corner ends at its
  // B and each step leads to the next corner's A, so the order of these calls matters.
  path.MoveTo({l, t + YRadius});
  corner(plCornerTopLeft, {l, t + YRadius}, {l, t}, {l + XRadius, t}, plSideLeft, plSideTop);
  step(plSideTop, {r - XRadius, t});
  corner(plCornerTopRight, {r - XRadius, t}, {r, t}, {r, t + YRadius}, plSideTop, plSideRight);
  step(plSideRight, {r, b - YRadius});
  corner(plCornerBottomRight, {r, b - YRadius}, {r, b}, {r - XRadius, b}, plSideRight,
         plSideBottom);
  step(plSideBottom, {l + XRadius, b});
  corner(plCornerBottomLeft, {l + XRadius, b}, {l, b}, {l, b - YRadius}, plSideBottom, plSideLeft);
  // Ends with a line to the start instead of ClosePath, which would return to the latest MoveTo,
  // possibly one made for an omitted side.
  if (Sides & SideBit(plSideLeft))
    path.LineTo({l, t + YRadius});
  DrawPath(&path, Rect, Opacity);
}
