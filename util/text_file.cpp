#include "util/text_file.h"

namespace {

WideString DecodeUtf16(std::string_view bytes, bool big_endian) {
  WideString out;
  out.resize(bytes.size() / 2);
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned lo = p[2 * i + (big_endian ? 1 : 0)], hi = p[2 * i + (big_endian ? 0 : 1)];
    out[i] = static_cast<WideChar>(lo | hi << 8);
  }
  return out;
}

} // namespace

WideString DecodeTextFile(std::string_view bytes, bool *lossy) {
  bool lost = false;
  WideString text;
  if (bytes.starts_with("\xFF\xFE")) {
    bytes.remove_prefix(2);
    lost = bytes.size() % 2 != 0;
    text = DecodeUtf16(bytes, false);
  } else if (bytes.starts_with("\xFE\xFF")) {
    bytes.remove_prefix(2);
    lost = bytes.size() % 2 != 0;
    text = DecodeUtf16(bytes, true);
  } else {
    if (bytes.starts_with("\xEF\xBB\xBF"))
      bytes.remove_prefix(3);
    text = Utf8ToWide(bytes);
    if (lossy)
      lost = WideToUtf8(text) != bytes;
  }
  if (lossy)
    *lossy = lost;
  return text;
}

std::string EncodeUtf16LeWithBom(WideStringView text) {
  std::string out;
  out.reserve(2 + text.size() * 2);
  out.append("\xFF\xFE", 2);
  for (const WideChar c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}
