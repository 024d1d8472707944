// TkpMemo: properties, the edit primitives, the lines view and the undo hook. Input is in
// kp_memo_input.cpp, positions and painting in kp_memo_paint.cpp.

#include "vector/controls/kp_memo.h"

#include "forms/cursors.h"
#include "forms/menus.h"
#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <algorithm>
#include <climits>

// --- lines view ----------------------------------------------------------------------------------

TkpMemoLines::TkpMemoLines(TkpMemo *memo) : m_memo(memo) {}

// The view reaches the memo through a reference that can come back null; reads then give an empty
// line or a count of 0, and edits do nothing.
WideString TkpMemoLines::Get(int index) const {
  TkpMemo *memo = m_memo.Get();
  return memo ? memo->GetLine(index) : WideString();
}

int TkpMemoLines::GetCount() const {
  TkpMemo *memo = m_memo.Get();
  return memo ? memo->GetLineCount() : 0;
}

// Passes the state on to the memo, whose edits skip their own layout while it is updating.
void TkpMemoLines::SetUpdateState(bool updating) {
  TkpWideStrings::SetUpdateState(updating);
  if (TkpMemo *memo = m_memo.Get())
    memo->SetUpdating(updating);
}

void TkpMemoLines::Insert(int index, const WideString &s) {
  if (TkpMemo *memo = m_memo.Get()) {
    // The edit fires OnChangeTracking, whose handler may free the memo, so the reference is read
    // again before Change.
    memo->InsertLine(index, s);
    if ((memo = m_memo.Get()))
      memo->Change();
  }
}

void TkpMemoLines::Delete(int index) {
  if (TkpMemo *memo = m_memo.Get()) {
    memo->DeleteLine(index);
    if ((memo = m_memo.Get()))
      memo->Change();
  }
}

void TkpMemoLines::Clear() {
  if (TkpMemo *memo = m_memo.Get()) {
    memo->Clear();
    if ((memo = m_memo.Get()))
      memo->Change();
  }
}

TAMSEL_PUBLISH(TkpMemoLines, b) {}

// --- memo ----------------------------------------------------------------------------------------

TkpMemo::TkpMemo(TComponent *owner)
    : TkpScrollBox(owner), m_font(MakeOwned<TkpFont>()),
      m_font_fill(MakeOwned<TkpBrush>(plBrushSolid, 0xFF000000u)),
      m_selection_fill(MakeOwned<TkpBrush>(plBrushSolid, 0x802A8ADFu)) {
  // m_lines measures text through this callback, which leads to MeasureCanvas and so to the memo's
  // font.
  m_lines.SetWidthFunction([this](WideStringView text) { return TextWidth(text); });
  m_font->OnChange = TNotifyEvent::Bind<&TkpMemo::FontNotify>(this);
  m_lines_view = new TkpMemoLines(this);
  m_undo = new TEdtActionStack(this);
  SetCanFocused(true);
  SetCursor(crIBeam);
  SetAutoCapture(true);
  SetSizeWithoutChange(100, Height());
  CreatePopupMenu();
}

// These objects are held by plain pointers, so they are freed by hand. The measuring canvas goes
// back to the canvas class, which also creates it.
TkpMemo::~TkpMemo() {
  TObject::Free(m_unwrap_lines);
  TObject::Free(m_undo);
  TObject::Free(m_lines_view);
  if (m_measure_canvas)
    SceneCanvasClass().Free(m_measure_canvas);
}

WideString TkpMemo::Cased(WideStringView text) const {
  switch (m_char_case) {
  case ecUpperCase:
    return WideUpperCase(text);
  case ecLowerCase:
    return WideLowerCase(text);
  default:
    return WideString(text);
  }
}

