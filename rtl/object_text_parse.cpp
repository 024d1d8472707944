// Text form -> binary component stream: a tokenizer and a recursive-descent parser that
// writes through TStreamFormatWriter as it goes. Any malformed input stops it with a message
// and the position (offset, line, column) of the offending token.

#include "rtl/extended_float.h"
#include "rtl/object_text.h"
#include "rtl/object_text_syntax.h"
#include "rtl/stream_format_writer.h"
#include "rtl/text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using object_text::IsIdentChar;
using object_text::IsIdentStart;

// Keywords have no kind of their own: object, end and item arrive as Ident and the parser tells
// them apart by their place, so they can still serve as property names.
enum class Tok {
  End,
  Ident,  // letters, digits, "_" and single dots between parts
  Number, // digits with optional fraction, exponent and type suffix; "$" hexadecimal
  String, // adjacent quoted runs and #n codes, with an optional W or U marker
  Symbol, // one of = : [ ] ( ) < > { } , + -
};

// The text is a view into the source, with quotes, marker and suffix included, so a token must not
// outlive the text given to the Lexer. At the end of input it is empty.
struct Token {
  Tok kind = Tok::End;
  size_t offset = 0;
  std::string_view text;
  char marker = 0; // strings: 'W', 'U' or 0
};

// Thrown inside the parser only; caught at its entry point.
struct ParseError {
  size_t offset;
  std::string message;
};

// Splits the text on demand with up to two tokens of look-ahead. m_pos runs ahead of the parser as
// tokens are peeked, so the end of what was really taken is tracked apart, in m_last_end.
class Lexer {
public:
  explicit Lexer(std::string_view text) : m_text(text) {}

  [[noreturn]] void Error(size_t offset, std::string message) const {
    throw ParseError{offset, std::move(message)};
  }

  const Token &Peek() {
    if (!m_has_peek) {
      m_peek = Scan();
      m_has_peek = true;
    }
    return m_peek;
  }
  Token Next() {
    Token t = Peek();
    m_has_peek = false;
    return t;
  }
  // The token after the peeked one (used to tell "end = 1" from "end").
  const Token &PeekSecond() {
    Peek();
    if (!m_has_second) {
      // Peek has left m_pos just after the first token. It is put back after the trial scan, and
      // m_second_end remembers where to resume once the second token is handed out.
      const size_t saved = m_pos;
      m_second = Scan();
      m_second_end = m_pos;
      m_pos = saved;
      m_has_second = true;
    }
    return m_second;
  }
  // Offset just past the last token taken.
  size_t ConsumedEnd() const { return m_last_end; }
  // Next does not do this itself: a token taken without this call leaves HexBlock and ConsumedEnd
  // with a stale position, which is why the parser goes through Take.
  void MarkConsumed(const Token &t) { m_last_end = t.offset + t.text.size(); }

  // After "{" (the last token taken): hexadecimal digits and blanks up to "}".
  void HexBlock(TBytes &out) {
    // Look-ahead is thrown away and reading restarts right after the brace, because the digits are
    // not tokens: Scan would refuse 0A as a number followed by a letter.
    m_has_peek = m_has_second = false;
    m_pos = m_last_end;
    int high = -1;
    for (;;) {
      if (m_pos >= m_text.size())
        Error(m_pos, "Binary data is not closed with }");
      const char c = m_text[m_pos];
      if (c == '}') {
        ++m_pos;
        break;
      }
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++m_pos;
        continue;
      }
      const int digit = HexDigit(c);
      if (digit < 0)
        Error(m_pos, "Invalid binary data");
      // Digits pair up across blanks: for 4 7 the first sets high to 4, the second appends 4 * 16
      // + 7 = 71 and resets high to -1, meaning that no half byte is pending.
      if (high < 0) {
        high = digit;
      } else {
        out.push_back(static_cast<uint8_t>(high * 16 + digit));
        high = -1;
      }
      ++m_pos;
    }
    if (high >= 0)
      Error(m_pos - 1, "Binary data has an odd number of digits");
    m_last_end = m_pos;
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9')
      return c - '0';
    if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
    return -1;
  }

