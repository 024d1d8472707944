// "Mesh" blocks from outside must never crash or allocate beyond what they hold: a block is read
// whole or refused with the mesh unchanged, and what is read is written back byte for byte.

#include "rtl/streams.h"
#include "scene3d/dv_mesh_data.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TLocal<TdvMeshData> mesh;
  mesh.Vertices().assign(1, TdvMeshVertex{1, 2, 3, 0, 0, 1, 0, 0});
  mesh.Indices().assign({0, 0, 0});

  TBytesStream stream(std::vector<uint8_t>(data, data + size));
  if (!mesh.ReadMesh(stream)) {
    if (mesh.Vertices().size() != 1 || mesh.Indices().size() != 3 || stream.Position() != 0)
      std::abort();
    return 0;
  }
  TMemoryStream written;
  mesh.WriteMesh(written);
  if (written.Size() > static_cast<int64_t>(size) ||
      std::memcmp(written.Bytes().data(), data, static_cast<size_t>(written.Size())) != 0 ||
      stream.Position() != written.Size())
    std::abort();
  // Indices may name any vertex: normals and the text views must cope.
  mesh.CalcNormals();
  if (mesh.Vertices().size() < 2000) {
    mesh.Points();
    mesh.TriangleIndices();
  }
  return 0;
}
