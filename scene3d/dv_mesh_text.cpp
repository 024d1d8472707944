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

// Cuts tokens as dvReadToken does with no stops, with the separators looked up in a table.
class TokenCutter {
public:
  TokenCutter(std::string_view text, std::string_view separators) : m_text(text) {
    for (char c : separators)
      m_separator[static_cast<unsigned char>(c)] = true;
  }
  // dvReadToken's loop condition, "Position <= Length" with 1-based positions.
  bool More() const { return m_at < m_text.size(); }
  std::string_view Next() {
    const size_t first = m_at;
    while (m_at < m_text.size() && !m_separator[static_cast<unsigned char>(m_text[m_at])])
      ++m_at;
    const std::string_view token = m_text.substr(first, m_at - first);
    while (m_at < m_text.size() && m_separator[static_cast<unsigned char>(m_text[m_at])])
      ++m_at;
    return token;
  }

private:
  std::string_view m_text;
  size_t m_at = 0;
  bool m_separator[256] = {};
};

void ReadVertexText(WideStringView wide, std::initializer_list<float TdvMeshVertex::*> fields,
                    TdvMeshVertices &vertices) {
  const std::string narrow = NarrowText(wide);
  TokenCutter tokens(narrow, " ,");
  size_t count = 0;
  while (tokens.More()) {
    ++count;
    if (vertices.size() < count)
      vertices.push_back(TdvMeshVertex{});
    TdvMeshVertex &vertex = vertices[count - 1];
    for (auto field : fields) {
      float value;
      if (!dvStrToFloat(tokens.Next(), value))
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
  TokenCutter tokens(narrow, " ");
  size_t count = 0;
  while (tokens.More()) {
    int32_t value;
    if (!TryStrToInt(tokens.Next(), value) || value < 0 || value > 65535)
      value = 0;
    if (m_indices.size() <= count)
      m_indices.push_back(0);
    m_indices[count++] = static_cast<uint16_t>(value);
  }
  if (m_indices.size() > count)
    m_indices.resize(count);
  TextChanged();
}