private:
  // Reads one token from m_pos and leaves m_pos just after it. String markers must be tested
  // before names, as W and U are letters too: W'a' is a string, Width a name.
  Token Scan() {
    if (m_has_second) { // the second look-ahead becomes the next token
      m_has_second = false;
      m_pos = m_second_end;
      return m_second;
    }
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                     m_text[m_pos] == '\r' || m_text[m_pos] == '\n'))
      ++m_pos;
    Token t;
    t.offset = m_pos;
    if (m_pos >= m_text.size()) {
      t.kind = Tok::End;
      return t;
    }
    const char c = m_text[m_pos];
    const size_t start = m_pos;
    if ((c == 'W' || c == 'U') && m_pos + 1 < m_text.size() &&
        (m_text[m_pos + 1] == '\'' || m_text[m_pos + 1] == '#')) {
      ++m_pos;
      ScanString();
      t.kind = Tok::String;
      t.marker = c;
    } else if (IsIdentStart(c)) {
      // Dots join only when a name part follows, so Fill.Color is one token; a dot left over, as
      // in Fill..Color, is an error.
      for (;;) {
        while (m_pos < m_text.size() && IsIdentChar(m_text[m_pos]))
          ++m_pos;
        if (m_pos + 1 < m_text.size() && m_text[m_pos] == '.' && IsIdentStart(m_text[m_pos + 1])) {
          ++m_pos;
          continue;
        }
        break;
      }
      if (m_pos < m_text.size() && m_text[m_pos] == '.')
        Error(m_pos, "Invalid name");
      t.kind = Tok::Ident;
    } else if (c >= '0' && c <= '9') {
      ScanNumber();
      t.kind = Tok::Number;
    } else if (c == '$') {
      ++m_pos;
      while (m_pos < m_text.size() && HexDigit(m_text[m_pos]) >= 0)
        ++m_pos;
      if (m_pos == start + 1)
        Error(start, "Invalid hexadecimal number");
      t.kind = Tok::Number;
    } else if (c == '\'' || c == '#') {
      ScanString();
      t.kind = Tok::String;
    } else if (std::string_view("=:[](){}<>,+-").find(c) != std::string_view::npos) {
      ++m_pos;
      t.kind = Tok::Symbol;
    } else {
      Error(m_pos, "Invalid character");
    }
    // Names and numbers may not run into a following letter or quote: 12abc is an error rather
    // than two tokens, and so is a quote after an unknown marker, as in X'a'.
    if (t.kind == Tok::Ident || t.kind == Tok::Number) {
      if (m_pos < m_text.size() && (IsIdentChar(m_text[m_pos]) || m_text[m_pos] == '\''))
        Error(m_pos, "Invalid character after a name or number");
    }
    t.text = m_text.substr(start, m_pos - start);
    return t;
  }

  void ScanDigits() {
    while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
      ++m_pos;
  }

  // Finds where the number ends; its value is worked out later in the parser. A dot is taken only
  // with a digit behind it, while an e or E must lead to an exponent, so 1e is an error.
  void ScanNumber() {
    ScanDigits();
    if (m_pos + 1 < m_text.size() && m_text[m_pos] == '.' && m_text[m_pos + 1] >= '0' &&
        m_text[m_pos + 1] <= '9') {
      ++m_pos;
      ScanDigits();
    }
    if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
      size_t p = m_pos + 1;
      if (p < m_text.size() && (m_text[p] == '+' || m_text[p] == '-'))
        ++p;
      if (p >= m_text.size() || m_text[p] < '0' || m_text[p] > '9')
        Error(m_pos, "Invalid number");
      m_pos = p;
      ScanDigits();
    }
    if (m_pos < m_text.size()) {
      const char s = m_text[m_pos];
      if (s == 's' || s == 'S' || s == 'c' || s == 'C' || s == 'd' || s == 'D')
        ++m_pos;
    }
  }

  // Takes quoted runs and character codes that touch each other as one token: 'a'#13'b' has three
  // pieces. They are decoded in Parser::Pieces, which relies on the runs being closed.
  void ScanString() {
    bool any = false;
    for (;;) {
      if (m_pos < m_text.size() && m_text[m_pos] == '\'') {
        ++m_pos;
        for (;;) {
          if (m_pos >= m_text.size() || m_text[m_pos] == '\r' || m_text[m_pos] == '\n')
            Error(m_pos, "Unterminated string");
          if (m_text[m_pos] == '\'') {
            // A doubled quote stands for one quote and stays inside the run; both are stepped
            // over, or the second would be taken as the end.
            if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\'') {
              m_pos += 2;
              continue;
            }
            ++m_pos;
            break;
          }
          ++m_pos;
        }
        any = true;
      } else if (m_pos < m_text.size() && m_text[m_pos] == '#') {
        const size_t at = m_pos++;
        const size_t digits = m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == '$') {
          ++m_pos;
          while (m_pos < m_text.size() && HexDigit(m_text[m_pos]) >= 0)
            ++m_pos;
        } else {
          ScanDigits();
        }
        if (m_pos == digits || (m_text[digits] == '$' && m_pos == digits + 1))
          Error(at, "Invalid character code");
        any = true;
      } else {
        break;
      }
    }
    if (!any)
      Error(m_pos, "Invalid string");
  }

  std::string_view m_text;
  size_t m_pos = 0;
  Token m_peek, m_second;
  bool m_has_peek = false, m_has_second = false;
  size_t m_second_end = 0;
  size_t m_last_end = 0;
};

