// TdvMeshData: the text views of its vertices and indices.

#include "scene3d/dv_mesh_data.h"

#include "rtl/numbers.h"
#include "scene3d/dv_text.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace {

// One pass from UTF-16 to bytes: a unit beyond ASCII becomes a byte no number or separator has,
// so the token holding it does not read.
std::string NarrowText(WideStringView text) {
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i)
    out[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '\x7F';
  return out;
}

WideString Widen(std::string_view text) { return WideString(text.begin(), text.end()); }

WideString VertexText(const TdvMeshVertices &vertices,
                      std::initializer_list<float TdvMeshVertex::*> fields) {
  std::string out;
  for (const TdvMeshVertex &v : vertices) {
    bool first = true;
    for (auto field : fields) {
      if (!first)
        out += ' ';
      first = false;
      out += dvFloatToStr(v.*field);
    }
    out += "  ";
  }
  return Widen(out);
}

void ReadVertexText(WideStringView wide, std::initializer_list<float TdvMeshVertex::*> fields,
                    TdvMeshVertices &vertices) {
  const std::string narrow = NarrowText(wide);
  const std::string_view text = narrow;
  size_t position = 1, count = 0;
  while (position <= text.size()) {
    ++count;
    if (vertices.size() < count)
      vertices.push_back(TdvMeshVertex{});
    TdvMeshVertex &vertex = vertices[count - 1];
    for (auto field : fields) {
      float value;
      if (!dvStrToFloat(dvReadToken(position, text, " ,", ""), value))
        break;
      vertex.*field = value;
    }
  }
  if (vertices.size() > count)
    vertices.resize(count);
}

} // namespace

WideString TdvMeshData::Points() const {
  return VertexText(m_vertices, {&TdvMeshVertex::X, &TdvMeshVertex::Y, &TdvMeshVertex::Z});
}

WideString TdvMeshData::Normals() const {
  return VertexText(m_vertices, {&TdvMeshVertex::NX, &TdvMeshVertex::NY, &TdvMeshVertex::NZ});
}

WideString TdvMeshData::TexCoordinates() const {
  return VertexText(m_vertices, {&TdvMeshVertex::TU, &TdvMeshVertex::TV});
}

WideString TdvMeshData::TriangleIndices() const {
  std::string out;
  for (size_t i = 0; i < m_indices.size(); ++i) {
    out += IntToStr(m_indices[i]);
    out += i % 3 == 2 ? "  " : " ";
  }
  return Widen(out);
}

void TdvMeshData::SetPoints(WideStringView text) {
  ReadVertexText(text, {&TdvMeshVertex::X, &TdvMeshVertex::Y, &TdvMeshVertex::Z}, m_vertices);
  TextChanged();
}

void TdvMeshData::SetNormals(WideStringView text) {
  ReadVertexText(text, {&TdvMeshVertex::NX, &TdvMeshVertex::NY, &TdvMeshVertex::NZ}, m_vertices);
  TextChanged();
}

void TdvMeshData::SetTexCoordinates(WideStringView text) {
  ReadVertexText(text, {&TdvMeshVertex::TU, &TdvMeshVertex::TV}, m_vertices);
  TextChanged();
}

void TdvMeshData::SetTriangleIndices(WideStringView wide) {
  const std::string narrow = NarrowText(wide);
  const std::string_view text = narrow;
  size_t position = 1, count = 0;
  while (position <= text.size()) {
    int32_t value;
    if (!TryStrToInt(dvReadToken(position, text, " ", ""), value) || value < 0 || value > 65535)
      value = 0;
    if (m_indices.size() <= count)
      m_indices.push_back(0);
    m_indices[count++] = static_cast<uint16_t>(value);
  }
  if (m_indices.size() > count)
    m_indices.resize(count);
  TextChanged();
}
