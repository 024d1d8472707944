/*
 * Holds edge values and moves them between objects and streams. The six-edge box travels as one
 * bracketed text, the texture rectangle as separate published numbers. Assign and the text readers
 * write the fields directly instead of through the setters: Assign adds one notification of its
 * own, the readers none.
 */
#include "scene3d/dv_bounds.h"

#include "rtl/class_builder.h"
#include "rtl/filer.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_numbers.h"

// --- TdvBounds --------------------------------------------------------------------------------

bool TdvBounds::Empty() const {
  // Exact comparison, and also the test for streaming: a single edge of 0.001 is enough to have
  // "NewRect" written.
  return m_left == 0 && m_top == 0 && m_right == 0 && m_bottom == 0 && m_znear == 0 && m_zfar == 0;
}

bool TdvBounds::Assign(const TPersistent *source) {
  const auto *bounds = dynamic_cast<const TdvBounds *>(source);
  if (!bounds)
    return TValueObject::Assign(source);
  // Placed after the type check, so a foreign source goes to the inherited Assign without this
  // guard.
  TNotifyOnce once(*this);
  m_left = bounds->m_left;
  m_top = bounds->m_top;
  m_right = bounds->m_right;
  m_bottom = bounds->m_bottom;
  m_znear = bounds->m_znear;
  m_zfar = bounds->m_zfar;
  return true;
}

std::string TdvBounds::NewRectText() const {
  std::string text = "(";
  for (float value : {m_left, m_top, m_right, m_bottom, m_znear, m_zfar}) {
    // The text is just "(" before the first number, so commas appear only between numbers: edges
    // 1, 2, 3, 4, 0, 0 give "(1,2,3,4,0,0)".
    if (text.size() > 1)
      text += ',';
    text += plFloatToStr(value);
  }
  return text + ")";
}

void TdvBounds::SetNewRectText(std::string_view text) {
  std::string rest(text), token;
  // Takes the empty token in front of the opening bracket, so that the loop starts at the first
  // number. The text therefore has to begin with that bracket.
  FetchToken(rest, ",()", "", token);
  // The order must stay that of NewRectText, since the tokens carry no names.
  for (float *edge : {&m_left, &m_top, &m_right, &m_bottom, &m_znear, &m_zfar}) {
    FetchToken(rest, ",()", "", token);
    *edge = plStrToFloat(token);
  }
}

void TdvBounds::SetRectText(std::string_view text) {
  // This form has no depth, so ZNear and ZFar keep their values.
  const TkpRect r = plStringToRect(text);
  m_left = r.Left;
  m_top = r.Top;
  m_right = r.Right;
  m_bottom = r.Bottom;
}

void TdvBounds::DefineProperties(TFiler &filer) {
  // The false keeps "Rect" from being written, so its getter is only a placeholder.
  filer.DefineTextProperty(
      "Rect", [] { return std::string(); }, [this](std::string_view t) { SetRectText(t); }, false);
  filer.DefineTextProperty(
      "NewRect", [this] { return NewRectText(); },
      [this](std::string_view t) { SetNewRectText(t); }, NewRectStored());
}

// The edges are published for scripts and property paths; streams carry them as "NewRect".
TAMSEL_PUBLISH(TdvBounds, b) {
  b.Float("Left", &Self::Left, &Self::SetLeft).Stored(false);
  b.Float("Top", &Self::Top, &Self::SetTop).Stored(false);
  b.Float("Right", &Self::Right, &Self::SetRight).Stored(false);
  b.Float("Bottom", &Self::Bottom, &Self::SetBottom).Stored(false);
  b.Float("ZNear", &Self::ZNear, &Self::SetZNear).Stored(false);
  b.Float("ZFar", &Self::ZFar, &Self::SetZFar).Stored(false);
}

// --- TdvBitmapRect ----------------------------------------------------------------------------

bool TdvBitmapRect::Assign(const TPersistent *source) {
  // A TdvBounds is not accepted here, although it has edges of the same names.
  const auto *rect = dynamic_cast<const TdvBitmapRect *>(source);
  if (!rect)
    return TValueObject::Assign(source);
  TNotifyOnce once(*this);
  m_left = rect->m_left;
  m_top = rect->m_top;
  m_right = rect->m_right;
  m_bottom = rect->m_bottom;
  return true;
}

TAMSEL_PUBLISH(TdvBitmapRect, b) {
  b.Float("Left", &Self::Left, &Self::SetLeft);
  b.Float("Top", &Self::Top, &Self::SetTop);
  b.Float("Right", &Self::Right, &Self::SetRight);
  b.Float("Bottom", &Self::Bottom, &Self::SetBottom);
}