// The comparison uses Value before its case is changed: with ecUpperCase, setting "abc" over "ABC"
// is not seen as equal and loads the text again.
void TkpMemo::SetText(const WideString &Value) {
  if (!ValidText(Value) || Value == Text())
    return;
  const TWeakRef<TkpMemo> self(this);
  // The wrap width is set before the text, so the new lines are broken at the present client
  // width.
  m_wrapped_at = ClientWidth();
  m_lines.SetWrapWidth(m_wrapped_at);
  m_lines.SetText(Cased(Value));
  m_selected = false;
  m_anchor = m_moving_end = {};
  // Recorded edits refer to offsets in the old text, so they are dropped along with the selection.
  ForgetUndo();
  if (!m_updating)
    Realigned();
  if (!self.Get())
    return;
  SetCaretPosition(m_caret); // clamped to the new text
  TextEdited();
}

// Setting m_modified is what lets a later Change go through. The tracking handler runs first and
// may free the memo, hence the check.
void TkpMemo::TextEdited() {
  const TWeakRef<TkpMemo> self(this);
  DoChangeTracking();
  if (self.Get()) {
    m_modified = true;
    Repaint();
  }
}

// While the stack is rolling back, the edits come from the stack itself, and clearing it then
// would drop the entries it is working through.
void TkpMemo::ForgetUndo() {
  if (!m_undo->RollingBack())
    m_undo->Clear();
}

TkpWideStrings *TkpMemo::Lines() const { return m_lines_view; }

void TkpMemo::SetLines(const TkpWideStrings *value) {
  // The memo's own view is refused because it would be both source and target of the copy.
  if (value && value != m_lines_view)
    m_lines_view->Assign(value);
}

void TkpMemo::SetFont(const TkpFont *value) {
  if (value)
    m_font->Assign(value);
}

void TkpMemo::FontChanged() {
  if (HasState(csLoading))
    return;
  const TWeakRef<TkpMemo> self(this);
  // The measuring canvas gets the new font before Rewrap, since line breaks are computed from its
  // widths.
  if (m_measure_canvas)
    m_measure_canvas->Font()->Assign(m_font.get());
  Guarded([&] { ApplyStyle(); }, this);
  if (!self.Get())
    return;
  Rewrap();
  if (!m_updating)
    Realigned();
  if (self.Get())
    UpdateCaret(false);
}

void TkpMemo::SetWordWrap(bool value) {
  if (value == m_lines.WordWrap())
    return;
  m_lines.SetWordWrap(value);
  Rewrap();
  const TWeakRef<TkpMemo> self(this);
  if (!m_updating)
    Realigned();
  if (self.Get())
    UpdateCaret(false);
}

// This is a flag and not a counter: the first false ends the update, however many times true was
// set. Edits made meanwhile leave their layout to the single Realigned here.
void TkpMemo::SetUpdating(bool value) {
  m_updating = value;
  if (!value)
    Realigned();
}

void TkpMemo::Realigned() {
  Realign();
  Repaint();
}

// The memo owns the list and refills the same one on each call, so a caller must not free it, and
// a result kept from an earlier call changes with the next.
TkpWideStringList *TkpMemo::UnwrapLines() {
  if (!m_unwrap_lines)
    m_unwrap_lines = new TkpWideStringList();
  m_unwrap_lines->SetTextStr(Text());
  return m_unwrap_lines;
}

TkpCanvas *TkpMemo::MeasureCanvas() const {
  // Created on first use, and tried again on the next call if that fails. Callers must expect
  // null; TextWidth then reports 0.
  if (!m_measure_canvas) {
    const TkpCanvasClass &cls = SceneCanvasClass();
    if (!cls.Create)
      return nullptr;
    m_measure_canvas = cls.Create(1, 1);
    if (m_measure_canvas)
      m_measure_canvas->Font()->Assign(m_font.get());
  }
  return m_measure_canvas;
}

float TkpMemo::TextWidth(WideStringView text) const {
  // Empty text is answered without creating a canvas.
  if (text.empty())
    return 0;
  TkpCanvas *canvas = MeasureCanvas();
  return canvas ? canvas->TextWidth(WideString(text)) : 0.0f;
}

