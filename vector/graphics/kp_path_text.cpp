// The path text of TkpPathData: an SVG-like command language.

#include "vector/graphics/kp_path_data.h"

#include "vector/graphics/kp_numbers.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace {

void AppendXY(std::string &out, const TkpPoint &p) {
  out += plFloatToStr(p.X);
  out += ',';
  out += plFloatToStr(p.Y);
  out += ' ';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsCommand(char c) {
  return c != '\0' && std::string_view("zmlchvsqtaZMLCHVSQTA").find(c) != std::string_view::npos;
}

} // namespace

// Reads commands and their arguments from a path text without tabs and line breaks.
class TkpPathTextReader {
public:
  TkpPathTextReader(TkpPathData &path, std::string_view text) : m_path(path), m_text(text) {}

  // Each pass skips spaces, collects a run of letters and executes them. A pass that moves nothing
  // ends the reading, at the end of the text or at a character that starts no command, and what
  // was read before it stays in the path.
  void Run() {
    for (;;) {
      const size_t start = m_pos;
      SkipSpaces();
      const size_t run = m_pos;
      while (m_pos < m_text.size() && IsCommand(m_text[m_pos]))
        ++m_pos;
      // A run of letters executes one after the other, each reading its own arguments.
      const std::string_view letters = m_text.substr(run, m_pos - run);
      // In "zM 5,5" the run is "zM": z closes the figure and reads nothing, then M reads the
      // point. The letters are a view into the text, so they stay valid while m_pos moves on.
      for (const char letter : letters)
        Execute(letter);
      if (m_pos == start)
        return;
    }
  }

private:
  // A command whose points overflow the single range is dropped as a whole.
  void Execute(char letter) {
    // The record count and the figure start are kept so that a failed command can be undone. One
    // point that is not finite drops every set read for the same letter. The reading position is
    // not put back, so the next command follows the dropped arguments.
    const size_t before = m_path.m_points.size();
    const TkpPoint start = m_path.m_start;
    ExecuteLetter(letter);
    const auto finite = [](const TkpPathPoint &p) {
      return std::isfinite(p.Point.X) && std::isfinite(p.Point.Y);
    };
    if (!std::all_of(m_path.m_points.begin() + static_cast<std::ptrdiff_t>(before),
                     m_path.m_points.end(), finite)) {
      m_path.m_points.resize(before);
      m_path.m_start = start;
    }
  }

  void ExecuteLetter(char letter) {
    switch (letter) {
    case 'M':
      m_path.MoveTo(ReadPoint());
      // Further pairs after a move are lines, so "M 0,0 5,5" is a move and a line.
      while (MoreFollows())
        m_path.LineTo(ReadPoint());
      break;
    case 'm':
      m_path.MoveToRel(ReadPoint());
      while (MoreFollows())
        m_path.LineToRel(ReadPoint());
      break;
    case 'L':
      do
        m_path.LineTo(ReadPoint());
      while (MoreFollows());
      break;
    case 'l':
      do
        m_path.LineToRel(ReadPoint());
      while (MoreFollows());
      break;
    case 'H':
      m_path.HLineTo(ReadNumber());
      break;
    case 'h':
      m_path.HLineToRel(ReadNumber());
      break;
    case 'V':
      m_path.VLineTo(ReadNumber());
      break;
    case 'v':
      m_path.VLineToRel(ReadNumber());
      break;
    case 'C':
    case 'c':
      do {
        // Declarators in one declaration are evaluated from left to right, so the points are read
        // in text order. Calling ReadPoint inside the argument list of CurveTo would leave that
        // order unspecified.
        const TkpPoint c1 = ReadPoint(), c2 = ReadPoint(), end = ReadPoint();
        if (letter == 'C')
          m_path.CurveTo(c1, c2, end);
        else
          m_path.CurveToRel(c1, c2, end);
      } while (MoreFollows());
      break;
    case 'S':
    case 's':
      do {
        const TkpPoint c2 = ReadPoint(), end = ReadPoint();
        if (letter == 'S')
          m_path.SmoothCurveTo(c2, end);
        else
          m_path.SmoothCurveToRel(c2, end);
      } while (MoreFollows());
      break;
    case 'Q':
    case 'q':
      // The arguments must still be consumed, or Run would stop at the first number instead of
      // finding the next letter.
      ReadPoint(); // quadratic curves are read and not drawn
      ReadPoint();
      break;
    case 'T':
    case 't':
      ReadPoint();
      break;
    case 'A':
    case 'a': {
      const TkpPoint radii = ReadPoint();
      const float rotation = ReadNumber();
      // The large-arc and sweep flags are read as one pair, X and Y; only a value of exactly 1
      // sets a flag.
      const TkpPoint flags = ReadPoint();
      TkpPoint end = ReadPoint();
      if (letter == 'a') {
        // AddEllipticArc takes an absolute end, so the relative one is resolved here; radii and
        // rotation are the same for both letters.
        const TkpPoint last = m_path.LastPoint();
        end = {last.X + end.X, last.Y + end.Y};
      }
      m_path.AddEllipticArc(radii, rotation, flags.X == 1, flags.Y == 1, end);
      break;
    }
    default: // Z, z
      m_path.ClosePath();
      break;
    }
  }