// A string expression decoded into its pieces before its kind is known.
struct StringPiece {
  bool quoted;
  std::string_view text; // quoted: the raw run between the quotes ('' still doubled)
  uint32_t code;         // #n
};

bool IsKeyword(const Token &t, std::string_view word) {
  return t.kind == Tok::Ident && SameText(t.text, word);
}
bool IsSymbol(const Token &t, char c) { return t.kind == Tok::Symbol && t.text[0] == c; }

// Recursive descent that writes while it reads, so output order is reading order and nothing can
// be taken back; after an error the writer's bytes must be dropped. The second look-ahead tells a
// property from a child object or a closing end.
class Parser {
public:
  Parser(std::string_view text, TStreamFormatWriter &writer) : m_lex(text), m_w(writer) {}

  void Root() {
    m_w.WriteSignature();
    Component(0);
  }
  size_t ConsumedEnd() const { return m_lex.ConsumedEnd(); }

private:
  [[noreturn]] void Error(const Token &t, std::string message) {
    m_lex.Error(t.offset, std::move(message));
  }
  Token Take() {
    Token t = m_lex.Next();
    m_lex.MarkConsumed(t);
    return t;
  }
  void ExpectSymbol(char c) {
    const Token t = Take();
    if (!IsSymbol(t, c))
      Error(t, std::string("Expected ") + c);
  }
  // Returns a view into the source text, so the result stays valid after the token passed in,
  // often a temporary, is gone. 255 is the largest length one byte can hold.
  std::string_view Name(const Token &t, bool dotted) {
    if (t.kind != Tok::Ident || (!dotted && t.text.find('.') != std::string_view::npos))
      Error(t, "Expected a name");
    if (t.text.size() > 255)
      Error(t, "Name too long");
    return t.text;
  }

