#pragma once
// The value records of the 2D toolkit. Coordinates are 32-bit floats; colours are 32-bit ARGB
// words (0xAARRGGBB), not premultiplied.

#include <cstdint>
#include <vector>

using TkpColor = uint32_t;

struct TkpPoint {
  float X = 0;
  float Y = 0;
  friend bool operator==(const TkpPoint &, const TkpPoint &) = default;
};

struct TkpRect {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  friend bool operator==(const TkpRect &, const TkpRect &) = default;
};

// A point (W = 1) or a direction (W = 0) in homogeneous form.
struct TkpVector {
  float X = 0;
  float Y = 0;
  float W = 0;
  friend bool operator==(const TkpVector &, const TkpVector &) = default;
};

// Row-major 3x3 matrix applied to row vectors, (x, y, w) x M; m31 and m32 translate. A
// default-constructed matrix is the identity.
struct TkpMatrix {
  float m11 = 1, m12 = 0, m13 = 0;
  float m21 = 0, m22 = 1, m23 = 0;
  float m31 = 0, m32 = 0, m33 = 1;
  friend bool operator==(const TkpMatrix &, const TkpMatrix &) = default;
};

// A list of points; the point (65535, 65535) in it ends the current figure.
using TkpPolygon = std::vector<TkpPoint>;
inline constexpr float kpPolygonBreak = 65535.0f;
