/*
 * Keeps the text as one string together with a sorted list of line starts, and answers line,
 * position and width questions from the two. Starts are 1-based while indexes into the string are
 * 0-based, hence the many corrections by one. A new text is broken in full; an insertion or
 * deletion changes the string first, then re-breaks from the start of the affected paragraph until
 * the old line starts fit again. The widest line is cached alongside and searched for again only
 * when an edit may have made it narrower. Text and starts must change together, because the
 * queries index the string through the starts.
 */
#include "vector/controls/kp_memo_lines.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr WideChar kCR = u'\r';
constexpr WideChar kLF = u'\n';

// A lone CR or a lone LF ends a line too; the callers take a CR LF pair as one break.
bool IsBreak(WideChar c) { return c == kCR || c == kLF; }

} // namespace

TCaretPosition ComposeCaretPos(int line, int pos) { return {line, pos}; }

// Without a measuring function, or when it returns infinity or NaN, the width counts as 0, so such
// values never reach the comparisons.
float TkpMemoLineModel::Measure(WideStringView text) const {
  if (!m_measure || text.empty())
    return 0;
  const float width = m_measure(text);
  return std::isfinite(width) ? width : 0.0f;
}

void TkpMemoLineModel::SetText(WideString text) {
  m_text = std::move(text);
  UpdateLines();
}

// Appends the starts of the wrapped lines after the first, whose start the caller has already
// stored. Breaks fall between characters, not words. With 6 characters of width 10 and a wrap
// width of 30, characters 1 to 4 measure 40, so the fourth opens a new line and first + 4 is
// added. The result is the whole paragraph's width, even when it was split.
float TkpMemoLineModel::BreakParagraph(int first, int length, TLinesBegs &starts) const {
  const WideStringView paragraph = WideStringView(m_text).substr(first, length);
  const float width = Measure(paragraph);
  if (!m_word_wrap || !(width > m_wrap_width))
    return width;
  // r: the current line's first character, q: the last one measured (1-based in the paragraph).
  int r = 1, q = 1;
  for (int j = 2; j < length; ++j) {
    // A line keeps at least one character: a first character wider than the whole width does
    // not give its own start a second time (an empty line).
    if (q > r && Measure(paragraph.substr(r - 1, j - r)) > m_wrap_width) {
      r = q;
      starts.push_back(first + q);
    }
    q = j;
  }
  return width;
}

void TkpMemoLineModel::UpdateLines() {
  m_starts.clear();
  m_widest = 0;
  m_widest_width = 0;
  m_widest_stale = false;
  // An empty text has no lines at all, not one empty line; the queries below handle that case
  // separately.
  if (m_text.empty())
    return;
  m_starts.reserve(m_text.size() / 32 + 1);
  m_starts.push_back(1);
  const int n = Length();
  int first = 0;
  // Runs one step past the last character so that the final paragraph is handled as well. "ab",
  // CR, LF, "cd" gives the starts 1 and 5. A text that ends in a break gets an empty last line:
  // "ab", LF gives 1 and 4.
  for (int i = 0;; ++i) {
    if (i < n && !IsBreak(m_text[i]))
      continue;
    // Taken before BreakParagraph appends wrapped lines, so it names the paragraph's first line.
    const int line = GetLineCount() - 1;
    const float width = BreakParagraph(first, i - first, m_starts);
    if (width > m_widest_width) {
      m_widest_width = width;
      m_widest = line;
    }
    if (i >= n)
      break;
    if (m_text[i] == kCR && i + 1 < n && m_text[i + 1] == kLF)
      ++i;
    first = i + 1;
    m_starts.push_back(first + 1);
  }
}

int TkpMemoLineModel::LineOf(int index1) const {
  // The last line whose start is at most Index1; the first line takes anything before it.
  const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), index1);
  return it == m_starts.begin() ? 0 : static_cast<int>(it - m_starts.begin()) - 1;
}

int TkpMemoLineModel::ParagraphStart(int index) const {
  int line = LineOf(index + 1);
  // The start minus 2 is the 0-based index of the character before the line. If that is no break,
  // the line came from wrapping and the paragraph begins further up.
  while (line > 0 && !IsBreak(m_text[m_starts[line] - 2]))
    --line;
  return m_starts.empty() ? 0 : m_starts[line] - 1;
}