  // Writes the header, the property list and then the child list, each list closed by its own end
  // mark even when it is empty. The root has depth 0; the limit keeps nested input from exhausting
  // the call stack.
  void Component(int depth) {
    if (depth >= kMaxComponentDepth)
      Error(m_lex.Peek(), "Objects nested too deeply");
    TComponentHeader header;
    const Token keyword = Take();
    if (IsKeyword(keyword, "inherited")) {
      header.Flags |= ffInherited;
      // "inherited inline Name..." (a name follows; "inherited inline: T" names a component)
      if (IsKeyword(m_lex.Peek(), "inline") && m_lex.PeekSecond().kind == Tok::Ident) {
        Take();
        header.Flags |= ffInline;
      }
    } else if (IsKeyword(keyword, "inline")) {
      header.Flags |= ffInline;
    } else if (!IsKeyword(keyword, "object")) {
      Error(keyword, "Expected object, inherited or inline");
    }
    // Whether this is the name or the class is known only from the next token: Layout1: TkpLayout
    // gives both, TkpLayout alone sets just the class.
    std::string_view first = Name(Take(), false);
    if (IsSymbol(m_lex.Peek(), ':')) {
      Take();
      header.Name = first;
      header.ClassName = Name(Take(), false);
    } else {
      header.ClassName = first;
    }
    if (IsSymbol(m_lex.Peek(), '[')) {
      Take();
      const Token n = m_lex.Peek();
      const int64_t pos = SignedInteger();
      if (pos < INT32_MIN || pos > INT32_MAX)
        Error(n, "Child position out of range");
      header.Flags |= ffChildPos;
      header.ChildPos = static_cast<int32_t>(pos);
      ExpectSymbol(']');
    }
    m_w.WriteComponentHeader(header);
    Properties();
    for (;;) {
      // This test comes before the one for end, so end = 1 after a child is reported as a
      // misplaced property and does not close the object. At the end of input the nested Component
      // call fails, which ends the loop.
      const Token &t = m_lex.Peek();
      if (t.kind == Tok::Ident && IsSymbol(m_lex.PeekSecond(), '='))
        Error(t, "Properties must come before child objects");
      if (IsKeyword(t, "end"))
        break;
      Component(depth + 1);
    }
    Take();
    m_w.WriteListEnd();
  }

  // name = value lines up to the first token that does not start one; then the end byte.
  void Properties() {
    for (;;) {
      // The reference stays valid across PeekSecond, which fills a separate token. Requiring the =
      // lets a property be called end or object, while a plain end or the first line of a child
      // stops the list.
      const Token &t = m_lex.Peek();
      if (t.kind != Tok::Ident || !IsSymbol(m_lex.PeekSecond(), '='))
        break;
      m_w.WritePropName(Name(Take(), true));
      Take(); // =
      Value(0);
    }
    m_w.WriteListEnd();
  }

  void Value(int depth) {
    const Token t = Take();
    switch (t.kind) {
    case Tok::Number:
      Number(t, false);
      return;
    case Tok::String:
      String(t);
      return;
    case Tok::Ident:
      if (t.text.size() > 255)
        Error(t, "Name too long");
      m_w.WriteIdent(t.text); // True, False, nil and Null become their own kinds
      return;
    case Tok::Symbol:
      break;
    case Tok::End:
      Error(t, "Expected a value");
    }
    switch (t.text[0]) {
    case '-':
    case '+': {
      // The sign is a token of its own, so blanks may follow it. It is passed on as a flag because
      // the magnitude of -9223372036854775808 does not fit a positive int64.
      const Token n = Take();
      if (n.kind == Tok::Number)
        return Number(n, t.text[0] == '-');
      if (n.kind == Tok::Ident)
        return Special(n, t.text[0] == '-');
      Error(n, "Expected a number");
    }
    case '[':
      return Set();
    case '(':
      if (depth >= kMaxValueDepth)
        Error(t, "Values nested too deeply");
      m_w.WriteListBegin();
      // Elements have no separator; a Value call takes one element and returns. At the end of
      // input Value throws, so an unclosed list cannot loop forever.
      while (!IsSymbol(m_lex.Peek(), ')'))
        Value(depth + 1);
      Take();
      m_w.WriteListEnd();
      return;
    case '<':
      if (depth >= kMaxValueDepth)
        Error(t, "Values nested too deeply");
      return Collection(depth + 1);
    case '{': {
      TBytes bytes;
      m_lex.HexBlock(bytes);
      m_w.WriteBinary(bytes);
      return;
    }
    default:
      Error(t, "Expected a value");
    }
  }

