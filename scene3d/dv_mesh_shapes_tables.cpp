#include "scene3d/dv_mesh_shapes_tables.h"

#include "scene3d/dv_math.h"

#include <array>
#include <cmath>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

TdvVector Position(const TdvMeshVertex &v) { return {v.X, v.Y, v.Z, 1}; }

// Adds the triangle wound the engine's way: when (b - a) x (c - a) points along the vertices'
// normals (out of the shape), b and c change places. A triangle without area is left out.
void AddTriangle(TdvMeshTable &mesh, uint16_t a, uint16_t b, uint16_t c) {
  const TdvMeshVertex &va = mesh.vertices[a], &vb = mesh.vertices[b], &vc = mesh.vertices[c];
  const TdvVector cross = dvVectorCrossProduct(dvVectorSubtract(Position(vb), Position(va)),
                                               dvVectorSubtract(Position(vc), Position(va)));
  if (!(dvVectorNorm(cross) > 1e-12f))
    return;
  const TdvVector normal{va.NX + vb.NX + vc.NX, va.NY + vb.NY + vc.NY, va.NZ + vb.NZ + vc.NZ, 0};
  if (dvVectorDotProduct(cross, normal) > 0)
    std::swap(b, c);
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// A grid of Rows x Cols vertices from Vertex(r, c), two triangles a cell.
void AddGrid(TdvMeshTable &mesh, int rows, int cols,
             const std::function<TdvMeshVertex(int, int)> &vertex) {
  const auto base = static_cast<uint16_t>(mesh.vertices.size());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      mesh.vertices.push_back(vertex(r, c));
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < cols; ++c) {
      const auto i = static_cast<uint16_t>(base + r * cols + c);
      const auto right = static_cast<uint16_t>(i + 1), down = static_cast<uint16_t>(i + cols);
      AddTriangle(mesh, i, down, right);
      AddTriangle(mesh, right, down, static_cast<uint16_t>(down + 1));
    }
}

// A fan around a centre vertex: the centre and Count rim vertices, one triangle each neighbour
// pair, the last closing on the first.
void AddFan(TdvMeshTable &mesh, const TdvMeshVertex &centre,
            const std::function<TdvMeshVertex(int)> &rim, int count) {
  const auto base = static_cast<uint16_t>(mesh.vertices.size());
  mesh.vertices.push_back(centre);
  for (int i = 0; i < count; ++i)
    mesh.vertices.push_back(rim(i));
  for (int i = 0; i < count; ++i)
    AddTriangle(mesh, base, static_cast<uint16_t>(base + 1 + i),
                static_cast<uint16_t>(base + 1 + (i + 1) % count));
}

TdvMeshVertex Vertex(double x, double y, double z, double nx, double ny, double nz, double u,
                     double v) {
  return dvMeshVertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                      static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz),
                      static_cast<float>(u), static_cast<float>(v));
}

} // namespace

TdvMeshTable dvMakePlaneMesh() {
  TdvMeshTable mesh;
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 11; ++c) {
      const double x = -0.5 + 0.1 * c, y = -0.5 + 0.1 * r;
      mesh.vertices.push_back(Vertex(x, y, -0.5, 0, 0, 1, x + 0.5, 0.5 - y));
    }
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      const auto i = static_cast<uint16_t>(r * 11 + c);
      mesh.indices.insert(mesh.indices.end(),
                          {static_cast<uint16_t>(i + 11), static_cast<uint16_t>(i + 12), i});
      mesh.indices.insert(mesh.indices.end(),
                          {static_cast<uint16_t>(i + 1), i, static_cast<uint16_t>(i + 12)});
    }
  return mesh;
}