  void SkipSpaces() {
    while (m_pos < m_text.size() && m_text[m_pos] == ' ')
      ++m_pos;
  }

  void SkipSpacesAndCommas() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == ','))
      ++m_pos;
  }

  // Digits and "."; an "e"; a "-" first or after an "e". "+" is no part of a number.
  float ReadNumber() {
    SkipSpaces();
    const size_t start = m_pos;
    // A "-" in any other place ends the number, so "10-5" needs no separator and reads as 10 and
    // -5, while "1e-3-2" reads as 1e-3 and -2.
    for (; m_pos < m_text.size(); ++m_pos) {
      const char c = m_text[m_pos];
      if (IsDigit(c) || c == '.' || c == 'e')
        continue;
      if (c == '-' && (m_pos == start || m_text[m_pos - 1] == 'e'))
        continue;
      break;
    }
    return plStrToFloat(m_text.substr(start, m_pos - start));
  }

  TkpPoint ReadPoint() {
    SkipSpacesAndCommas();
    const float x = ReadNumber();
    SkipSpacesAndCommas();
    const float y = ReadNumber();
    // The separators after the pair are skipped here because MoreFollows looks at the current
    // character without skipping any.
    SkipSpacesAndCommas();
    return {x, y};
  }

  // Another set of arguments follows when the next character is "-" or a digit.
  bool MoreFollows() const {
    return m_pos < m_text.size() && (m_text[m_pos] == '-' || IsDigit(m_text[m_pos]));
  }

  TkpPathData &m_path;
  // Only a view: the characters must outlive the reader.
  std::string_view m_text;
  size_t m_pos = 0;
};

// Writes uppercase commands with absolute coordinates, in the pattern "M x,y L x,y Z ", which
// SetData can read. The three records of a curve share one C.
std::string TkpPathData::Data() const {
  std::string out;
  // An estimate only; the string grows when the numbers are longer.
  out.reserve(m_points.size() * 12);
  ForEachPathSegment(m_points, [&](TkpPathPointKind kind, const TkpPathPoint *records) {
    switch (kind) {
    case plPathPointMoveTo:
      out += "M ";
      AppendXY(out, records[0].Point);
      break;
    case plPathPointLineTo:
      out += "L ";
      AppendXY(out, records[0].Point);
      break;
    case plPathPointCurveTo:
      out += "C ";
      for (int i = 0; i < 3; ++i)
        AppendXY(out, records[i].Point);
      break;
    default:
      out += "Z ";
      break;
    }
  });
  return out;
}

void TkpPathData::SetData(std::string_view text) {
  // Tabs and line breaks are dropped before reading, so they join what they separate.
  auto dropped = [](char c) { return c == '\t' || c == '\n' || c == '\r'; };
  // Declared outside the block because text may become a view of it, which has to stay valid until
  // Run returns. Text with nothing to drop is read without a copy.
  std::string cleaned;
  if (std::any_of(text.begin(), text.end(), dropped)) {
    cleaned.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(cleaned),
                 [&](char c) { return !dropped(c); });
    text = cleaned;
  }
  // The new text replaces the path. Empty text leaves an empty path and still notifies.
  m_points.clear();
  m_start = {};
  TkpPathTextReader(*this, text).Run();
  Changed();
}
