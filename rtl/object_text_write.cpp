// Binary component stream -> text form.

#include "rtl/extended_float.h"
#include "rtl/object_text.h"
#include "rtl/object_text_syntax.h"
#include "rtl/stream_format_reader.h"
#include "rtl/text.h"

#include <bit>
#include <charconv>
#include <cmath>

namespace {

using object_text::IsDottedIdentifier;
using object_text::IsIdentifier;
using object_text::kLineLength;

// value = 0.digits x 10^exp10 as "123.45", "0.001", "1.0" or "1.5E-7": always with a "." or
// an "E" so that it reads back as a float.
void AppendDecimal(std::string &out, bool negative, std::string_view digits, int exp10) {
  // The sign comes first, even for zero, so a negative zero is written as "-0.0" and keeps its
  // sign.
  if (negative)
    out += '-';
  if (digits.empty()) {
    out += "0.0";
    return;
  }
  // Moves the point behind the first digit. Digits "12345" with exp10 3 give e = 2 and "123.45";
  // "1" with exp10 -2 gives e = -3, two padding zeros and "0.001"; "15" with exp10 -6 gives e =
  // -7, below the plain range, and "1.5E-7".
  const int e = exp10 - 1; // scientific exponent
  const int n = static_cast<int>(digits.size());
  if (e >= 0 && e < 21) {
    if (n <= e + 1) {
      out.append(digits);
      out.append(static_cast<size_t>(e + 1 - n), '0');
      out += ".0";
    } else {
      out.append(digits.substr(0, static_cast<size_t>(e + 1)));
      out += '.';
      out.append(digits.substr(static_cast<size_t>(e + 1)));
    }
  } else if (e < 0 && e >= -5) {
    out += "0.";
    out.append(static_cast<size_t>(-e - 1), '0');
    out.append(digits);
  } else {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits.substr(1));
    }
    out += 'E';
    out += std::to_string(e);
  }
}

// Shortest round-trip digits of a float or double, through the standard library.
template <typename T> void AppendShortest(std::string &out, T value, char suffix) {
  // These have no digits to split up, so they must leave before to_chars. The sign is always
  // written here, and the suffix still records the type.
  if (std::isnan(value) || std::isinf(value)) {
    out += std::signbit(value) ? '-' : '+';
    out += std::isnan(value) ? "NAN" : "INF";
    out += suffix;
    return;
  }
  char buffer[64];
  // Scientific form gives one digit, an optional fraction and an exponent, which is easy to take
  // apart: 0.5 arrives as "5e-01", becoming digits "5" and exponent -1. The sign is left out here
  // and passed on separately through signbit.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  const size_t e_at = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e_at))
    if (c != '.')
      digits += c;
  int exponent = 0;
  const std::string_view exp_text = text.substr(e_at + 1);
  // from_chars does not accept a leading "+", so it is stepped over; a "-" is parsed as part of
  // the number.
  std::from_chars(exp_text.data() + (exp_text[0] == '+' ? 1 : 0), exp_text.data() + exp_text.size(),
                  exponent);
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();
  // AppendDecimal expects zero as an empty digit string.
  if (digits == "0")
    digits.clear();
  // The exponent here counts from behind the first digit, while AppendDecimal takes 0.digits,
  // hence the 1 added.
  AppendDecimal(out, std::signbit(value), digits, exponent + 1);
  out += suffix;
}

void AppendExtended(std::string &out, const TExtended80 &value) {
  const bool negative = (value.SignExponent & 0x8000) != 0;
  if (IsExtendedNaN(value) || IsExtendedInfinite(value)) {
    out += negative ? '-' : '+';
    out += IsExtendedNaN(value) ? "NAN" : "INF";
    return;
  }
  const TDecimalDigits decimal = ExtendedToDecimal(value);
  AppendDecimal(out, negative, decimal.Digits, decimal.Exponent10);
}

