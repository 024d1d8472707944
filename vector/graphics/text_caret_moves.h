#pragma once
// Caret, selection and word moves of the single-line text editors (the 2D text box and the 3D
// one). Window-free and font-free: whatever must be measured comes in as a function, so both
// boxes share the walks and keep their own units. Indices count UTF-16 units; a caret index is
// the number of units before the caret (0 = before the first).

#include "rtl/wide_string.h"

#include <functional>

// The caret and selection fields of an editor. The selection runs from SelCaretEnd by SelDelta
// units (negative: to the left); scripts may put anything into them, so every edit goes through
// ClampTextRange first.
struct TextCaretState {
  int CaretPosition = 0;
  int SelCaretEnd = 0;
  int SelDelta = 0;

  int SelLength() const;
  int SelStart() const; // as stored, not clamped: SelCaretEnd, moved left by a negative delta
  // The caret moved from Old to New by a key or a drag: with Extend the selection follows it,
  // otherwise it collapses.
  void FollowCaret(int old_caret, int new_caret, bool extend);
};

// A run of units inside a text: 0 <= Start <= Start + Length <= the text's length.
struct TextRange {
  int Start = 0;
  int Length = 0;
};

// Start and Start + Length, each clamped into 0..TextLength (a negative length counts left
// from Start); so no edit indexes outside the text whatever a script stored.
TextRange ClampTextRange(int start, int length, int text_length);

// Text with Range replaced by Insert; Range is clamped first.
WideString ReplaceTextRange(const WideString &text, TextRange range, const WideString &insert);

// The start of the word left of Pos: leftwards over spaces, then over the word, stopping after a
// space or at 0. Pos is clamped into 0..Length.
int TextWordLeft(const WideString &text, int pos);
// The start of the next word right of Pos (a position whose unit is no space, follows a space
// and comes after at least one non-space); at the end of the text, its length (or one less when
// the last unit examined is a space).
int TextWordRight(const WideString &text, int pos);

// Whether the text from the 1-based unit First up to the caret is wider than the view.
using TextWiderFromFn = std::function<bool(int first)>;

// Width of Count units from the 1-based unit First.
using TextRunWidthFn = std::function<float(int first, int count)>;

// Whether the run of Count units from First is wider than Width, measuring growing beginnings
// of it: a long run is known to be too wide from its first units, so scrolling to the end of a
// huge text never lays all of it out.
bool TextRunWiderThan(int first, int count, float width, const TextRunWidthFn &measure);

// The 1-based first visible unit after the caret moved, from the current one: the text scrolls
// right (in steps of 500, 100, 50 or 10 units while the rest up to the caret stays too wide,
// else 1) until the text from the first visible unit to the caret fits; a caret left of the
// first visible unit becomes the first visible one (at least 1). Caret and First are clamped.
int ScrollFirstVisible(int first_visible, int caret, int text_length, const TextWiderFromFn &wider);

// Width of the visible text up to caret index A (from the first visible unit): 0 for A below it.
using TextWidthToFn = std::function<float(int caret_index)>;

// The caret index nearest to X (measured from where the visible text starts), rounding at the
// middle of a unit; never below First - 1 or beyond TextLength.
int CaretIndexAtX(float x, int first_visible, int text_length, const TextWidthToFn &width_to);