  void Set() {
    m_w.WriteSetBegin();
    // The empty set needs its own test because the loop below wants a name first; for the same
    // reason a trailing comma, as in [a,], is an error.
    if (IsSymbol(m_lex.Peek(), ']')) {
      Take();
    } else {
      for (;;) {
        m_w.WriteStr(Name(Take(), false));
        const Token sep = Take();
        if (IsSymbol(sep, ']'))
          break;
        if (!IsSymbol(sep, ','))
          Error(sep, "Expected , or ]");
      }
    }
    m_w.WriteListEnd();
  }

  void Collection(int depth) {
    m_w.WriteCollectionBegin();
    while (!IsSymbol(m_lex.Peek(), '>')) {
      const Token item = Take();
      if (!IsKeyword(item, "item"))
        Error(item, "Expected item");
      std::optional<int32_t> index;
      if (IsSymbol(m_lex.Peek(), '[')) {
        Take();
        const Token n = m_lex.Peek();
        const int64_t value = SignedInteger();
        if (value < INT32_MIN || value > INT32_MAX)
          Error(n, "Item index out of range");
        index = static_cast<int32_t>(value);
        ExpectSymbol(']');
      }
      m_w.WriteCollectionItemBegin(index);
      // Values here keep the depth of the collection, so collections nested through item
      // properties still count towards the limit.
      for (;;) {
        const Token &t = m_lex.Peek();
        if (t.kind != Tok::Ident || !IsSymbol(m_lex.PeekSecond(), '='))
          break;
        m_w.WritePropName(Name(Take(), true));
        Take();
        Value(depth);
      }
      const Token end = Take();
      if (!IsKeyword(end, "end"))
        Error(end, "Expected end");
      m_w.WriteListEnd();
    }
    Take();
    m_w.WriteListEnd();
  }

  int64_t SignedInteger() {
    Token t = Take();
    bool negative = false;
    if (IsSymbol(t, '-') || IsSymbol(t, '+')) {
      negative = t.text[0] == '-';
      t = Take();
    }
    // Integer caps the magnitude at INT64_MAX, so the negation cannot overflow.
    const int64_t magnitude = Integer(t);
    return negative ? -magnitude : magnitude;
  }

  // A plain (unsigned) integer token.
  int64_t Integer(const Token &t) {
    uint64_t value;
    if (t.kind != Tok::Number || !ParseUnsigned(t.text, value) ||
        value > static_cast<uint64_t>(INT64_MAX))
      Error(t, "Expected an integer");
    return static_cast<int64_t>(value);
  }