TdvMeshTable dvMakeCubeMesh() {
  TdvMeshTable mesh;
  // Segments along X, Y and Z.
  const int segments[3] = {6, 6, 7};
  // Per face: the normal's axis and sign, the grid's two axes, and U, V from the point.
  struct Face {
    int axis;
    double sign;
    int a, b;
    double (*u)(const double *);
    double (*v)(const double *);
  };
  static const Face faces[] = {
      {2, 1, 0, 1, [](const double *p) { return p[0] + 0.5; },
       [](const double *p) { return 0.5 - p[1]; }},
      {2, -1, 0, 1, [](const double *p) { return 0.5 - p[0]; },
       [](const double *p) { return 0.5 - p[1]; }},
      {1, -1, 0, 2, [](const double *p) { return p[0] + 0.5; },
       [](const double *p) { return 0.5 - p[2]; }},
      {1, 1, 0, 2, [](const double *p) { return 0.5 - p[0]; },
       [](const double *p) { return 0.5 - p[2]; }},
      {0, 1, 1, 2, [](const double *p) { return p[1] + 0.5; },
       [](const double *p) { return 0.5 - p[2]; }},
      {0, -1, 1, 2, [](const double *p) { return 0.5 - p[1]; },
       [](const double *p) { return 0.5 - p[2]; }},
  };
  for (const Face &f : faces)
    AddGrid(mesh, segments[f.b] + 1, segments[f.a] + 1, [&](int r, int c) {
      double p[3], n[3] = {0, 0, 0};
      p[f.axis] = 0.5 * f.sign;
      p[f.a] = -0.5 + static_cast<double>(c) / segments[f.a];
      p[f.b] = -0.5 + static_cast<double>(r) / segments[f.b];
      n[f.axis] = f.sign;
      return Vertex(p[0], p[1], p[2], n[0], n[1], n[2], f.u(p), f.v(p));
    });
  return mesh;
}

TdvMeshTable dvMakeSphereMesh() {
  constexpr int kSlices = 18, kStacks = 21;
  TdvMeshTable mesh;
  AddGrid(mesh, kStacks + 1, kSlices + 1, [](int r, int c) {
    const double theta = kPi * r / kStacks, phi = 2 * kPi * c / kSlices;
    const double x = std::sin(theta) * std::cos(phi), y = std::sin(theta) * std::sin(phi),
                 z = std::cos(theta);
    // The normal guides the winding here; the triangles' own normals replace it below.
    return Vertex(0.5 * x, 0.5 * y, 0.5 * z, x, y, z, static_cast<double>(c) / kSlices,
                  static_cast<double>(r) / kStacks);
  });
  // The normals summed from the triangles around each vertex, as TdvMeshData computes them; the
  // two pole vertices no triangle uses keep the sphere's own.
  const std::vector<TdvMeshVertex> guides = mesh.vertices;
  for (TdvMeshVertex &v : mesh.vertices)
    v.NX = v.NY = v.NZ = 0;
  for (size_t t = 0; t + 3 <= mesh.indices.size(); t += 3) {
    const uint16_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
    const TdvVector n = dvCalcPlaneNormal(Position(mesh.vertices[i2]), Position(mesh.vertices[i1]),
                                          Position(mesh.vertices[i0]));
    for (uint16_t i : {i0, i1, i2}) {
      mesh.vertices[i].NX += n.X;
      mesh.vertices[i].NY += n.Y;
      mesh.vertices[i].NZ += n.Z;
    }
  }
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    TdvMeshVertex &v = mesh.vertices[i];
    if (v.NX == 0 && v.NY == 0 && v.NZ == 0)
      v.NX = guides[i].NX, v.NY = guides[i].NY, v.NZ = guides[i].NZ;
  }
  return mesh;
}