void TkpMemoLineModel::Rebreak(int from, int edit_end, int delta) {
  const int old_count = GetLineCount();
  const int first_line = m_starts.empty() ? 0 : LineOf(from + 1);
  const int n = Length();
  TLinesBegs fresh;
  int fresh_widest = -1;
  float fresh_widest_width = 0;
  int end_line = old_count; // first old line kept
  int first = from;
  if (n > 0) {
    fresh.push_back(first + 1);
    for (int i = first;; ++i) {
      if (i < n && !IsBreak(m_text[i]))
        continue;
      const int line = static_cast<int>(fresh.size()) - 1;
      const float width = BreakParagraph(first, i - first, fresh);
      if (fresh_widest < 0 || width > fresh_widest_width) {
        fresh_widest = line;
        fresh_widest_width = width;
      }
      if (i >= n)
        break;
      const int break_start = i;
      if (m_text[i] == kCR && i + 1 < n && m_text[i + 1] == kLF)
        ++i;
      first = i + 1;
      if (break_start >= edit_end) {
        // Everything from here on is old text moved by Delta: its lines only move.
        const int old_start = first + 1 - delta;
        const auto it = std::lower_bound(m_starts.begin(), m_starts.end(), old_start);
        if (it == m_starts.end() || *it != old_start) {
          UpdateLines(); // cannot happen; stay correct if it does
          return;
        }
        end_line = static_cast<int>(it - m_starts.begin());
        break;
      }
      fresh.push_back(first + 1);
    }
  }
  const int removed = end_line - first_line;
  const int added = static_cast<int>(fresh.size());
  // The kept starts are moved while their old line numbers still hold; the insertion or erasure
  // below renumbers them.
  for (int k = end_line; k < old_count; ++k)
    m_starts[k] += delta;
  // Makes the replaced block exactly as long as the fresh starts, which are then copied over it.
  if (added > removed)
    m_starts.insert(m_starts.begin() + end_line, added - removed, 0);
  else if (added < removed)
    m_starts.erase(m_starts.begin() + first_line + added, m_starts.begin() + end_line);
  std::copy(fresh.begin(), fresh.end(), m_starts.begin() + first_line);

  if (m_widest_stale || fresh_widest < 0) {
    m_widest_stale = m_widest_stale || (m_widest >= first_line && m_widest < end_line);
    if (m_widest >= end_line)
      m_widest += added - removed;
    return;
  }
  // Counted within the fresh block until here, from now on a line number of the whole text.
  fresh_widest += first_line;
  if (m_widest >= first_line && m_widest < end_line) {
    if (fresh_widest_width >= m_widest_width) {
      m_widest = fresh_widest;
      m_widest_width = fresh_widest_width;
    } else {
      m_widest_stale = true; // the widest line got narrower: look again when asked
    }
  } else if (m_widest >= end_line) {
    m_widest += added - removed;
    if (fresh_widest_width >= m_widest_width) {
      m_widest = fresh_widest;
      m_widest_width = fresh_widest_width;
    }
  } else if (fresh_widest_width > m_widest_width) {
    m_widest = fresh_widest;
    m_widest_width = fresh_widest_width;
  }
}

int TkpMemoLineModel::Insert(int index, WideStringView fragment) {
  index = std::clamp(index, 0, Length());
  if (fragment.empty())
    return index;
  // A CR before the place may pair with an LF inserted after it: start a paragraph earlier.
  const int from = ParagraphStart(index > 0 && IsBreak(m_text[index - 1]) ? index - 1 : index);
  m_text.insert(static_cast<size_t>(index), fragment);
  // No starts means the text was empty before, so there is nothing to patch and the whole text is
  // broken.
  if (m_starts.empty()) {
    UpdateLines();
    return index;
  }
  const int delta = static_cast<int>(fragment.size());
  Rebreak(from, index + delta, delta);
  return index;
}

int TkpMemoLineModel::Delete(int index, int count) {
  index = std::clamp(index, 0, Length());
  count = std::clamp(count, 0, Length() - index);
  if (count == 0)
    return 0;
  // Stepping back over a break matters here too: deleting "X" from "a", CR, "X", LF, "b" joins CR
  // and LF into one pair, and the starts 1, 3, 5 become 1, 4.
  const int from = ParagraphStart(index > 0 && IsBreak(m_text[index - 1]) ? index - 1 : index);
  m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  if (m_text.empty()) {
    UpdateLines();
    return count;
  }
  Rebreak(from, index, -count);
  return count;
}

// Start is 1-based and the length includes the line's break characters. An empty text gives start
// 1, a line number out of range gives start 0, both with length 0.
void TkpMemoLineModel::GetLineRange(int index, int &start, int &length) const {
  if (m_starts.empty()) {
    start = 1;
    length = 0;
    return;
  }
  if (index < 0 || index >= GetLineCount()) {
    start = 0;
    length = 0;
    return;
  }
  start = m_starts[index];
  // The last line has no successor, so one past the text's end stands in for the next start.
  const int next = index + 1 < GetLineCount() ? m_starts[index + 1] : Length() + 1;
  length = next - start;
}

