#pragma once
// The memo's line model, apart from any window: the whole text, the 1-based starts of its
// displayed lines, conversions between caret positions and text indexes, and moves by
// characters and words. Widths come from an injected function (the memo measures in its font).
//
// Paragraphs end at CR LF, a lone CR or a lone LF. With WordWrap a paragraph wider than the wrap
// width is broken by characters: the character at which the measure first overflows begins the
// next line; the paragraph's last two characters never start one. An edit re-breaks only the
// paragraphs it touches (from the paragraph before the edit when the edit starts right after a
// line break, since a CR and an LF may join or part there), which gives the same starts as
// breaking the whole text again.
//
// Indexes and positions from outside are clamped to the text; nothing here fails.

#include "rtl/wide_string.h"

#include <functional>
#include <vector>

struct TCaretPosition {
  int Line = 0; // displayed line, 0-based
  int Pos = 0;  // characters before the caret on that line
  bool operator==(const TCaretPosition &) const = default;
};
TCaretPosition ComposeCaretPos(int line, int pos);

using TLinesBegs = std::vector<int>;

class TkpMemoLineModel {
public:
  // The width of a piece of text in the memo's font. A width that is not a number counts as 0.
  using WidthFunction = std::function<float(WideStringView)>;

  // Without a function every text is 0 wide: paragraphs never wrap.
  void SetWidthFunction(WidthFunction measure) { m_measure = std::move(measure); }
  // These only store; UpdateLines applies them.
  bool WordWrap() const { return m_word_wrap; }
  void SetWordWrap(bool value) { m_word_wrap = value; }
  float WrapWidth() const { return m_wrap_width; }
  void SetWrapWidth(float value) { m_wrap_width = value; }

  const WideString &Text() const { return m_text; }
  int Length() const { return static_cast<int>(m_text.size()); }
  const TLinesBegs &LineStarts() const { return m_starts; }

  // Replaces the text and breaks all of it.
  void SetText(WideString text);
  // Breaks the whole text again (after a change of width, font or WordWrap).
  void UpdateLines();
  // Inserts Fragment before the 0-based Index (clamped into the text) and re-breaks locally.
  // Returns the index used.
  int Insert(int index, WideStringView fragment);
  // Deletes up to Count characters from the 0-based Index (both clamped) and re-breaks locally.
  // Returns the number deleted.
  int Delete(int index, int count);

  // 0 for an empty text.
  int GetLineCount() const { return static_cast<int>(m_starts.size()); }
  // The 1-based start and the length of a line's stretch (its break included): (1, 0) without
  // lines, (0, 0) for an index out of range.
  void GetLineRange(int index, int &start, int &length) const;
  WideString GetLineWithBreak(int index) const;
  // Without one trailing LF and then one trailing CR; empty out of range.
  WideString GetLine(int index) const;
  int LineLength(int index) const;
  // The line's width in the memo's font; 0 out of range.
  float LineWidth(int index) const;

  // The 0-based text index of a position; the line is clamped to the lines, Pos to its stretch.
  int PosToTextPos(TCaretPosition pos) const;
  // The position of a 0-based text index (clamped into the text); (0, 0) without lines.
  TCaretPosition TextPosToPos(int index) const;
  // Count characters on (a CR LF pair is one step back; forwards the LF counts as a step of its
  // own), clamped to the text.
  TCaretPosition MovePosition(TCaretPosition pos, int count) const;
  // Only a space separates words. Past the current word and the spaces after it, or to the next
  // line's start from a line's end.
  TCaretPosition NextWordPosition(TCaretPosition pos) const;
  // Back over spaces and then the word, or to the previous line's end from a line's start.
  TCaretPosition WordStartPosition(TCaretPosition pos) const;

  // The widest displayed line (the first of equals); -1 without lines.
  int WidestLine() const;
  int FindWidestLine() const;

private:
  float Measure(WideStringView text) const;
  // Appends the starts of the displayed lines after the first of the paragraph at 0-based
  // First of Length characters; returns its width.
  float BreakParagraph(int first, int length, TLinesBegs &starts) const;
  // Re-breaks from the paragraph start From (0-based) until a break at or after EditEnd (new
  // text); the old starts after it move by Delta.
  void Rebreak(int from, int edit_end, int delta);
  // The line holding 1-based text index Index1 by bisection.
  int LineOf(int index1) const;
  // The 0-based start of the paragraph holding the 0-based index.
  int ParagraphStart(int index) const;

  WideString m_text;
  TLinesBegs m_starts;
  WidthFunction m_measure;
  float m_wrap_width = 0;
  bool m_word_wrap = false;
  mutable int m_widest = 0;
  mutable float m_widest_width = 0;
  mutable bool m_widest_stale = false;
};