  // Expects a token that is not empty. Comparing end with last refuses text that is only partly an
  // integer, such as 1.5 or 12s.
  static bool ParseUnsigned(std::string_view text, uint64_t &value) {
    const bool hex = text[0] == '$';
    const char *first = text.data() + (hex ? 1 : 0);
    const char *last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value, hex ? 16 : 10);
    return ec == std::errc() && end == last;
  }

  void Number(const Token &t, bool negative) {
    std::string_view text = t.text;
    char suffix = 0;
    const char last = text.back();
    // Hexadecimal is left out since D is a digit there: $1D is 29, not a date. For the same reason
    // the integer test below asks for the $ again, as a digit E would make is_float true.
    if (text[0] != '$' &&
        (last == 's' || last == 'S' || last == 'c' || last == 'C' || last == 'd' || last == 'D')) {
      suffix = static_cast<char>(last | 0x20);
      text.remove_suffix(1);
    }
    const bool is_float = suffix || text.find_first_of(".eE") != std::string_view::npos;
    if (text[0] == '$' || !is_float) {
      uint64_t magnitude;
      if (!ParseUnsigned(text, magnitude))
        Error(t, "Invalid integer");
      // $FFFFFFFFFFFFFFFF is thus written as -1, while a signed one goes through the range check
      // below: -$10 is -16.
      if (text[0] == '$' && !negative) { // hexadecimal is a bit pattern
        m_w.WriteInteger(static_cast<int64_t>(magnitude));
        return;
      }
      // A negative magnitude may be one larger, 9223372036854775808; subtracting it from 0 in
      // unsigned arithmetic avoids a signed overflow.
      if (magnitude > static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0))
        Error(t, "Integer out of range");
      m_w.WriteInteger(negative ? static_cast<int64_t>(0 - magnitude)
                                : static_cast<int64_t>(magnitude));
      return;
    }
    // Split into significant digits and a decimal exponent: value = 0.digits x 10^exp10.
    std::string digits;
    // For 120.5 this gives digits 1205 and exp10 3, for 0.0025 digits 25 and exp10 -2. Leading
    // zeros never enter digits, so an empty string means zero, but those after the point still
    // lower the exponent.
    int64_t exp10 = 0;
    size_t i = 0;
    bool in_fraction = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
      if (text[i] == '.') {
        in_fraction = true;
        continue;
      }
      if (digits.empty() && text[i] == '0') {
        if (in_fraction)
          --exp10;
        continue;
      }
      digits += text[i];
      if (!in_fraction)
        ++exp10;
    }
    if (i < text.size()) {
      int64_t e = 0;
      const std::string_view exp_text = text.substr(i + 1);
      // from_chars accepts a minus but no plus, so a plus is stepped over.
      const char *first = exp_text.data() + (exp_text[0] == '+' ? 1 : 0);
      const auto [end, ec] = std::from_chars(first, exp_text.data() + exp_text.size(), e);
      if (ec == std::errc::result_out_of_range ||
          (ec == std::errc() && (e > 100000 || e < -100000)))
        e = e > 0 ? 100000 : -100000; // far beyond any range: infinity or zero
      else if (ec != std::errc() || end != exp_text.data() + exp_text.size())
        Error(t, "Invalid number");
      exp10 += e;
    }
    switch (suffix) {
    case 0:
      m_w.WriteExtended(DecimalToExtended(negative, digits, exp10));
      return;
    case 's':
      m_w.WriteSingle(ParseBinaryFloat<float>(text, negative, digits, exp10));
      return;
    case 'd':
      m_w.WriteDate(ParseBinaryFloat<double>(text, negative, digits, exp10));
      return;
    case 'c':
      m_w.WriteCurrency(Currency(t, negative, digits, exp10));
      return;
    }
  }

  // Correctly rounded through the standard library; beyond its range, infinity or zero.
  template <typename T>
  static T ParseBinaryFloat(std::string_view text, bool negative, const std::string &digits,
                            int64_t exp10) {
    T value = 0;
    if (!digits.empty()) {
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      (void)end;
      // An error can mean overflow or underflow, and the sign of exp10 decides: 1E400 has 401 and
      // becomes infinity, 1E-400 has -399 and becomes zero.
      if (ec != std::errc())
        value = exp10 > 0 ? std::numeric_limits<T>::infinity() : T(0);
    }
    return negative ? -value : value;
  }

  // Scaled by 10000, rounded half to even.
  int64_t Currency(const Token &t, bool negative, const std::string &digits, int64_t exp10) {
    // For 1.25 the digits are 125 and exp10 is 1, so whole is 5 and the loop pads with a zero
    // twice to 12500. INT64_MAX has 19 digits, and a value of that length cannot overflow the
    // 128-bit sum.
    const int64_t whole = exp10 + 4; // digits before the point of the scaled value
    if (whole > 19)
      Error(t, "Currency value out of range");
    unsigned __int128 value = 0;
    for (int64_t i = 0; i < whole; ++i)
      value = value * 10 + (i < static_cast<int64_t>(digits.size()) ? digits[i] - '0' : 0);
    // The first digit cut off decides, and an exact half goes to the even neighbour: 0.00015 has
    // value 1 and rounds to 2, 0.00025 has 2 and stays. With a negative whole the scaled value is
    // below a tenth and remains 0.
    if (whole >= 0 && whole < static_cast<int64_t>(digits.size())) {
      const char next = digits[static_cast<size_t>(whole)];
      const bool rest =
          digits.find_first_not_of('0', static_cast<size_t>(whole) + 1) != std::string::npos;
      if (next > '5' || (next == '5' && (rest || (value & 1))))
        ++value;
    }
    // A negative amount may reach one step further, to -922337203685477.5808; its magnitude fits
    // uint64, where the negation below is done.
    const unsigned __int128 limit = static_cast<unsigned __int128>(INT64_MAX) + (negative ? 1 : 0);
    if (value > limit)
      Error(t, "Currency value out of range");
    return negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(value))
                    : static_cast<int64_t>(value);
  }

  // +INF, -INF, +NAN, -NAN, with the suffixes s and d for single and date.
  void Special(const Token &t, bool negative) {
    std::string_view word = t.text;
    char suffix = 0;
    // Four letters must be a three-letter word plus a suffix; other lengths leave suffix 0 and
    // have to match NAN or INF whole. The suffix c is refused, as a scaled integer has no infinity
    // or NaN.
    if (word.size() == 4) {
      suffix = static_cast<char>(word[3] | 0x20);
      word.remove_suffix(1);
    }
    const bool nan = SameText(word, "NAN");
    if ((!nan && !SameText(word, "INF")) || (suffix && suffix != 's' && suffix != 'd'))
      Error(t, "Expected a number");
    const double d =
        nan ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    const double value = negative ? -d : d;
    if (suffix == 's')
      m_w.WriteSingle(static_cast<float>(value));
    else if (suffix == 'd')
      m_w.WriteDate(value);
    else
      m_w.WriteFloat(value);
  }

  // Collects all pieces before writing because a later code can change the kind: 'a'#960 turns the
  // whole string wide, unless the marker is U, where such a code is an error.
  void String(const Token &first) {
    std::vector<StringPiece> pieces;
    const char marker = first.marker;
    Pieces(first, pieces);
    // A "+" joins the next piece; one before anything else starts the next list element
    // (a signed number).
    while (IsSymbol(m_lex.Peek(), '+') && m_lex.PeekSecond().kind == Tok::String) {
      Take();
      const Token next = Take();
      if (next.marker)
        Error(next, "A marker only before the first piece of a string");
      Pieces(next, pieces);
    }
    bool wide = marker == 'W';
    if (!marker)
      for (const StringPiece &p : pieces)
        wide = wide || (!p.quoted && p.code > 255);
    if (wide) {
      WideString text;
      for (const StringPiece &p : pieces) {
        if (p.quoted)
          text += Utf8ToWide(Text8ToUtf8(Unquote(p.text)));
        else
          AppendCodePoint(text, p.code);
      }
      m_w.WriteWideString(text);
      return;
    }
    std::string bytes;
    for (const StringPiece &p : pieces) {
      if (p.quoted)
        bytes += Unquote(p.text);
      else if (p.code > 255)
        Error(first, "A character code above 255 in an 8-bit string");
      else
        bytes += static_cast<char>(p.code);
    }
    if (marker == 'U')
      m_w.WriteUTF8String(bytes);
    else
      m_w.WriteString(bytes);
  }

  // The raw run holds quotes only in pairs, since the lexer ended it at the first single one;
  // keeping one and skipping its twin turns It''s into It's.
  static std::string Unquote(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
      out += raw[i];
      if (raw[i] == '\'')
        ++i; // a doubled quote
    }
    return out;
  }

  // Splits a string token again and appends, so that parts joined with + add up in one list. The
  // loop inside a quoted run has no bounds test because ScanString has already found the closing
  // quote.
  void Pieces(const Token &t, std::vector<StringPiece> &pieces) {
    std::string_view s = t.text;
    if (t.marker)
      s.remove_prefix(1);
    size_t i = 0;
    while (i < s.size()) {
      if (s[i] == '\'') {
        size_t j = i + 1;
        for (;;) {
          if (s[j] == '\'') {
            if (j + 1 < s.size() && s[j + 1] == '\'') {
              j += 2;
              continue;
            }
            break;
          }
          ++j;
        }
        pieces.push_back({true, s.substr(i + 1, j - i - 1), 0});
        i = j + 1;
      } else { // #n or #$hex
        ++i;
        const bool hex = s[i] == '$';
        if (hex)
          ++i;
        size_t j = i;
        while (j < s.size() && (hex ? Lexer::HexDigit(s[j]) >= 0 : (s[j] >= '0' && s[j] <= '9')))
          ++j;
        uint32_t code = 0;
        const auto [end, ec] = std::from_chars(s.data() + i, s.data() + j, code, hex ? 16 : 10);
        (void)end;
        // ScanString checks the form of a code but not its size, so one too large for uint32 fails
        // here, as does one above the last Unicode code point.
        if (ec != std::errc() || code > 0x10FFFF)
          Error(t, "Invalid character code");
        pieces.push_back({false, {}, code});
        i = j;
      }
    }
  }

  Lexer m_lex;
  TStreamFormatWriter &m_w;
};