// The value is an integer in units of 1/10000: -12500 becomes "-1.25c" and 5 becomes "0.0005c".
void AppendCurrency(std::string &out, int64_t scaled) {
  uint64_t magnitude = static_cast<uint64_t>(scaled);
  if (scaled < 0) {
    out += '-';
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude does not
    // fit the signed type.
    magnitude = 0 - magnitude;
  }
  out += std::to_string(magnitude / 10000);
  // Adding 10000 and dropping the leading 1 keeps the zeros in front: 5 gives "10005", then
  // "0005". Trimming leaves at least one digit behind the point.
  std::string fraction = std::to_string(magnitude % 10000 + 10000).substr(1);
  while (fraction.size() > 1 && fraction.back() == '0')
    fraction.pop_back();
  out += '.';
  out += fraction;
  out += 'c';
}

// Identifiers that read back as values of their own kind are written in that kind's
// spelling, so that text written once is written the same way again.
std::string_view KeywordSpelling(std::string_view name) {
  for (std::string_view keyword : {"True", "False", "nil", "Null"})
    if (SameText(name, keyword))
      return keyword;
  return name;
}

// Walks the stream recursively, writing text as it reads, so the order of reader calls must follow
// the layout of the stream. Each nested method leaves the reader behind the structure it wrote. A
// false return stops the whole walk and may leave half-written text in m_out, which the caller has
// to discard. Both references must outlive the writer.
class TextWriter {
public:
  TextWriter(TStreamFormatReader &reader, std::string &out) : m_reader(reader), m_out(out) {}

  bool Root() { return m_reader.ReadSignature() && Component(0); }

private:
  bool Fail(const std::string &message) {
    m_reader.Fail(message);
    return false;
  }
  void Indent(int indent) { m_out.append(static_cast<size_t>(indent), ' '); }
  void NewLine(int indent) {
    m_out += '\n';
    Indent(indent);
  }

  bool Component(int indent) {
    // Taken before the header is read, so that the message points at the start of the component.
    const size_t at = m_reader.Position();
    TComponentHeader header;
    if (!m_reader.ReadComponentHeader(header))
      return false;
    // Names go into the text without quotes or escapes, so anything but an identifier would change
    // its structure. Only the object name may be empty; its ": " is then left out too.
    if (!IsIdentifier(header.ClassName) || (!header.Name.empty() && !IsIdentifier(header.Name)))
      return Fail("A class or object name is not an identifier (component at offset " +
                  std::to_string(at) + ")");
    // "inherited inline" followed by a name would read as an inherited inline component.
    if ((header.Flags & ffInherited) && !(header.Flags & (ffInline | ffChildPos)) &&
        header.Name.empty() && SameText(header.ClassName, "inline"))
      return Fail("An unnamed inherited component of class inline has no text form");
    Indent(indent);
    if (header.Flags & ffInline)
      m_out += header.Flags & ffInherited ? "inherited inline " : "inline ";
    else
      m_out += header.Flags & ffInherited ? "inherited " : "object ";
    if (!header.Name.empty()) {
      m_out += header.Name;
      m_out += ": ";
    }
    m_out += header.ClassName;
    if (header.Flags & ffChildPos) {
      m_out += " [";
      m_out += std::to_string(header.ChildPos);
      m_out += ']';
    }
    m_out += '\n';
    // Two lists follow the header: properties, then child components. Properties reads the end of
    // its own list, so the EndOfList test below already concerns the children.
    if (!Properties(indent + 2))
      return false;
    while (!m_reader.EndOfList())
      if (!Component(indent + 2))
        return false;
    if (!m_reader.ReadListEnd())
      return false;
    Indent(indent);
    m_out += "end\n";
    return true;
  }

  bool Properties(int indent) {
    std::string_view name;
    while (!m_reader.EndOfList()) {
      if (!m_reader.ReadPropNameView(name))
        return false;
      if (!IsDottedIdentifier(name))
        return Fail("A property name is not an identifier");
      Indent(indent);
      m_out += name;
      // No blank after "=": a long string starts on the next line, so Value or Literal decides on
      // the separator.
      m_out += " =";
      if (!Value(indent, true))
        return false;
      m_out += '\n';
    }
    return m_reader.ReadListEnd();
  }

