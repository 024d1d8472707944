/*
 * Holds four edge values and applies them to rectangles, inward or outward. Assign and text input
 * go through SetRect, so a whole set of edges changes with one notification. The default only
 * decides whether "Rect" is streamed.
 */
#include "vector/graphics/kp_bounds.h"

#include "rtl/class_builder.h"

#include "rtl/filer.h"
#include "vector/graphics/kp_geometry.h"

// The edges start at 0, so a default other than zeros already calls Changed here.
TkpBounds::TkpBounds(const TkpRect &default_value) : m_default(default_value) {
  SetRect(default_value);
}

void TkpBounds::SetLeft(float value) { Store(m_left, value); }
void TkpBounds::SetTop(float value) { Store(m_top, value); }
void TkpBounds::SetRight(float value) { Store(m_right, value); }
void TkpBounds::SetBottom(float value) { Store(m_bottom, value); }

void TkpBounds::SetRect(const TkpRect &value) {
  if (value == Rect())
    return;
  m_left = value.Left;
  m_top = value.Top;
  m_right = value.Right;
  m_bottom = value.Bottom;
  // Called after all four are stored, so a listener never sees a half-changed rectangle.
  Changed();
}

// Copies the edges only; each object keeps its own default.
bool TkpBounds::Assign(const TPersistent *source) {
  const auto *bounds = dynamic_cast<const TkpBounds *>(source);
  if (!bounds)
    return TPersistent::Assign(source);
  SetRect(bounds->Rect());
  return true;
}

// With edges (5, 5, 10, 10), the rectangle (0, 0, 100, 50) becomes (5, 5, 90, 40).
TkpRect TkpBounds::MarginRect(const TkpRect &r) const {
  return {r.Left + m_left, r.Top + m_top, r.Right - m_right, r.Bottom - m_bottom};
}

TkpRect TkpBounds::PaddinRect(const TkpRect &r) const {
  return {r.Left - m_left, r.Top - m_top, r.Right + m_right, r.Bottom + m_bottom};
}

bool TkpBounds::MarginEmpty() const {
  return m_left == 0 && m_top == 0 && m_right == 0 && m_bottom == 0;
}

bool TkpBounds::Empty() const { return plIsRectEmpty(Rect()); }

std::string TkpBounds::RectText() const { return plRectToString(Rect()); }

void TkpBounds::SetRectText(std::string_view text) { SetRect(plStringToRect(text)); }

void TkpBounds::DefineProperties(TFiler &filer) {
  filer.DefineTextProperty(
      "Rect", [this] { return RectText(); }, [this](std::string_view t) { SetRectText(t); },
      RectStored());
}

// The edges are published for scripts and property paths; streams carry them as "Rect".
TAMSEL_PUBLISH(TkpBounds, b) {
  b.Float("Left", &Self::Left, &Self::SetLeft).Stored(false);
  b.Float("Top", &Self::Top, &Self::SetTop).Stored(false);
  b.Float("Right", &Self::Right, &Self::SetRight).Stored(false);
  b.Float("Bottom", &Self::Bottom, &Self::SetBottom).Stored(false);
}
