/*
 * Works out caret, selection, word-jump and scroll positions as plain index arithmetic, keeping no
 * state beyond the three fields of TextCaretState. Those fields may hold any int, so sums are made
 * in 64 bits and indices are clamped before text is touched. An edit passes its stored selection
 * through ClampTextRange; scrolling and hit testing ask the caller's functions for widths.
 */
#include "vector/graphics/text_caret_moves.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>

namespace {

bool IsSpace(WideChar c) { return c == u' '; }

int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

} // namespace

int TextCaretState::SelLength() const {
  // |INT_MIN| does not exist; a script may store it.
  return SelDelta == INT_MIN ? INT_MAX : std::abs(SelDelta);
}

int TextCaretState::SelStart() const {
  if (SelDelta > 0)
    return SelCaretEnd;
  // Saturates at INT_MIN, because both stored fields may be hugely negative. With no selection the
  // answer is CaretPosition, not SelCaretEnd, which a collapse leaves stale.
  if (SelDelta < 0)
    return static_cast<int>(std::max<long long>(INT_MIN, static_cast<long long>(SelCaretEnd) +
                                                             static_cast<long long>(SelDelta)));
  return CaretPosition;
}

void TextCaretState::FollowCaret(int old_caret, int new_caret, bool extend) {
  if (!extend) {
    SelDelta = 0;
    return;
  }
  SelCaretEnd = new_caret;
  // Keeps the anchor, SelCaretEnd + SelDelta, in place: moving from 5 to 7 with delta 0 gives end
  // 7 and delta -2, so the selection still starts at 5.
  const long long delta = static_cast<long long>(SelDelta) + old_caret - new_caret;
  SelDelta = static_cast<int>(std::clamp<long long>(delta, INT_MIN + 1, INT_MAX));
}

TextRange ClampTextRange(int start, int length, int text_length) {
  text_length = std::max(text_length, 0);
  const long long end = static_cast<long long>(start) + length;
  // Both ends are clamped separately, so a start outside the text shortens the range: start -3,
  // length 5 gives {0, 2}; start 4, length -3 gives {1, 3}.
  const int a = Clamp(start, 0, text_length);
  const int b = static_cast<int>(std::clamp<long long>(end, 0, text_length));
  return {std::min(a, b), std::abs(b - a)};
}

WideString ReplaceTextRange(const WideString &text, TextRange range, const WideString &insert) {
  const TextRange r = ClampTextRange(range.Start, range.Length, static_cast<int>(text.size()));
  WideString out;
  out.reserve(text.size() - static_cast<size_t>(r.Length) + insert.size());
  out.append(text, 0, static_cast<size_t>(r.Start));
  out.append(insert);
  out.append(text, static_cast<size_t>(r.Start + r.Length), WideString::npos);
  return out;
}

int TextWordLeft(const WideString &text, int pos) {
  int n = Clamp(pos, 0, static_cast<int>(text.size()));
  bool passed_word = false;
  while (n > 0) {
    const bool space = IsSpace(text[static_cast<size_t>(n - 1)]);
    if (space && passed_word)
      break;
    if (!space)
      passed_word = true;
    --n;
  }
  return n;
}

int TextWordRight(const WideString &text, int pos) {
  const int length = static_cast<int>(text.size());
  int a = Clamp(pos, 0, length);
  bool last_space = false;
  bool seen_word = false;
  // Stops before the last unit. In "a b" from 0 it ends at 2 after a space, already the start of
  // "b"; in "ab" it ends at 1, and one is added to reach the end.
  while (length >= a + 2) {
    const bool space = IsSpace(text[static_cast<size_t>(a)]);
    if (!space && last_space && seen_word)
      return a;
    last_space = space;
    if (!space)
      seen_word = true;
    ++a;
  }
  return std::min(last_space ? a : a + 1, length);
}

bool TextRunWiderThan(int first, int count, float width, const TextRunWidthFn &measure) {
  if (count <= 0)
    return false;
  // A count of 300 is probed at 64, 256 and 300 units.
  for (int probe = std::min(count, 64);; probe = std::min(count, probe * 4)) {
    if (measure(first, probe) > width)
      return true;
    if (probe == count)
      return false;
  }
}

int ScrollFirstVisible(int first_visible, int caret, int text_length,
                       const TextWiderFromFn &wider) {
  text_length = std::max(text_length, 0);
  caret = Clamp(caret, 0, text_length);
  int first = Clamp(first_visible, 1, std::max(text_length, 1));
  if (first >= caret + 1)
    return std::max(caret, 1);
  // A caret moved by a few units (typing, arrows) is back in view after a unit or two: those are
  // tried before the long steps, which only save measuring when the caret jumped far.
  for (int single = 0; single < 2; ++single) {
    if (first >= text_length || !wider(first))
      return first;
    ++first;
  }
  while (first < text_length && wider(first)) {
    int step = 1;
    for (int jump : {500, 100, 50, 10}) {
      // A jump is taken only if the text is still too wide after it, so it cannot overshoot the
      // first fitting unit.
      if (first + jump <= caret && wider(first + jump)) {
        step = jump;
        break;
      }
    }
    first += step;
  }
  return first;
}

int CaretIndexAtX(float x, int first_visible, int text_length, const TextWidthToFn &width_to) {
  text_length = std::max(text_length, 0);
  int a = Clamp(first_visible, 1, std::max(text_length, 1)) - 1;
  if (text_length == 0)
    return a;
  float w1 = width_to(a);
  while (!(w1 >= x) && a < text_length) {
    const float w2 = width_to(a + 1);
    // With unit edges at 10 and 20, x = 16 gives the right edge, while 14 or exactly 15 gives the
    // left.
    if (x > w1 + (w2 - w1) / 2 && x < w2)
      return a + 1;
    if (w2 > x)
      return a;
    ++a;
    w1 = w2;
  }
  return a;
}