  // Writes one value. After "=", short values follow on the same line after a blank; inside
  // lists the caller has begun the line.
  bool Value(int indent, bool after_equals) {
    TRawValue v;
    if (!m_reader.ReadRawValue(v))
      return false;
    // Strings are excepted because Literal chooses between a blank and a new line once it knows
    // the length.
    const bool string_kind = v.Kind == TValueType::vaString || v.Kind == TValueType::vaLString ||
                             v.Kind == TValueType::vaUTF8String || v.Kind == TValueType::vaWString;
    if (after_equals && !string_kind)
      m_out += ' ';
    switch (v.Kind) {
    case TValueType::vaNull:
      m_out += "Null";
      return true;
    case TValueType::vaFalse:
      m_out += "False";
      return true;
    case TValueType::vaTrue:
      m_out += "True";
      return true;
    case TValueType::vaNil:
      m_out += "nil";
      return true;
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
    case TValueType::vaInt64:
      m_out += std::to_string(v.Integer);
      return true;
    case TValueType::vaExtended:
      AppendExtended(m_out, v.Extended);
      return true;
    case TValueType::vaSingle:
      AppendShortest(m_out, v.Single, 's');
      return true;
    case TValueType::vaDate:
      AppendShortest(m_out, v.Double, 'd');
      return true;
    // Currency arrives in the Integer field, still scaled by 10000.
    case TValueType::vaCurrency:
      AppendCurrency(m_out, v.Integer);
      return true;
    case TValueType::vaIdent:
      if (!IsDottedIdentifier(v.Bytes))
        return Fail("An identifier value is not an identifier");
      m_out += KeywordSpelling(v.Bytes);
      return true;
    case TValueType::vaString:
    // Both kinds give the same unmarked literal; the text does not tell them apart.
    case TValueType::vaLString:
      String8(v.Bytes, '\0', indent, after_equals);
      return true;
    case TValueType::vaUTF8String:
      String8(v.Bytes, 'U', indent, after_equals);
      return true;
    case TValueType::vaWString:
      WideString16(v.Bytes, indent, after_equals);
      return true;
    case TValueType::vaBinary:
      Binary(v.Bytes, indent);
      return true;
    // For these three kinds the elements are still unread in the stream; the methods called read
    // them up to and including the list end.
    case TValueType::vaSet:
      return Set();
    case TValueType::vaList:
      return List(indent);
    case TValueType::vaCollection:
      return Collection(indent);
    }
    return Fail("");
  }

  bool Set() {
    m_out += '[';
    std::string_view member;
    bool first = true;
    while (!m_reader.EndOfList()) {
      if (!m_reader.ReadStrView(member))
        return false;
      if (!IsIdentifier(member))
        return Fail("A set member is not an identifier");
      if (!first)
        m_out += ", ";
      m_out += member;
      first = false;
    }
    m_out += ']';
    return m_reader.ReadListEnd();
  }

  // Each element gets its own line, and the closing bracket follows the last one directly. An
  // empty list is "()".
  bool List(int indent) {
    m_out += '(';
    while (!m_reader.EndOfList()) {
      NewLine(indent + 2);
      if (!Value(indent + 2, false))
        return false;
    }
    m_out += ')';
    return m_reader.ReadListEnd();
  }

  bool Collection(int indent) {
    m_out += '<';
    while (!m_reader.EndOfList()) {
      std::optional<int32_t> index;
      if (!m_reader.ReadCollectionItemBegin(index))
        return false;
      NewLine(indent + 2);
      m_out += "item";
      if (index) {
        m_out += " [";
        m_out += std::to_string(*index);
        m_out += ']';
      }
      m_out += '\n';
      // Every item is a property list with its own end marker, which Properties consumes; the next
      // EndOfList test is then about the collection itself.
      if (!Properties(indent + 4))
        return false;
      Indent(indent + 2);
      m_out += "end";
    }
    m_out += '>';
    return m_reader.ReadListEnd();
  }

