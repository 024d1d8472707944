#pragma once
// TkpMemo: the multi-line text editor, a scroll box whose content it paints with its lines, the
// selection and the caret. The whole text is one wide string; the displayed lines come from the
// line model (kp_memo_lines.h), re-broken in full only when the wrap width, the font or WordWrap
// changed, and locally after each edit. Edits made with the undo option go on the undo stack
// (kp_action_stack.h); any other change of the text empties it, since its indexes would no
// longer fit.
//
// Keys: Enter and typed characters edit unless ReadOnly, Backspace and Delete take a CR LF pair
// as one, the arrows, Home, End and the page keys move the caret (with Shift they select),
// Ctrl+A, C, V and X (Ctrl alone) select all, copy, paste and cut. Undo is reached from the
// context menu and scripts only. The clipboard is the window system's, or one kept in memory
// when the program has none.
//
// Positions from scripts (InsertAfter, DeleteFrom, TextPosToPos, the caret) are clamped to the
// text; out-of-range line indexes give empty lines and width 0.
//
// An unfocused memo shows its selection only with HideSelection off.

#include "vector/controls/kp_action_stack.h"
#include "vector/controls/kp_memo_lines.h"
#include "vector/controls/kp_scroll_box.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/graphics/kp_wide_strings.h"

#include <vector>

class TkpBrush;
class TkpCanvas;
class TkpFont;
class TkpMemo;
class TkpWideStringList;
class TPopupMenu;

TAMSEL_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase);

using TSelArea = std::vector<TkpRect>;

// The memo's displayed lines as a string list (with WordWrap one paragraph may be several).
class TkpMemoLines : public TkpWideStrings {
  TAMSEL_CLASS(TkpMemoLines, TkpWideStrings)
public:
  explicit TkpMemoLines(TkpMemo *memo = nullptr);
  WideString Get(int index) const override;
  int GetCount() const override;
  void SetUpdateState(bool updating) override;
  // Each edits the memo's text, then runs its Change.
  void Insert(int index, const WideString &s) override;
  void Delete(int index) override;
  void Clear() override;

private:
  TWeakRef<TkpMemo> m_memo;
};

class TkpMemo : public TkpScrollBox, public IkpUndoTarget, public IplTextCaret {
  TAMSEL_CLASS(TkpMemo, TkpScrollBox)
public:
  explicit TkpMemo(TComponent *owner);
  ~TkpMemo() override;

  // --- published -----------------------------------------------------------------------------
  const WideString &Text() const { return m_lines.Text(); }
  // Stores a changed, valid text (converted by CharCase) and breaks it again; the undo stack is
  // emptied.
  virtual void SetText(const WideString &Value);
  TkpWideStrings *Lines() const;
  void SetLines(const TkpWideStrings *value);
  TkpFont *Font() const { return m_font.get(); }
  void SetFont(const TkpFont *value);
  TkpTextAlign TextAlign() const { return m_text_align; }
  void SetTextAlign(TkpTextAlign value) { StoreRepaint(m_text_align, value); }
  bool WordWrap() const { return m_lines.WordWrap(); }
  void SetWordWrap(bool value);
  bool ReadOnly() const { return m_read_only; }
  void SetReadOnly(bool value) { m_read_only = value; }
  // 0: no limit.
  int MaxLength() const { return m_max_length; }
  void SetMaxLength(int value) { m_max_length = value; }
  // Applies to texts set or typed from now on; the stored text stays as it is.
  TEditCharCase CharCase() const { return m_char_case; }
  void SetCharCase(TEditCharCase value) { m_char_case = value; }
  bool HideSelection() const { return m_hide_selection; }
  void SetHideSelection(bool value) { StoreRepaint(m_hide_selection, value); }
  bool AutoSelect() const { return m_auto_select; }
  void SetAutoSelect(bool value) { m_auto_select = value; }
  TNotifyEvent OnChange;
  TNotifyEvent OnChangeTracking;

  // --- caret and selection -------------------------------------------------------------------
  TCaretPosition CaretPosition() const { return m_caret; }
  // The line clamped to the lines, Pos to the line's characters; scrolls the caret into view.
  void SetCaretPosition(TCaretPosition value);
  int SelStart() const;
  void SetSelStart(int value);
  int SelLength() const;
  void SetSelLength(int value);
  WideString SelText() const;
  TCaretPosition SelectionBegin() const;
  TCaretPosition SelectionEnd() const;
  bool HasSelection() const { return m_selected; }
  void GoToTextBegin();
  void GoToTextEnd();
  void GoToLineBegin();
  void GotoLineEnd();
  void SelectAll();
  // From the word's start through the spaces after it.
  void SelectWord();
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void UnDo();
  TEdtActionStack *ActionStack() const { return m_undo; }

  // --- lines and positions -------------------------------------------------------------------
  // Round(Font.Size x 1.25), at least 1.
  int LineHeight() const;
  float TextWidth(WideStringView text) const;
  int GetLineCount() const { return m_lines.GetLineCount(); }
  WideString GetLine(int index) const { return m_lines.GetLine(index); }
  WideString GetLineWithBreak(int index) const { return m_lines.GetLineWithBreak(index); }
  float lineWidth(int index) const { return m_lines.LineWidth(index); }
  // One entry per hard line, refilled on every read; owned by the memo.
  TkpWideStringList *UnwrapLines();
  int PosToTextPos(TCaretPosition pos) const { return m_lines.PosToTextPos(pos); }
  TCaretPosition TextPosToPos(int index) override { return m_lines.TextPosToPos(index); }
  TCaretPosition MovePosition(TCaretPosition pos, int count) const {
    return m_lines.MovePosition(pos, count);
  }
  TCaretPosition NextWordPosition(TCaretPosition pos) const {
    return m_lines.NextWordPosition(pos);
  }
  TCaretPosition WordStartPosition(TCaretPosition pos) const {
    return m_lines.WordStartPosition(pos);
  }
  const TkpMemoLineModel &LineModel() const { return m_lines; }
  // The point of a caret position in the memo's local coordinates (scrolling included).
  TkpPoint GetPositionPoint(TCaretPosition pos);
  // The caret position nearest a point in the memo's local coordinates.
  TCaretPosition PointToPosition(const TkpPoint &point);
  float VisibleLineCount() const;