TdvMeshTable dvMakeCylinderMesh() {
  constexpr int kSegments = 36, kRings = 2;
  TdvMeshTable mesh;
  AddGrid(mesh, kRings + 1, kSegments + 1, [](int r, int c) {
    const double phi = 2 * kPi * c / kSegments, y = std::cos(phi), z = std::sin(phi);
    return Vertex(-0.5 + static_cast<double>(r) / kRings, 0.5 * y, 0.5 * z, 0, y, z,
                  static_cast<double>(c) / kSegments, static_cast<double>(r) / kRings);
  });
  for (const double end : {-0.5, 0.5})
    AddFan(
        mesh, Vertex(end, 0, 0, 2 * end, 0, 0, 0.5, 0.5),
        [end](int i) {
          const double phi = 2 * kPi * i / kSegments, y = std::cos(phi), z = std::sin(phi);
          return Vertex(end, 0.5 * y, 0.5 * z, 2 * end, 0, 0, 0.5 + 0.5 * y, 0.5 - 0.5 * z);
        },
        kSegments);
  return mesh;
}

TdvMeshTable dvMakeRoundCubeMesh() {
  constexpr double kFlat = 0.42, kRadius = 0.5 - kFlat;
  // Grid coordinates along each face: the flat part and two steps of 22.5 degrees around each
  // edge (the face's own half of the quarter circle).
  const double step = kFlat + kRadius * std::tan(kPi / 8);
  const std::array<double, 6> coords = {-0.5, -step, -kFlat, kFlat, step, 0.5};
  TdvMeshTable mesh;
  for (int axis = 0; axis < 3; ++axis)
    for (const double sign : {-1.0, 1.0}) {
      const int a = (axis + 1) % 3, b = (axis + 2) % 3;
      AddGrid(mesh, 6, 6, [&](int r, int c) {
        double q[3];
        q[axis] = 0.5 * sign;
        q[a] = coords[c];
        q[b] = coords[r];
        // The point of the inner box nearest to Q, and Q's direction from it.
        double core[3], d[3], length = 0;
        for (int k = 0; k < 3; ++k) {
          core[k] = std::fmax(-kFlat, std::fmin(kFlat, q[k]));
          d[k] = q[k] - core[k];
          length += d[k] * d[k];
        }
        length = std::sqrt(length);
        for (double &k : d)
          k /= length;
        return Vertex(core[0] + kRadius * d[0], core[1] + kRadius * d[1], core[2] + kRadius * d[2],
                      d[0], d[1], d[2], q[a] + 0.5, 0.5 - q[b]);
      });
    }
  return mesh;
}

TdvMeshTable dvMakeConeMesh() {
  constexpr int kSegments = 20, kRings = 5;
  // The side's normal leans towards the tip by the slope of radius 0.5 over length 1.
  const double lean = 0.5, scale = 1 / std::sqrt(1 + lean * lean);
  TdvMeshTable mesh;
  AddGrid(mesh, kRings + 1, kSegments + 1, [&](int r, int c) {
    const double phi = 2 * kPi * c / kSegments, y = std::cos(phi), z = std::sin(phi);
    const double along = static_cast<double>(r) / kRings, radius = 0.5 * (1 - along);
    return Vertex(-0.5 + along, radius * y, radius * z, lean * scale, y * scale, z * scale,
                  static_cast<double>(c) / kSegments, along);
  });
  AddFan(
      mesh, Vertex(-0.5, 0, 0, -1, 0, 0, 0.5, 0.5),
      [](int i) {
        const double phi = 2 * kPi * i / kSegments, y = std::cos(phi), z = std::sin(phi);
        return Vertex(-0.5, 0.5 * y, 0.5 * z, -1, 0, 0, 0.5 + 0.5 * y, 0.5 - 0.5 * z);
      },
      kSegments);
  return mesh;
}

const TdvMeshTable &dvBuiltInMeshTable(TdvBuiltInMesh kind) {
  static const std::array<TdvMeshTable, 6> tables = {dvMakePlaneMesh(),     dvMakeCubeMesh(),
                                                     dvMakeSphereMesh(),    dvMakeCylinderMesh(),
                                                     dvMakeRoundCubeMesh(), dvMakeConeMesh()};
  return tables[static_cast<size_t>(kind)];
}