// The mark must already be cut off. Bytes 41 00 give 0x0041 in little-endian order and 0x4100 in
// big-endian.
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
  WideString wide(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i) {
    const auto a = static_cast<uint8_t>(bytes[2 * i]), b = static_cast<uint8_t>(bytes[2 * i + 1]);
    wide[i] = static_cast<WideChar>(big_endian ? (a << 8) | b : (b << 8) | a);
  }
  return WideToUtf8(wide);
}

// Counts bytes of the text that was parsed, so a letter of two UTF-8 bytes moves the column by
// two.
void FillPosition(std::string_view text, size_t offset, TStreamError &error) {
  error.Offset = offset;
  error.Line = 1;
  error.Column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++error.Line;
      error.Column = 1;
    } else {
      ++error.Column;
    }
  }
}

} // namespace

bool ObjectTextToBinary(std::string_view text, TBytes &binary, TStreamError *error,
                        size_t *consumed) {
  const size_t input_size = text.size();
  size_t skipped = 0;
  // Owns the UTF-8 copy of UTF-16 input. The parser's tokens point into it, so it must outlive the
  // parser.
  std::string converted;
  bool utf16 = false;
  if (text.starts_with("\xEF\xBB\xBF")) {
    skipped = 3;
    text.remove_prefix(3);
  } else if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    try {
      converted = Utf16ToUtf8(text.substr(2), text[0] == '\xFE');
    } catch (...) {
      if (error)
        *error = TStreamError{0, 0, 0, "Out of memory"};
      return false;
    }
    text = converted;
    utf16 = true;
  }
  TStreamFormatWriter writer;
  Parser parser(text, writer);
  TStreamError failure;
  bool ok = false;
  try {
    parser.Root();
    ok = writer.Ok();
    if (!ok)
      failure.Message = "The stream cannot hold a value";
  } catch (const ParseError &e) {
    FillPosition(text, e.offset, failure);
    failure.Message = e.message;
  } catch (...) {
    failure.Message = "Out of memory";
  }
  if (!ok) {
    // Offsets were counted in the parsed text and are mapped back to the input: 10 becomes 13
    // after a UTF-8 mark, and 2 + 2 * 10 = 22 for UTF-16 when the text before it is plain ASCII.
    if (error) {
      *error = failure;
      // Offsets count bytes of the input: two per UTF-16 unit after the mark.
      error->Offset = utf16 ? 2 + 2 * Utf8ToWide(text.substr(0, failure.Offset)).size()
                            : failure.Offset + skipped;
    }
    return false;
  }
  // The caller's bytes are assigned only on this path, so a failed conversion leaves them as they
  // were.
  binary = writer.TakeBytes();
  if (consumed)
    *consumed = utf16 ? input_size : skipped + parser.ConsumedEnd();
  return true;
}
