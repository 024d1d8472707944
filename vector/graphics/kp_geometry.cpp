/*
 * Does the arithmetic on angles, points and rectangles, and converts points and rectangles to text
 * and back. The functions keep no state; those that take a rectangle by non-const reference change
 * it in place. Fitting builds on centring, which rounds its offsets to whole numbers, and reading
 * text goes through one shared token reader. Edges are taken as given, so a rectangle with
 * reversed edges has a negative width or height until plNormalizeRect2 orders it.
 */
#include "vector/graphics/kp_geometry.h"

#include "rtl/numbers.h"
#include "vector/graphics/kp_numbers.h"

#include <algorithm>
#include <cmath>

namespace {

// Reads Count numbers of a point or rectangle text into Out.
void ReadNumbers(std::string_view text, float *out, int count) {
  std::string rest(text), token;
  FetchToken(rest, ",()", "", token); // the text before the opening parenthesis
  // Each call takes the next token off rest: "(1.5,-2)" gives 1.5 and -2. The parenthesis matters,
  // since "1.5,-2" loses 1.5 as the dropped first token and reads as -2 and 0.
  for (int i = 0; i < count; ++i) {
    FetchToken(rest, ",()", "", token);
    out[i] = plStrToFloat(token);
  }
}

} // namespace

// Takes radians, whereas plNormalizeAngle works in degrees; plDegToRad converts.
void plSinCos(float angle, float &sin, float &cos) {
  sin = std::sin(angle);
  cos = std::cos(angle);
}

float plRadToDeg(float angle) { return angle * 57.29578f; }
float plDegToRad(float angle) { return angle * 0.017453292f; }

float plNormalizeAngle(float angle) {
  if (!std::isfinite(angle))
    return 0;
  // Trunc keeps the sign of the angle, so 450 gives 90 and -200 stays -200 until the step below
  // makes it 160. Positive results are not folded: 300 stays 300.
  float r = angle - 360.0f * std::trunc(angle / 360.0f);
  if (r < -180.0f)
    r += 360.0f;
  return r;
}

TkpPoint plPoint(float x, float y) { return {x, y}; }
TkpRect plRect(float left, float top, float right, float bottom) {
  return {left, top, right, bottom};
}

TkpPoint plMinPoint(const TkpPoint &p1, const TkpPoint &p2) {
  if (p2.Y < p1.Y || (p2.Y == p1.Y && p2.X < p1.X))
    return p2;
  return p1;
}

TkpPoint plScalePoint(const TkpPoint &p, float fx, float fy) { return {p.X * fx, p.Y * fy}; }
TkpPoint plPointFromVector(const TkpVector &v) { return {v.X, v.Y}; }

void plNormalizeRect(std::span<const TkpPoint> points, TkpRect &r) {
  // Starts inside out so that the first point sets all four edges. This relies on coordinates
  // within +-61440.
  r = {61440, 61440, -61440, -61440};
  for (const TkpPoint &p : points) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  }
}

TkpRect plNormalizeRect2(const TkpRect &r) {
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
          std::max(r.Top, r.Bottom)};
}

void plOffsetRect(TkpRect &r, float shift_x, float shift_y) {
  r.Left += shift_x;
  r.Right += shift_x;
  r.Top += shift_y;
  r.Bottom += shift_y;
}

// A negative factor swaps the order of the edges it scales.
void plMultiplyRect(TkpRect &r, float factor_x, float factor_y) {
  r.Left *= factor_x;
  r.Right *= factor_x;
  r.Top *= factor_y;
  r.Bottom *= factor_y;
}

void plInflateRect(TkpRect &r, float grow_x, float grow_y) {
  r.Left -= grow_x;
  r.Right += grow_x;
  r.Top -= grow_y;
  r.Bottom += grow_y;
}

// A zero rectangle is not skipped: joined with (10,10,20,20) it gives (0,0,20,20).
TkpRect plUnionRect(const TkpRect &r1, const TkpRect &r2) {
  return {std::min(r1.Left, r2.Left), std::min(r1.Top, r2.Top), std::max(r1.Right, r2.Right),
          std::max(r1.Bottom, r2.Bottom)};
}

