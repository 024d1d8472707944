/*
 * Turns file bytes into wide text and wide text back into bytes. Decoding picks the format from
 * the leading mark, removes it and converts what remains; encoding has one form, UTF-16
 * little-endian.
 */
#include "util/text_file.h"

namespace {

WideString DecodeUtf16(std::string_view bytes, bool big_endian) {
  WideString out;
  out.resize(bytes.size() / 2);
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
  for (size_t i = 0; i < out.size(); ++i) {
    // Big-endian bytes 00 41 give lo = 0x41 and hi = 0, so the unit is 0x0041 on any host.
    const unsigned lo = p[2 * i + (big_endian ? 1 : 0)], hi = p[2 * i + (big_endian ? 0 : 1)];
    out[i] = static_cast<WideChar>(lo | hi << 8);
  }
  return out;
}

// Removes Mark and every copy of it that follows: a file saved again by a program that did not
// see its mark begins with two.
bool SkipMarks(std::string_view &bytes, std::string_view mark) {
  if (!bytes.starts_with(mark))
    return false;
  while (bytes.starts_with(mark))
    bytes.remove_prefix(mark.size());
  return true;
}

} // namespace

WideString DecodeTextFile(std::string_view bytes, bool *lossy) {
  bool lost = false;
  WideString text;
  if (SkipMarks(bytes, "\xFF\xFE")) {
    lost = bytes.size() % 2 != 0;
    text = DecodeUtf16(bytes, false);
  } else if (SkipMarks(bytes, "\xFE\xFF")) {
    lost = bytes.size() % 2 != 0;
    text = DecodeUtf16(bytes, true);
  } else {
    SkipMarks(bytes, "\xEF\xBB\xBF");
    text = Utf8ToWide(bytes);
    // Bytes no longer holds the mark here, so the comparison covers the text alone; the extra
    // encoding is spent only when the caller asks.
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