int TkpMemo::LineHeight() const {
  // A font size of 12 gives 15. The upper bound of 1 << 20 keeps the result of an extreme size
  // within int.
  const double size = m_font->Size();
  // At least 1: a font of size 0 would give 0, and positions divide by it.
  return static_cast<int>(std::clamp<int64_t>(Round(size * 1.25), 1, 1 << 20));
}

// --- caret and selection -------------------------------------------------------------------------

void TkpMemo::SetCaretPosition(TCaretPosition value) {
  const int count = GetLineCount();
  value.Line = count > 0 ? std::clamp(value.Line, 0, count - 1) : 0;
  value.Pos = std::clamp(value.Pos, 0, m_lines.LineLength(value.Line));
  m_caret = value;
  UpdateCaret(true);
}

// The ends are compared as text offsets, since a selection made backwards has its moving end
// first. SelectionEnd uses the same test, so the two always return opposite ends, even on a tie.
TCaretPosition TkpMemo::SelectionBegin() const {
  return PosToTextPos(m_anchor) <= PosToTextPos(m_moving_end) ? m_anchor : m_moving_end;
}

TCaretPosition TkpMemo::SelectionEnd() const {
  return PosToTextPos(m_anchor) <= PosToTextPos(m_moving_end) ? m_moving_end : m_anchor;
}

// Without a selection this is the caret's offset, and SelLength is 0 whatever the stored ends are.
int TkpMemo::SelStart() const {
  return m_selected ? PosToTextPos(SelectionBegin()) : PosToTextPos(m_caret);
}

// Moves only the anchor. SetSelLength counts from it, so the start has to be set before the
// length.
void TkpMemo::SetSelStart(int value) { m_anchor = m_lines.TextPosToPos(value); }

int TkpMemo::SelLength() const {
  return m_selected ? PosToTextPos(SelectionEnd()) - PosToTextPos(SelectionBegin()) : 0;
}

void TkpMemo::SetSelLength(int value) {
  // Added in 64 bits and clamped before narrowing, so a large value cannot overflow; anchor 5 with
  // value -10 ends at 0.
  const int64_t end = int64_t{PosToTextPos(m_anchor)} + value;
  m_moving_end = m_lines.TextPosToPos(static_cast<int>(std::clamp<int64_t>(end, 0, INT_MAX)));
}

WideString TkpMemo::SelText() const {
  const int length = SelLength();
  if (length <= 0)
    return WideString();
  return Text().substr(static_cast<size_t>(PosToTextPos(SelectionBegin())),
                       static_cast<size_t>(length));
}

// The GoTo moves write m_caret directly, without the clamping and UpdateCaret(true) of
// SetCaretPosition.
void TkpMemo::GoToTextBegin() { m_caret = {}; }

void TkpMemo::GoToTextEnd() {
  const int count = GetLineCount();
  m_caret = count > 0 ? TCaretPosition{count - 1, m_lines.LineLength(count - 1)} : TCaretPosition{};
}

void TkpMemo::GoToLineBegin() { m_caret.Pos = 0; }

void TkpMemo::GotoLineEnd() { m_caret.Pos = m_lines.LineLength(m_caret.Line); }

// The selection is stored backwards, with the anchor and the caret at the end of the text and the
// moving end at its start; SelectionBegin and SelectionEnd put them in order.
void TkpMemo::SelectAll() {
  GoToTextEnd();
  m_anchor = m_caret;
  m_moving_end = {};
  m_selected = true;
  Repaint();
}

void TkpMemo::SelectWord() {
  m_anchor = WordStartPosition(m_caret);
  m_moving_end = NextWordPosition(m_caret);
  m_selected = true;
  Repaint();
}

// Keeps the anchor, which must already be set, and does not repaint.
void TkpMemo::ExtendSelection(TCaretPosition to) {
  m_moving_end = to;
  m_selected = true;
}

// Removes the selected text itself as an edit that can be undone; a read-only memo is left alone.
void TkpMemo::ClearSelection() {
  if (!m_read_only)
    DeleteFrom(SelectionBegin(), SelLength(), doMoveCaret | doCanUndo);
}

void TkpMemo::UnDo() { m_undo->RollBackAction(); }

