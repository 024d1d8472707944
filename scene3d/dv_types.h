#pragma once
// The value records of the 3D engine. Every coordinate is a 32-bit float; intermediate results
// may be computed in double but are stored as floats. Matrices are row-major and transform row
// vectors (v x M), translation in row 3, so a product A x B applies A first: the layout the GPU
// device takes unchanged.
//
// dvEpsilon is a denormal float: this library is built without -ffast-math and runs without
// flush-to-zero, or the threshold would read as 0.

#include <cstdint>

using TdvColor = uint32_t; // 0xAARRGGBB, not premultiplied

struct TdvPoint {
  float X = 0, Y = 0, Z = 0;
  friend bool operator==(const TdvPoint &, const TdvPoint &) = default;
};

// W is 1 for a position and 0 for a direction, as far as the routines set it.
struct TdvVector {
  float X = 0, Y = 0, Z = 0, W = 0;
  friend bool operator==(const TdvVector &, const TdvVector &) = default;
};

// Element [row][column]; a default-constructed matrix is the identity.
struct TdvMatrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  friend bool operator==(const TdvMatrix &, const TdvMatrix &) = default;
};

// ImagPart's W carries no meaning: multiplication sets it to 0, normalisation to 1.
struct TdvQuaternion {
  TdvVector ImagPart;
  float RealPart = 1;
  friend bool operator==(const TdvQuaternion &, const TdvQuaternion &) = default;
};

// The vertex of mesh data: position, normal, texture coordinates. Trivial, so that vertex
// arrays can be filled from a stream without being cleared first: write TdvMeshVertex{} for a
// zero vertex.
struct TdvMeshVertex {
  float X, Y, Z;
  float NX, NY, NZ;
  float TU, TV;
  friend bool operator==(const TdvMeshVertex &, const TdvMeshVertex &) = default;
};

// The vertex the canvas hands to the device: position, normal, colour, texture coordinates.
struct TdvColorVertex {
  float X = 0, Y = 0, Z = 0;
  float NX = 0, NY = 0, NZ = 0;
  TdvColor Color = 0;
  float TU = 0, TV = 0;
  friend bool operator==(const TdvColorVertex &, const TdvColorVertex &) = default;
};

static_assert(sizeof(TdvPoint) == 12 && sizeof(TdvVector) == 16 && sizeof(TdvMatrix) == 64);
static_assert(sizeof(TdvQuaternion) == 20 && sizeof(TdvMeshVertex) == 32);
static_assert(sizeof(TdvColorVertex) == 36);

// The threshold for singular matrices and zero lengths (a denormal).
inline constexpr float dvEpsilon = 1e-40f;
// The threshold of the quaternion and ray tests.
inline constexpr float dvEpsilon2 = 1e-30f;
inline constexpr float dvPi = 3.14159265358979f;
inline constexpr TdvMatrix dvIdentityMatrix{};
inline constexpr TdvQuaternion dvIdentityQuaternion{{0, 0, 0, 0}, 1};