WideString TkpMemoLineModel::GetLineWithBreak(int index) const {
  int start = 0, length = 0;
  GetLineRange(index, start, length);
  if (length <= 0)
    return WideString();
  return m_text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

int TkpMemoLineModel::LineLength(int index) const {
  int start = 0, length = 0;
  GetLineRange(index, start, length);
  // LF is taken off before CR, so a pair loses both: "ab", CR, LF goes from 4 to 3 to 2. A lone CR
  // or LF is taken off as well.
  if (length > 0 && m_text[start - 1 + length - 1] == kLF)
    --length;
  if (length > 0 && m_text[start - 1 + length - 1] == kCR)
    --length;
  return length;
}

WideString TkpMemoLineModel::GetLine(int index) const {
  const int length = LineLength(index);
  if (length <= 0)
    return WideString();
  return m_text.substr(static_cast<size_t>(m_starts[index] - 1), static_cast<size_t>(length));
}

float TkpMemoLineModel::LineWidth(int index) const {
  if (index < 0 || index >= GetLineCount())
    return 0;
  return Measure(WideStringView(m_text).substr(m_starts[index] - 1, LineLength(index)));
}

int TkpMemoLineModel::PosToTextPos(TCaretPosition pos) const {
  if (m_text.empty() || m_starts.empty())
    return 0;
  const int line = std::clamp(pos.Line, 0, GetLineCount() - 1);
  int start = 0, length = 0;
  GetLineRange(line, start, length);
  return start - 1 + std::clamp(pos.Pos, 0, length);
}

TCaretPosition TkpMemoLineModel::TextPosToPos(int index) const {
  if (m_starts.empty())
    return {};
  index = std::clamp(index, 0, Length());
  const int line = LineOf(index + 1);
  return {line, std::max(0, index + 1 - m_starts[line])};
}

TCaretPosition TkpMemoLineModel::MovePosition(TCaretPosition pos, int count) const {
  if (m_starts.empty())
    return {};
  const int n = Length();
  int index = PosToTextPos(pos);
  auto inside_pair = [&](int i) {
    return i > 0 && i < n && m_text[i - 1] == kCR && m_text[i] == kLF;
  };
  // Counts of 14 and more jump in one go, with a 64-bit sum against overflow, and move past the LF
  // if they land inside a pair.
  if (count >= 14) {
    index = static_cast<int>(std::min<int64_t>(int64_t{index} + count, n));
    if (inside_pair(index))
      ++index;
  } else if (count > 0) {
    // Forward, a CR LF pair uses up two of the count, but even a count of 1 crosses it whole: in
    // "a", CR, LF, "b", index 1 goes to 3.
    for (int step = 0; step < count && index < n; ++step) {
      ++index;
      if (inside_pair(index)) {
        ++index;
        ++step;
      }
    }
  } else {
    // Backward, a pair uses up only one of the count. A count of 0 passes through here unchanged,
    // with the position merely clamped.
    for (int64_t step = count; step < 0 && index > 0; ++step) {
      --index;
      if (inside_pair(index))
        --index;
    }
  }
  return TextPosToPos(index);
}

TCaretPosition TkpMemoLineModel::NextWordPosition(TCaretPosition pos) const {
  if (m_starts.empty())
    return {};
  const int line = std::clamp(pos.Line, 0, GetLineCount() - 1);
  const int length = LineLength(line);
  int p = std::clamp(pos.Pos, 0, length);
  // At the line's end the next stop is the start of the following line; on the last line the caret
  // stays at its end.
  if (p >= length)
    return line + 1 < GetLineCount() ? TCaretPosition{line + 1, 0} : TCaretPosition{line, length};
  const WideChar *text = m_text.data() + m_starts[line] - 1;
  // Only the space character separates words, so a tab counts as part of one. In "ab  cd" column 0
  // leads to column 4.
  while (p < length && text[p] != u' ')
    ++p;
  while (p < length && text[p] == u' ')
    ++p;
  return {line, p};
}

TCaretPosition TkpMemoLineModel::WordStartPosition(TCaretPosition pos) const {
  if (m_starts.empty())
    return {};
  const int line = std::clamp(pos.Line, 0, GetLineCount() - 1);
  int p = std::clamp(pos.Pos, 0, LineLength(line));
  // From a line's start the move goes to the end of the line above, before its break characters.
  if (p == 0)
    return line > 0 ? TCaretPosition{line - 1, LineLength(line - 1)} : TCaretPosition{0, 0};
  const WideChar *text = m_text.data() + m_starts[line] - 1;
  // Spaces left of the caret are passed first, then the word itself: in "ab cd " column 6 goes to
  // 5 and then to 3.
  while (p > 0 && text[p - 1] == u' ')
    --p;
  while (p > 0 && text[p - 1] != u' ')
    --p;
  return {line, p};
}

// Measures every line, so the cost grows with the whole text. The first of several equally wide
// lines wins, and without lines the result is -1.
int TkpMemoLineModel::FindWidestLine() const {
  int widest = -1;
  float widest_width = 0;
  for (int i = 0; i < GetLineCount(); ++i) {
    const float width = LineWidth(i);
    if (widest < 0 || width > widest_width) {
      widest = i;
      widest_width = width;
    }
  }
  return widest;
}

int TkpMemoLineModel::WidestLine() const {
  if (m_starts.empty())
    return -1;
  // The full search is put off until someone asks, so a run of edits that narrow the widest line
  // costs one search, not one per edit.
  if (m_widest_stale || m_widest >= GetLineCount()) {
    m_widest = std::max(0, FindWidestLine());
    m_widest_width = LineWidth(m_widest);
    m_widest_stale = false;
  }
  return m_widest;
}