float plRectWidth(const TkpRect &r) { return r.Right - r.Left; }
float plRectHeight(const TkpRect &r) { return r.Bottom - r.Top; }

TkpRect plRectCenter(TkpRect &r, const TkpRect &bounds) {
  const float w = plRectWidth(r), h = plRectHeight(r);
  // Only the offset is rounded, so a fraction in Bounds.Left remains. Width 5 in 10 gives 2.5 and
  // moves by 2; width 3 gives 3.5 and moves by 4. A larger R sticks out on both sides.
  const float left = bounds.Left + static_cast<float>(Round((plRectWidth(bounds) - w) / 2.0));
  const float top = bounds.Top + static_cast<float>(Round((plRectHeight(bounds) - h) / 2.0));
  r = {left, top, left + w, top + h};
  return r;
}

float plFitRect(TkpRect &r, const TkpRect &bounds) {
  const float bw = plRectWidth(bounds), bh = plRectHeight(bounds);
  if (bw == 0 || bh == 0)
    return 1;
  const float w = plRectWidth(r), h = plRectHeight(r);
  // The larger ratio makes both sides fit. 400 x 100 in 200 x 200 gives 2 and 0.5, so R becomes
  // 200 x 50 at (0,75) and 2 is returned. 50 x 100 keeps its size and returns 0.5.
  const float ratio = std::max(w / bw, h / bh);
  if (!std::isfinite(ratio))
    return 1;
  if (ratio >= 1)
    r = {0, 0, static_cast<float>(Round(w / ratio)), static_cast<float>(Round(h / ratio))};
  else
    r = {0, 0, w, h};
  plRectCenter(r, bounds);
  return ratio;
}

// Written as a negation so that a NaN width or height counts as empty.
bool plIsRectEmpty(const TkpRect &r) { return !(plRectWidth(r) > 0 && plRectHeight(r) > 0); }

bool plIntersectRect(const TkpRect &r1, const TkpRect &r2) {
  return r1.Left <= r2.Right && r2.Left <= r1.Right && r1.Top <= r2.Bottom && r2.Top <= r1.Bottom;
}

bool plRectIntersection(TkpRect &result, const TkpRect &r1, const TkpRect &r2) {
  // Worked out before result is written, so result may be the same object as r1 or r2.
  const TkpRect common = {std::max(r1.Left, r2.Left), std::max(r1.Top, r2.Top),
                          std::min(r1.Right, r2.Right), std::min(r1.Bottom, r2.Bottom)};
  // Rectangles that merely share an edge fail here, though plIntersectRect accepts them.
  if (common.Left < common.Right && common.Top < common.Bottom) {
    result = common;
    return true;
  }
  result = {};
  return false;
}

bool plPtInRect(const TkpPoint &p, const TkpRect &r) {
  return r.Left <= p.X && p.X <= r.Right && r.Top <= p.Y && p.Y <= r.Bottom;
}

int plWholeCoord(float v) {
  if (!std::isfinite(v))
    return 0;
  // The limit must come before the cast, because converting a float beyond the range of int is
  // undefined. -2.7 gives -2 and 3e9 gives 1073741824.
  return static_cast<int>(std::clamp<double>(std::trunc(v), -(1 << 30), 1 << 30));
}

TRect plWholeRect(const TkpRect &r) {
  return {plWholeCoord(r.Left), plWholeCoord(r.Top), plWholeCoord(r.Right), plWholeCoord(r.Bottom)};
}

std::string plPointToString(const TkpPoint &p) {
  return "(" + plFloatToStr(p.X) + "," + plFloatToStr(p.Y) + ")";
}

std::string plRectToString(const TkpRect &r) {
  return "(" + plFloatToStr(r.Left) + "," + plFloatToStr(r.Top) + "," + plFloatToStr(r.Right) +
         "," + plFloatToStr(r.Bottom) + ")";
}

TkpPoint plStringToPoint(std::string_view text) {
  float v[2];
  ReadNumbers(text, v, 2);
  return {v[0], v[1]};
}

TkpRect plStringToRect(std::string_view text) {
  float v[4];
  // Fills all four values whatever the text holds, so v needs no initial values: "(1,2" gives
  // (1,2,0,0).
  ReadNumbers(text, v, 4);
  return {v[0], v[1], v[2], v[3]};
}
