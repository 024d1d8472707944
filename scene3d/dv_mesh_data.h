#pragma once
// TdvMeshData: the vertices and triangle indices of a mesh, streamed as the binary "Mesh", with
// four text views (Points, Normals, TexCoordinates, TriangleIndices) that scripts and designers
// set and that are never stored.

#include "rtl/event.h"
#include "rtl/streams.h"
#include "rtl/value_object.h"
#include "rtl/wide_string.h"
#include "scene3d/dv_types.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

// Growing it leaves new vertices unset: callers that grow it write every new vertex (or pass
// TdvMeshVertex{}), so a stream fills it with one copy.
template <class T> struct TdvUninitializedAllocator : std::allocator<T> {
  template <class U> struct rebind { using other = TdvUninitializedAllocator<U>; };
  using std::allocator<T>::allocator;
  template <class U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
  template <class U, class... A> void construct(U *p, A &&...args) {
    ::new (static_cast<void *>(p)) U(std::forward<A>(args)...);
  }
};
using TdvMeshVertices = std::vector<TdvMeshVertex, TdvUninitializedAllocator<TdvMeshVertex>>;
using TdvMeshIndices = std::vector<uint16_t, TdvUninitializedAllocator<uint16_t>>;

class TdvMeshData : public TValueObject {
  TAMSEL_CLASS(TdvMeshData, TValueObject)
public:
  // Fires OnDestroy (so that a canvas can drop what it keeps for the mesh).
  void BeforeDestruction() override;

  TdvMeshVertices &Vertices() { return m_vertices; }
  const TdvMeshVertices &Vertices() const { return m_vertices; }
  // Three per triangle.
  TdvMeshIndices &Indices() { return m_indices; }
  const TdvMeshIndices &Indices() const { return m_indices; }
  bool NeedUpdate() const { return m_need_update; }
  void SetNeedUpdate(bool value) { m_need_update = value; }

  // Each vertex named by a triangle gets the sum of the unit normals of its triangles (not
  // normalised again). A triangle with an index beyond the vertices is skipped, as is a trailing
  // incomplete one. NeedUpdate; no notification.
  void CalcNormals();

  // From another mesh: both arrays, NeedUpdate, OnChange.
  bool Assign(const TPersistent *source) override;
  void DefineProperties(TFiler &filer) override;

  // The binary "Mesh": vertex count N (int32), N vertices of eight floats, index count M
  // (int32), M 16-bit indices, little-endian. Reading refuses (false, mesh unchanged) a negative
  // count, a count beyond the bytes left and a block that ends early; it sets NeedUpdate and
  // notifies nothing.
  bool ReadMesh(TStream &stream);
  void WriteMesh(TStream &stream) const;

  // Text views. Getters: each vertex's numbers separated by one blank and followed by two;
  // indices each followed by a blank, a second one after every third. Setters read numbers
  // separated by any run of blanks and commas, vertex by vertex: the count of vertices read
  // becomes the mesh's (new vertices are zero), a number that does not read ends its vertex and
  // reading goes on after it. Indices are separated by blanks; a token that is no integer in
  // 0..65535 gives 0. Each setter sets NeedUpdate and fires OnChange.
  WideString Points() const;
  WideString Normals() const;
  WideString TexCoordinates() const;
  WideString TriangleIndices() const;
  void SetPoints(WideStringView text);
  void SetNormals(WideStringView text);
  void SetTexCoordinates(WideStringView text);
  void SetTriangleIndices(WideStringView text);

  TNotifyEvent OnDestroy;

private:
  void TextChanged();

  TdvMeshVertices m_vertices;
  TdvMeshIndices m_indices;
  bool m_need_update = true;
};