  void Binary(std::string_view bytes, int indent) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    m_out += '{';
    for (size_t i = 0; i < bytes.size(); ++i) {
      // Each byte takes two hex digits, so a new line starts every 32 bytes. Empty data never gets
      // here and is written as "{}".
      if (i % (kLineLength / 2) == 0)
        NewLine(indent + 2);
      // char may be signed; without the cast a byte above 127 could give a negative index into
      // kHex.
      const auto b = static_cast<uint8_t>(bytes[i]);
      m_out += kHex[b >> 4];
      m_out += kHex[b & 15];
    }
    m_out += '}';
  }

  // A string literal from character codes: printable ASCII quoted, the rest as #n. Long
  // literals start on a line of their own and continue with " +".
  template <typename Codes>
  void Literal(const Codes &codes, size_t count, char marker, int indent, bool after_equals) {
    // Counts the marker, two quotes, one per printable character and four per #n. With no marker,
    // 62 letters give 64 and stay behind the "="; 63 give 65 and move to the next line.
    size_t width = marker ? 3 : 2; // rough length, to choose the layout
    for (size_t i = 0; i < count; ++i)
      width += codes(i) >= 0x20 && codes(i) < 0x7F ? 1 : 4;
    const bool long_text = width > kLineLength;
    if (after_equals) {
      if (long_text)
        NewLine(indent + 2);
      else
        m_out += ' ';
    }
    if (marker)
      m_out += marker;
    if (count == 0) {
      m_out += "''";
      return;
    }
    const int continuation_indent = after_equals ? indent + 2 : indent;
    size_t line_start = m_out.size();
    bool quoted = false;
    for (size_t i = 0; i < count; ++i) {
      // Tested between characters, so a doubled quote or a #n is never split. For 100 letters the
      // opening quote and 63 letters reach 64; the quote is closed, " +" is added, and the other
      // 37 go on the next line.
      if (m_out.size() - line_start >= kLineLength) {
        if (quoted)
          m_out += '\'';
        quoted = false;
        m_out += " +";
        NewLine(continuation_indent);
        line_start = m_out.size();
      }
      const uint32_t c = codes(i);
      // Quotes open and close as the text switches between printable and other codes: A, CR, LF, B
      // becomes 'A'#13#10'B'. A quote inside the text is doubled.
      if (c >= 0x20 && c < 0x7F) {
        if (!quoted)
          m_out += '\'';
        quoted = true;
        if (c == '\'')
          m_out += '\'';
        m_out += static_cast<char>(c);
      } else {
        if (quoted)
          m_out += '\'';
        quoted = false;
        m_out += '#';
        m_out += std::to_string(c);
      }
    }
    if (quoted)
      m_out += '\'';
  }

  void String8(std::string_view bytes, char marker, int indent, bool after_equals) {
    // Going through uint8_t keeps bytes above 127 from being sign-extended, so 0xE9 is written as
    // #233. UTF-8 text is written byte by byte, not by character.
    Literal([&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); },
            bytes.size(), marker, indent, after_equals);
  }

  void WideString16(std::string_view bytes, int indent, bool after_equals) {
    const size_t count = bytes.size() / 2;
    auto unit = [&](size_t i) {
      // Units are stored low byte first: 0x41 0x00 is 65. Surrogates are not combined; each half
      // gets its own #n.
      return static_cast<uint32_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                   (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    };
    // Without a unit above 255 the literal would read back as 8-bit: mark it.
    bool needs_marker = true;
    // Stops at the first unit above 255. An empty string has none and so keeps the marker, written
    // as W''.
    for (size_t i = 0; i < count && needs_marker; ++i)
      needs_marker = unit(i) <= 255;
    Literal(unit, count, needs_marker ? 'W' : '\0', indent, after_equals);
  }

  TStreamFormatReader &m_reader;
  std::string &m_out;
};

} // namespace

bool ObjectBinaryToText(std::span<const uint8_t> binary, std::string &text, TStreamError *error,
                        size_t *consumed) {
  TStreamFormatReader reader(binary);
  std::string out;
  bool ok = false;
  try {
    // Inside the try block because reserving can throw as well.
    out.reserve(binary.size() * 2);
    ok = TextWriter(reader, out).Root();
  } catch (...) {
    reader.Fail("Out of memory");
  }
  if (!ok) {
    if (error)
      *error = reader.Error();
    return false;
  }
  // The result is handed over only on success; after a failure text and consumed keep their old
  // values. Bytes behind the root component are not an error, and consumed tells the caller where
  // they begin.
  text.swap(out);
  if (consumed)
    *consumed = reader.Position();
  return true;
}
