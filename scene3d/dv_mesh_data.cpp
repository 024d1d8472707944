/*
 * Keeps a mesh's derived state in step with its vertices and indices: recomputes normals, copies
 * from another mesh, and moves both arrays to and from a binary block. Changes to the mesh raise
 * the need-update flag, while only Assign and TextChanged also call Changed. The block is copied
 * straight between memory and stream, so the layout of TdvMeshVertex is part of the format.
 */
#include "scene3d/dv_mesh_data.h"

#include "rtl/class_builder.h"
#include "rtl/filer.h"
#include "scene3d/dv_math.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the Mesh block is little-endian");

// Handlers run before the base class starts its teardown, while the arrays are still there.
void TdvMeshData::BeforeDestruction() {
  OnDestroy(this);
  Super::BeforeDestruction();
}

void TdvMeshData::CalcNormals() {
  const size_t count = m_vertices.size();
  // A pass of its own, because triangles share vertices and clearing during the sum would lose
  // earlier contributions. Vertices that no index names keep their normals.
  for (uint16_t i : m_indices)
    if (i < count) {
      TdvMeshVertex &v = m_vertices[i];
      v.NX = v.NY = v.NZ = 0;
    }
  const size_t triangles = m_indices.size() / 3;
  for (size_t t = 0; t < triangles; ++t) {
    const uint16_t i0 = m_indices[3 * t], i1 = m_indices[3 * t + 1], i2 = m_indices[3 * t + 2];
    if (i0 >= count || i1 >= count || i2 >= count)
      continue;
    auto position = [&](uint16_t i) {
      const TdvMeshVertex &v = m_vertices[i];
      return TdvVector{v.X, v.Y, v.Z, 1};
    };
    // Taken in reverse order, so the normal faces against the index order: (0,0,0), (1,0,0),
    // (0,1,0) gives (0,0,-1). Each normal has unit length, so large and small triangles count
    // alike.
    const TdvVector n = dvCalcPlaneNormal(position(i2), position(i1), position(i0));
    for (uint16_t i : {i0, i1, i2}) {
      TdvMeshVertex &v = m_vertices[i];
      v.NX += n.X;
      v.NY += n.Y;
      v.NZ += n.Z;
    }
  }
  m_need_update = true;
}

bool TdvMeshData::Assign(const TPersistent *source) {
  const auto *mesh = dynamic_cast<const TdvMeshData *>(source);
  if (!mesh)
    return Super::Assign(source);
  // Assigning a mesh to itself skips the copy but still flags and notifies.
  if (mesh != this) {
    m_vertices = mesh->m_vertices;
    m_indices = mesh->m_indices;
  }
  m_need_update = true;
  Changed();
  return true;
}

// --- the binary "Mesh"
// ----------------------------------------------------------------------------

bool TdvMeshData::ReadMesh(TStream &stream) {
  const int64_t start = stream.Position();
  const int64_t size = stream.Size();
  if (start < 0 || size < start + 8)
    return false;
  const int64_t left = size - start;
  // Both counts are checked against the bytes left (in 64 bits) before anything is changed.
  int32_t n = 0, m = 0;
  int64_t vertex_bytes = 0;
  // Reads the vertex count, jumps over the vertices to read the index count, then returns to the
  // first vertex. With 32-byte vertices, 4 vertices and 6 indices need 4 + 128 + 4 + 12 = 148
  // bytes.
  const bool fits =
      stream.ReadBuffer(&n, 4) && n >= 0 &&
      (vertex_bytes = int64_t{n} * static_cast<int64_t>(sizeof(TdvMeshVertex))) <= left - 8 &&
      stream.SetPosition(start + 4 + vertex_bytes) && stream.ReadBuffer(&m, 4) && m >= 0 &&
      int64_t{m} * 2 <= left - 8 - vertex_bytes && stream.SetPosition(start + 4);
  if (!fits) {
    // Puts the stream back where the block began.
    stream.SetPosition(start);
    return false;
  }
  // The arrays take the bytes straight from the stream.
  m_vertices.resize(static_cast<size_t>(n));
  m_indices.resize(static_cast<size_t>(m));
  // The seek steps over the index count, which was read above.
  const bool read = stream.ReadBuffer(m_vertices.data(), vertex_bytes) &&
                    stream.Seek(4, TSeekOrigin::soCurrent) >= 0 &&
                    stream.ReadBuffer(m_indices.data(), int64_t{m} * 2);
  if (!read) {
    // Only a stream that fails to give what its size promised gets here.
    m_vertices.clear();
    m_indices.clear();
  }
  m_need_update = true;
  return read;
}

void TdvMeshData::WriteMesh(TStream &stream) const {
  const int32_t n = static_cast<int32_t>(m_vertices.size());
  const int32_t m = static_cast<int32_t>(m_indices.size());
  stream.WriteBuffer(&n, 4);
  stream.WriteBuffer(m_vertices.data(), int64_t{n} * static_cast<int64_t>(sizeof(TdvMeshVertex)));
  stream.WriteBuffer(&m, 4);
  stream.WriteBuffer(m_indices.data(), int64_t{m} * 2);
}

// A mesh without vertices writes no block, even if it has indices.
void TdvMeshData::DefineProperties(TFiler &filer) {
  filer.DefineBinaryProperty(
      "Mesh", [this](TStream &stream) { ReadMesh(stream); },
      [this](TStream &stream) { WriteMesh(stream); }, !m_vertices.empty());
}

void TdvMeshData::TextChanged() {
  // Set before notifying, so that a handler already sees the flag.
  m_need_update = true;
  Changed();
}

// The text views are published for scripts and designers; streams carry the mesh as "Mesh".
TAMSEL_PUBLISH(TdvMeshData, b) {
  b.WideText("Points", &Self::Points, &Self::SetPoints).Stored(false);
  b.WideText("Normals", &Self::Normals, &Self::SetNormals).Stored(false);
  b.WideText("TexCoordinates", &Self::TexCoordinates, &Self::SetTexCoordinates).Stored(false);
  b.WideText("TriangleIndices", &Self::TriangleIndices, &Self::SetTriangleIndices).Stored(false);
}