// --- editing -------------------------------------------------------------------------------------

void TkpMemo::InsertAfter(TCaretPosition Position, const WideString &Fragment,
                          TInsertOptions Options) {
  Guarded(
      [&] {
        // Taken as text offsets before the edit, because line and column pairs may name other
        // places once the lines have changed.
        const int caret = PosToTextPos(m_caret);
        const int at = PosToTextPos(Position);
        // A rollback must restore the exact text, so its fragment keeps the case it has.
        WideString fragment = m_undo->RollingBack() ? Fragment : Cased(Fragment);
        // The undo stack puts back what was there: no cut, so nothing is lost.
        if (m_max_length > 0 && !m_undo->RollingBack()) {
          // With MaxLength 10 and 8 characters present, a fragment of 5 keeps its first 2. If the
          // text is already over the limit, room is negative and clamps to 0.
          const int64_t room = int64_t{m_max_length} - m_lines.Length();
          fragment.resize(static_cast<size_t>(
              std::clamp<int64_t>(room, 0, static_cast<int64_t>(fragment.size()))));
        }
        // A fragment cut to nothing records no undo step and notifies no one.
        if (fragment.empty())
          return;
        // Recorded after the cut, so the step covers just the characters that go in. Without
        // ioCanUndo the history is dropped, because its offsets would no longer fit the text.
        if (Options & ioCanUndo)
          m_undo->FragmentInserted(at, static_cast<int>(fragment.size()),
                                   (Options & ioUnDoPairedWithPriv) != 0);
        else
          ForgetUndo();
        const int length = static_cast<int>(fragment.size());
        m_lines.Insert(at, fragment);
        // The inserted text becomes the selection, with the caret at its end.
        if (Options & ioSelected) {
          m_anchor = TextPosToPos(at);
          m_moving_end = TextPosToPos(at + length);
          m_selected = true;
          SetCaretPosition(m_moving_end);
        } else if (!HasState(csLoading)) {
          // The caret follows only an insertion at or before it.
          SetCaretPosition(TextPosToPos(at <= caret ? caret + length : caret));
          UpdateCaret(false);
        }
        if (!m_updating)
          Realigned();
        TextEdited();
      },
      this);
}

void TkpMemo::DeleteFrom(TCaretPosition Position, int Count, TDeleteOptions Options) {
  Guarded(
      [&] {
        const WideString &text = Text();
        const int n = static_cast<int>(text.size());
        const int caret = PosToTextPos(m_caret);
        int index = PosToTextPos(Position);
        // The count is limited to what follows index, so a caller may pass more than is left; a
        // negative count becomes 0.
        int count = static_cast<int>(std::clamp<int64_t>(Count, 0, n - index));
        // Line breaks are never split.
        if (count > 0 && text[index + count - 1] == u'\r' && index + count < n &&
            text[index + count] == u'\n')
          ++count;
        // In "ab\r\ncd", deleting 1 character at offset 3 would take only the line feed; the start
        // moves back to 2 and the count grows to 2. The test above extends the other end: 2
        // characters at offset 1 become 3.
        if (index > 0 && index < n && text[index] == u'\n' && text[index - 1] == u'\r') {
          --index;
          count = std::min(count + 1, n - index);
        }
        // Read before the deletion, while the stored ends still match the text.
        const bool had_selection = m_selected && SelLength() != 0;
        if (count > 0) {
          // The fragment is copied for the undo stack while the text still holds it;
          // m_lines.Delete comes after.
          if (Options & doCanUndo)
            m_undo->FragmentDeleted(
                index + 1, text.substr(static_cast<size_t>(index), static_cast<size_t>(count)));
          else
            ForgetUndo();
          m_lines.Delete(index, count);
        }
        if ((Options & doMoveCaret) || had_selection) {
          m_selected = false;
          SetCaretPosition(TextPosToPos(index));
        } else if (count > 0) {
          // Deleting 4 characters at 10 leaves a caret at 8 in place, moves one at 12, inside the
          // cut, to 10, and one at 20 to 16.
          SetCaretPosition(TextPosToPos(caret <= index ? caret : std::max(index, caret - count)));
        }
        // The caret may have moved even so, but unchanged text needs no layout and no tracking
        // event.
        if (count == 0)
          return;
        if (!m_updating)
          Realigned();
        TextEdited();
      },
      this);
}

