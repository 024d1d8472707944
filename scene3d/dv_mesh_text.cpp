// TdvMeshData: the text views of its vertices and indices.

#include "scene3d/dv_mesh_data.h"

#include "rtl/numbers.h"
#include "scene3d/dv_text.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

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

// Cuts tokens as dvReadToken does with no stops, straight from the UTF-16 text: each token is
// narrowed once into a buffer the cutter keeps (a unit beyond ASCII becomes a byte that no number
// holds), so reading allocates nothing per number.
template <char16_t... Separators> class TokenCutter {
public:
  explicit TokenCutter(WideStringView text) : m_text(text) {}
  // dvReadToken's loop condition, "Position <= Length" with 1-based positions.
  bool More() const { return m_at < m_text.size(); }
  // Valid until the next call.
  std::string_view Next() {
    const char16_t *text = m_text.data();
    const size_t size = m_text.size(), first = m_at;
    size_t at = first;
    while (at < size && !IsSeparator(text[at]))
      ++at;
    const size_t length = at - first;
    if (m_token.size() < length)
      m_token.resize(std::max(length, 2 * m_token.size()));
    char *out = m_token.data();
    for (size_t i = 0; i < length; ++i) {
      const char16_t c = text[first + i];
      out[i] = c < 0x80 ? static_cast<char>(c) : '\x7F';
    }
    while (at < size && IsSeparator(text[at]))
      ++at;
    m_at = at;
    return {out, length};
  }

private:
  static bool IsSeparator(char16_t c) { return ((c == Separators) || ...); }

  WideStringView m_text;
  size_t m_at = 0;
  std::string m_token = std::string(32, '\0');
};

// Reads the numbers of the vertex texts: the text is narrowed once (a unit beyond ASCII becomes
// a byte no number holds) and each token is parsed where it lies. A token that std::from_chars
// reads up to a separator is the common case; any other goes through dvStrToFloat, which gives
// the same answer for every token (blanks, signs, failures).
class NumberReader {
public:
  explicit NumberReader(WideStringView wide) : m_text(wide.size(), '\0') {
    char *out = m_text.data();
    for (size_t i = 0; i < wide.size(); ++i)
      out[i] = wide[i] < 0x80 ? static_cast<char>(wide[i]) : '\x7F';
  }
  // dvReadToken's loop condition, "Position <= Length" with 1-based positions.
  bool More() const { return m_at < m_text.size(); }
  // Reads the next token as a number and moves past it and the separators after it.
  bool Next(float &value) {
    const char *begin = m_text.data(), *end = begin + m_text.size();
    const char *token = begin + m_at, *stop = nullptr;
    bool ok = false;
    const char lead = token + 1 < end && *token == '-' ? token[1] : token < end ? *token : ' ';
    if ((lead >= '0' && lead <= '9') || lead == '.') {
      const auto [ptr, ec] = std::from_chars(token, end, value, std::chars_format::general);
      if (ec == std::errc() && ptr > token && (ptr == end || IsSeparator(*ptr))) {
        ok = true;
        stop = ptr;
      }
    }
    if (!stop) {
      stop = token;
      while (stop < end && !IsSeparator(*stop))
        ++stop;
      ok = dvStrToFloat(std::string_view(token, static_cast<size_t>(stop - token)), value);
    }
    while (stop < end && IsSeparator(*stop))
      ++stop;
    m_at = static_cast<size_t>(stop - begin);
    return ok;
  }

private:
  static bool IsSeparator(char c) { return c == ' ' || c == ','; }

  std::string m_text;
  size_t m_at = 0;
};

void ReadVertexText(WideStringView wide, std::initializer_list<float TdvMeshVertex::*> fields,
                    TdvMeshVertices &vertices) {
  NumberReader numbers(wide);
  size_t count = 0;
  while (numbers.More()) {
    ++count;
    if (vertices.size() < count)
      vertices.push_back(TdvMeshVertex{});
    TdvMeshVertex &vertex = vertices[count - 1];
    for (auto field : fields) {
      float value;
      if (!numbers.Next(value))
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
  TokenCutter<u' '> tokens(wide);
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
