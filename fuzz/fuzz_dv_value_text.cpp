// The texts of the 3D value types from outside (streams, scripts): points, rotations, bounds and
// the mesh's text views must never crash, and every number they take in is a finite single.

#include "rtl/wide_string.h"
#include "scene3d/dv_bounds.h"
#include "scene3d/dv_mesh_data.h"
#include "scene3d/dv_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The vertex text algorithm as written, token by token, for the mesh's own reader to match.
TdvMeshVertices ReferencePoints(std::string_view text) {
  TdvMeshVertices vertices;
  size_t position = 1;
  while (position <= text.size()) {
    TdvMeshVertex &vertex = vertices.emplace_back(TdvMeshVertex{});
    for (float *field : {&vertex.X, &vertex.Y, &vertex.Z}) {
      float value;
      if (!dvStrToFloat(dvReadToken(position, text, " ,", ""), value))
        break;
      *field = value;
    }
  }
  return vertices;
}

void CheckFinite(float value) {
  if (!std::isfinite(value))
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);

  float number;
  if (dvStrToFloat(text, number)) {
    CheckFinite(number);
    float again;
    if (!dvStrToFloat(dvFloatToStr(number), again))
      std::abort(); // whatever it reads, it writes in a form it reads
  }

  const TdvPoint point = dvStringToPoint(text);
  for (float v : {point.X, point.Y, point.Z})
    CheckFinite(v);

  TdvQuaternion rotation;
  dvStringToQuaternion(text, rotation);
  for (float v : {rotation.ImagPart.X, rotation.ImagPart.Y, rotation.ImagPart.Z, rotation.RealPart})
    CheckFinite(v);

  TLocal<TdvBounds> bounds;
  bounds.SetNewRectText(text);
  bounds.SetRectText(text);
  bounds.NewRectText();

  // Bytes in pairs as UTF-16 units, so units beyond ASCII reach the mesh readers too.
  WideString wide(size / 2, u'\0');
  std::memcpy(wide.data(), data, wide.size() * 2);
  TLocal<TdvMeshData> mesh;
  // ASCII input, so that the reference reads the very same units.
  std::string ascii(text);
  for (char &c : ascii)
    c = static_cast<unsigned char>(c) < 0x80 ? c : '\x7F';
  mesh.SetPoints(Utf8ToWide(ascii));
  if (mesh.Vertices() != ReferencePoints(ascii))
    std::abort();
  mesh.SetNormals(wide);
  mesh.SetTexCoordinates(Utf8ToWide(text));
  if (mesh.Vertices().size() > size + 1)
    std::abort(); // at most one vertex per character
  for (const TdvMeshVertex &v : mesh.Vertices())
    for (float f : {v.X, v.Y, v.Z, v.NX, v.NY, v.NZ, v.TU, v.TV})
      CheckFinite(f);
  mesh.SetTriangleIndices(wide);
  mesh.CalcNormals();
  mesh.Points();
  mesh.TriangleIndices();
  return 0;
}
