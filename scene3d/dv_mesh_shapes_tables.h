#pragma once
// The vertex and triangle tables of the built-in meshes. Each lies in the unit box -0.5 .. 0.5
// around the origin, its normals point out of the shape, and for every triangle (a, b, c) the
// cross product (b - a) x (c - a) points into it (the engine's winding). The tables are made
// once, on first use, and copied into each new mesh object.

#include "scene3d/dv_types.h"

#include <cstdint>
#include <vector>

struct TdvMeshTable {
  std::vector<TdvMeshVertex> vertices;
  std::vector<uint16_t> indices; // three per triangle
};

enum class TdvBuiltInMesh : uint8_t { Plane, Cube, Sphere, Cylinder, RoundCube, Cone };

// Generators (each call builds the table again).
// An 11 x 11 grid over X and Y at Z = -0.5 facing +Z: 121 vertices, 200 triangles.
TdvMeshTable dvMakePlaneMesh();
// Every face a grid of 6 segments along X and Y and 7 along Z, each face mapped over the whole
// texture: 322 vertices, 480 triangles.
TdvMeshTable dvMakeCubeMesh();
// 18 slices by 21 stacks around Z, the poles' degenerate triangles left out, normals summed from
// the triangles: 418 vertices, 720 triangles. With slices of 20 degrees it reaches +-0.492 on Y.
TdvMeshTable dvMakeSphereMesh();
// Around X: 36 segments by 2 along the axis, both ends closed by fans: 185 vertices, 216
// triangles.
TdvMeshTable dvMakeCylinderMesh();
// Flat faces to +-0.42, the edges and corners rounded in two steps of 22.5 degrees: 216
// vertices, 300 triangles.
TdvMeshTable dvMakeRoundCubeMesh();
// Around X, the base (radius 0.5) at X = -0.5 closed by a fan, the tip at X = 0.5: 20 segments
// by 5 rings, 147 vertices, 200 triangles.
TdvMeshTable dvMakeConeMesh();

// The finished table of a kind, made on first use. UI thread only.
const TdvMeshTable &dvBuiltInMeshTable(TdvBuiltInMesh kind);