// Line edits pass no options, so they cannot be undone and they clear the history. An index past
// the end appends a line.
void TkpMemo::InsertLine(int index, const WideString &s) {
  const int count = GetLineCount();
  if (index < count) {
    InsertAfter({index, 0}, s + u"\r\n", 0);
  } else if (index <= 0 || count == 0) {
    InsertAfter({index, 0}, s, 0);
  } else {
    const int last = count - 1;
    // The new line brings its own break in front: adding "c" after "a\r\nb" inserts "\r\nc" at the
    // end.
    InsertAfter({last, static_cast<int>(GetLineWithBreak(last).size())}, u"\r\n" + s, 0);
  }
}

void TkpMemo::DeleteLine(int index) {
  const int count = GetLineCount();
  if (index < 0 || index >= count)
    return;
  int start = 0, length = 0;
  // The start counts from 1, hence the start - 1 wherever it is used as an offset.
  m_lines.GetLineRange(index, start, length);
  if (index + 1 < count) {
    DeleteFrom(TextPosToPos(start - 1), length, 0);
  } else if (index > 0) {
    // The last line goes with the break that ends the line before it.
    const int before = PosToTextPos({index - 1, m_lines.LineLength(index - 1)});
    // For "ab\r\ncd" the range is start 5, length 2, and before is 2, so 4 characters go from
    // offset 2 and "ab" is left.
    DeleteFrom(TextPosToPos(before), start - 1 + length - before, 0);
  } else {
    // The only line is emptied, as there is no neighbouring break to take with it.
    DeleteFrom({0, 0}, length, 0);
  }
}

// --- change notifications ------------------------------------------------------------------------

void TkpMemo::Change() {
  // Does nothing until TextEdited has marked the text as modified. Bound controls are updated
  // before OnChange fires, and as that can free the memo, it is checked in between.
  if (!m_modified)
    return;
  const TWeakRef<TkpMemo> self(this);
  if (!BoundControls().empty())
    UpdateBoundControls();
  if (self.Get())
    FireHandler(OnChange, TkpHandler::OnChange_);
}

void TkpMemo::DoChangeTracking() {
  if (!HasState(csLoading))
    FireHandler(OnChangeTracking, [] { return true; }); // no script routine of its own
}

Variant TkpMemo::GetData() const { return Variant(Text()); }

// A null or empty variant clears the text. Going through SetText means the selection and the undo
// history are reset too.
void TkpMemo::SetData(const Variant &value) {
  SetText(value.IsNull() || value.IsEmpty() ? WideString() : value.ToWideString());
}

TAMSEL_PUBLISH(TkpMemo, b) {
  // The defaults of CanFocused and Cursor repeat what the constructor sets, so each pair has to
  // change together.
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Integer("Cursor", &Self::Cursor, &Self::SetCursor).Default(crIBeam);
  b.WideText("Text", &Self::Text, &Self::SetText);
  // Lines shows the same content as Text, so it is marked as not stored and the content is kept
  // once.
  b.Object("Lines", &Self::Lines, &Self::SetLines).Stored(false);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignNear);
  b.Bool("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false);
  b.Bool("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false);
  b.Integer("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0);
  b.Enum("CharCase", &Self::CharCase, &Self::SetCharCase).Default(ecNormal);
  b.Bool("HideSelection", &Self::HideSelection, &Self::SetHideSelection).Default(true);
  b.Bool("AutoSelect", &Self::AutoSelect, &Self::SetAutoSelect).Default(true);
  b.Event("OnChange", &Self::OnChange);
  b.Event("OnChangeTracking", &Self::OnChangeTracking);
}

TAMSEL_PUBLISH(TkpHudMemo, b) {}
