/*
 * Converts text and file URIs between the encodings other programs use and the UTF-16 strings used
 * here. The cleaning routines drop NULs and bound the result by max_units, each converting its own
 * source encoding. The URI list reader splits and trims lines and hands them to PathFromFileUri,
 * which settles scheme and host, decodes the escapes and checks the resulting bytes before they
 * are widened. No state is kept between calls.
 */
#include "platform/foreign_text.h"

#include <unistd.h>

#include <algorithm>

namespace plat {
namespace {

constexpr WideChar kReplacement = 0xFFFD;

bool IsHigh(WideChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(WideChar c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Cuts at MaxUnits, one unit earlier when the cut would leave half of a pair.
void Cap(WideString &text, size_t max_units) {
  if (text.size() <= max_units)
    return;
  size_t keep = max_units;
  // With max_units 3 and the units 'a', 'b', high, low, text[2] is the high half, so two units
  // stay. Testing keep first avoids indexing before the start when max_units is 0.
  if (keep > 0 && IsHigh(text[keep - 1]))
    --keep;
  text.resize(keep);
}

// Strict UTF-8: no overlong forms, encoded surrogates or values beyond U+10FFFF.
bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
  while (i < bytes.size()) {
    const unsigned char lead = p[i];
    int extra;
    // min is the smallest code point that needs this length; a smaller result is an overlong form,
    // as C0 80, which decodes to 0 where 0x80 is the least allowed.
    char32_t cp, min;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // The remaining count includes the lead byte, so it must exceed extra; this keeps the reads of
    // p[i + k] inside the text.
    if (bytes.size() - i <= static_cast<size_t>(extra))
      return false;
    for (int k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80)
        return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += 1 + extra;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsLocalHost(std::string_view host) {
  if (host.empty() || EqualsIgnoringCase(host, "localhost"))
    return true;
  // The call is given one byte less than the zeroed array holds, so even a name that fills its
  // share stays terminated.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0)
    return false;
  return EqualsIgnoringCase(host, name);
}

// The path of one file URI line, or nothing.
bool PathFromFileUri(std::string_view uri, std::string &path) {
  if (uri.size() < 5 || !EqualsIgnoringCase(uri.substr(0, 5), "file:"))
    return false;
  std::string_view rest = uri.substr(5);
  if (rest.starts_with("//")) { // an authority: the host comes before the path
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos || !IsLocalHost(rest.substr(0, slash)))
      return false;
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with('/'))
    return false;
  path.clear();
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path.push_back(rest[i]);
      continue;
    }
    if (i + 2 >= rest.size())
      return false;
    const int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
    if (hi < 0 || lo < 0)
      return false;
    path.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  // These tests run on the decoded bytes because %00 or %FF only show themselves then. After a
  // false return path may hold a partial result, so callers must not use it.
  return path.size() <= kMaxPathBytes && path.find('\0') == std::string::npos && IsValidUtf8(path);
}

} // namespace

WideString clean_foreign_utf8(std::string_view bytes, size_t max_units) {
  // Each byte gives at most one unit, so a cap on the bytes bounds the work.
  const std::string_view head = bytes.substr(0, std::min(bytes.size(), max_units * 3 + 3));
  // A unit comes from at most three bytes, since a four-byte sequence makes two units. For text
  // without NULs the three spare bytes thus keep a sequence severed by the cut beyond the cap.
  WideString text = Utf8ToWide(head);
  // Done before Cap, so that NULs do not use up units of the limit.
  std::erase(text, u'\0');
  Cap(text, max_units);
  return text;
}

WideString clean_foreign_latin1(std::string_view bytes, size_t max_units) {
  WideString text;
  text.reserve(std::min(bytes.size(), max_units));
  for (char c : bytes) {
    if (text.size() >= max_units)
      break;
    // Latin-1 codes equal the first 256 code points. Without the unsigned cast a signed char 0xE9
    // would widen to 0xFFE9.
    if (c != '\0')
      text.push_back(static_cast<unsigned char>(c));
  }
  return text;
}

WideString clean_foreign_wide(WideStringView in, size_t max_units) {
  WideString text;
  text.reserve(std::min(in.size(), max_units));
  for (size_t i = 0; i < in.size() && text.size() < max_units; ++i) {
    const WideChar c = in[i];
    if (c == 0)
      continue;
    if (IsHigh(c) && i + 1 < in.size() && IsLow(in[i + 1])) {
      // A pair goes in whole or not at all: with one unit of room left the text ends here, one
      // short of the cap.
      if (text.size() + 2 > max_units)
        break;
      text.push_back(c);
      text.push_back(in[++i]);
    } else {
      // Partners are looked up in the input, so a high and a low half separated by a NUL both
      // become U+FFFD.
      text.push_back(IsHigh(c) || IsLow(c) ? kReplacement : c);
    }
  }
  return text;
}

std::string wide_to_latin1(WideStringView text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const WideChar c = text[i];
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1]))
      ++i; // one character beyond Latin-1
    out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
  }
  return out;
}

std::vector<WideString> files_from_uri_list(std::string_view list, size_t max_files) {
  std::vector<WideString> files;
  std::string path;
  while (!list.empty() && files.size() < max_files) {
    const size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    // Without a newline end is npos, and end + 1 would wrap to 0, leaving the list unshortened and
    // the loop endless.
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
      line.remove_prefix(1);
    if (line.empty() || line.front() == '#')
      continue;
    // Only accepted lines count towards max_files. The path buffer is reused, as PathFromFileUri
    // clears it before filling it.
    if (PathFromFileUri(line, path))
      files.push_back(Utf8ToWide(path));
  }
  return files;
}

// The path must start with '/', which makes the host empty; otherwise its first component would be
// read as the host.
std::string file_uri_from_path(WideStringView path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : WideToUtf8(path)) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // '%' is not in this set, so a literal one becomes %25 and decodes back to itself; '#' and '?'
    // are escaped too.
    const bool plain = alnum || c == '/' || c == '-' || c == '_' || c == '.' || c == '~' ||
                       c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' ||
                       c == '*' || c == '+' || c == ',' || c == ';' || c == '=' || c == ':' ||
                       c == '@';
    if (plain) {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri;
}

} // namespace plat