  // --- editing -------------------------------------------------------------------------------
  // Inserts at Position (clamped), cut to the room MaxLength leaves.
  void InsertAfter(TCaretPosition Position, const WideString &Fragment,
                   TInsertOptions Options) override;
  // Deletes Count characters from Position (both clamped); a CR LF pair is never split.
  void DeleteFrom(TCaretPosition Position, int Count, TDeleteOptions Options) override;
  const WideString &UndoText() const override { return Text(); }
  void InsertLine(int index, const WideString &s);
  void DeleteLine(int index);
  void Clear() { SetText(WideString()); }
  void SetUpdating(bool value);

  // --- virtual operations --------------------------------------------------------------------
  Variant GetData() const override;
  void SetData(const Variant &value) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) override;
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  void ContextMenu(const TkpPoint &screen_point) override;
  void EnterFocus() override;
  void KillFocus() override;
  void ApplyStyle() override;
  // The lines' height and, without WordWrap, the widest line's width; re-breaks the text when
  // the wrap width changed.
  void GetContentBounds(TkpRect &bounds) override;
  void ContentPaint(TkpCanvas *canvas, const TkpRect &rect) override;
  // The selection's rectangles in the memo's local coordinates, one per line in view.
  virtual void GetSelArea(TSelArea &area);
  virtual void DrawPasswordChar(const TkpRect &) {}
  virtual void CreatePopupMenu();
  virtual void UpdatePopupMenuItems();
  virtual void Change();
  virtual bool ValidText(const WideString &) { return true; }
  virtual void DoChangeTracking();
  virtual void FontChanged();

  // IplTextCaret.
  TkpPoint GetImeCaretPoint() override { return GetPositionPoint(m_caret); }
  TkpFont *GetImeFont() override { return m_font.get(); }

  TPopupMenu *MemoMenu() const { return m_menu; }
  TkpBrush *FontFill() const { return m_font_fill.get(); }
  TkpBrush *SelectionFill() const { return m_selection_fill.get(); }

protected:
  // The style's text colour gives way to the font's own (the widget library's memo).
  bool UseFontColor() const { return m_use_font_color; }
  void SetUseFontColor(bool value) { m_use_font_color = value; }
  // Whether the selection is painted now.
  bool ShowSelection() const;
  // Scrolls the caret into view (with Scroll) and places the caret object.
  void UpdateCaret(bool scroll);

private:
  friend class TkpMemoLines;
  void FontNotify(TObject *) { FontChanged(); }
  // After an edit of the model: the text-change steps of SetText.
  void TextEdited();
  // Every change the stack did not record empties it (its own undo steps excepted).
  void ForgetUndo();
  void MoveCaretVertical(int delta);
  void ExtendSelection(TCaretPosition to);
  void ReplaceSelectionWith(const WideString &text);
  void SelectToMouse();
  void ScrollIntoView();
  void Realigned();
  TkpRect ViewportRect() const;
  // A caret position in the content's coordinates (the text's own).
  TkpPoint ContentPoint(TCaretPosition pos) const;
  // The position on Line nearest X (content coordinates), looking no further right than Right.
  int PosAtX(int line, float x, float right) const;
  // Breaks the whole text at the viewport's width; caret and selection keep their indexes.
  void Rewrap();
  // The content's origin in the memo's coordinates.
  TkpPoint ContentOrigin() const;
  float AlignShift(int line) const;
  TkpCanvas *MeasureCanvas() const;
  WideString Cased(WideStringView text) const;

  TkpMemoLineModel m_lines;
  TOwned<TkpFont> m_font;
  TOwned<TkpBrush> m_font_fill;
  TOwned<TkpBrush> m_selection_fill;
  TkpMemoLines *m_lines_view = nullptr;          // owned
  TEdtActionStack *m_undo = nullptr;             // owned
  TkpWideStringList *m_unwrap_lines = nullptr;   // owned, made on first use
  TPopupMenu *m_menu = nullptr;                  // owned through the component tree
  mutable TkpCanvas *m_measure_canvas = nullptr; // owned, made on first use
  TCaretPosition m_caret;
  TCaretPosition m_anchor, m_moving_end;
  TkpPoint m_last_mouse;
  float m_wrapped_at = -1; // the wrap width of the last full break
  TkpTextAlign m_text_align = plTextAlignNear;
  TEditCharCase m_char_case = ecNormal;
  int m_max_length = 0;
  bool m_selected = false;
  bool m_modified = false;
  bool m_updating = false;
  bool m_mouse_selecting = false;
  bool m_read_only = false;
  bool m_hide_selection = true;
  bool m_auto_select = true;
  bool m_use_font_color = false;
  bool m_applying_style = false;
};

class TkpHudMemo : public TkpMemo {
  TAMSEL_CLASS(TkpHudMemo, TkpMemo)
public:
  using TkpMemo::TkpMemo;
};
