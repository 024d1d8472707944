/*
 * Converts text between UTF-8 and UTF-16 by way of single code points. Each direction decodes one
 * code point, puts U+FFFD in place of anything malformed, and hands the result to the appender of
 * the other encoding. The appenders check nothing themselves, so validation has to happen before
 * they are called.
 */
#include "rtl/wide_string.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The lead byte carries the length and the top bits, each later byte six more bits. U+20AC takes
// the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string &out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

} // namespace

WideString Utf8ToWide(std::string_view text) {
  WideString out;
  // Enough for any input: no UTF-8 sequence yields more UTF-16 units than it has bytes.
  out.reserve(text.size());
  const auto *p = reinterpret_cast<const unsigned char *>(text.data());
  const auto *end = p + text.size();
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80) { // fast path for ASCII runs
      out.push_back(lead);
      ++p;
      continue;
    }
    int extra;
    // min is the smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and
    // is rejected as overlong.
    char32_t cp, min;
    if ((lead & 0xE0) == 0xC0) {
      extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++p;
      continue;
    }
    int taken = 0;
    // Stops in front of a byte that is no continuation, so that byte is decoded afresh: E2 82 41
    // gives one U+FFFD and then the letter A.
    while (taken < extra && p + 1 + taken < end && (p[1 + taken] & 0xC0) == 0x80) {
      cp = (cp << 6) | (p[1 + taken] & 0x3F);
      ++taken;
    }
    if (taken < extra) { // truncated sequence: replace what was consumed
      out.push_back(kReplacement);
      p += 1 + taken;
      continue;
    }
    p += 1 + extra;
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      cp = kReplacement; // overlong forms and encoded surrogates are not text
    AppendCodePoint(out, cp);
  }
  return out;
}

std::string WideToUtf8(WideStringView text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // For D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra increment skips the
      // low half, which would otherwise be read as a lone surrogate.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

void AppendCodePoint(WideString &out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<WideChar>(cp));
  } else {
    // The remaining 20 bits split into two halves of ten: 0x1F600 leaves 0xF600, giving D83D and
    // DE00.
    cp -= 0x10000;
    out.push_back(static_cast<WideChar>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<WideChar>(0xDC00 + (cp & 0x3FF)));
  }
}
