#pragma once
// TkpCustomTextBox: the toolkit's single-line text editor. It draws its text into its style's
// "content" part (colours from the "foreground" and "selection" brush parts), keeps a caret and a
// selection, scrolls the text sideways to keep the caret in view, edits by keys and mouse, talks
// to the window system's clipboard, offers a context menu, shows dots in password mode and
// filters typed characters. Its look variants, the clear-button box and the grid's text cell
// add only their style; the number and spin boxes derive from it (kp_number_box.h).
//
// Caret and selection: SelStart, SelLength and CaretPosition take anything a script stores; every
// edit clamps the selection into the text first (text_caret_moves.h), so no insert or delete
// reaches outside it. The whole text is never measured for a key: what the alignment needs is
// whether the text fits, learnt from its beginning and kept until the text, font or width change.

#include "vector/core/kp_control.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/graphics/text_caret_moves.h"

#include <cstdint>

class TkpBrush;
class TkpFont;
class TPopupMenu;

class TkpCustomTextBox : public TkpControl, public IplTextCaret {
  TAMSEL_CLASS(TkpCustomTextBox, TkpControl)
public:
  explicit TkpCustomTextBox(TComponent *owner);
  ~TkpCustomTextBox() override;

  const WideString &Text() const { return m_text; }
  // Nothing when equal; else stores, pulls a caret beyond the end back to it, tells
  // OnChangeTracking, marks the text modified and repaints.
  virtual void SetText(const WideString &value);
  TkpFont *Font() const { return m_font.get(); }
  void SetFont(const TkpFont *value);
  TkpBrush *FontFill() const { return m_font_fill.get(); }
  void SetFontFill(const TkpBrush *value);
  TkpBrush *SelectionFill() const { return m_selection_fill.get(); }
  void SetSelectionFill(const TkpBrush *value);
  TkpTextAlign TextAlign() const { return m_text_align; }
  void SetTextAlign(TkpTextAlign value) { StoreRepaint(m_text_align, value); }
  bool ReadOnly() const { return m_read_only; }
  void SetReadOnly(bool value) { m_read_only = value; }
  // The longest text typing and pasting may make (0: no limit); a longer text already there stays.
  int32_t MaxLength() const { return m_max_length; }
  void SetMaxLength(int32_t value) { m_max_length = value; }
  bool Password() const { return m_password; }
  void SetPassword(bool value) { StoreRepaint(m_password, value); }
  // When not empty, the only characters typing may insert.
  const WideString &FilterChar() const { return m_filter_char; }
  void SetFilterChar(const WideString &value) { m_filter_char = value; }
  bool ShowCaret() const { return m_show_caret; }
  void SetShowCaret(bool value) { m_show_caret = value; }

  int32_t CaretPosition() const { return m_caret.CaretPosition; }
  // Clamped into the text; scrolls the text to show the caret and places the drawn caret.
  void SetCaretPosition(int32_t value);
  int32_t SelStart() const { return m_caret.SelStart(); }
  void SetSelStart(int32_t value);
  int32_t SelLength() const { return m_caret.SelLength(); }
  void SetSelLength(int32_t value);
  // The selected text, its range clamped into the text.
  WideString SelText() const;
  // The selection as it is edited: clamped into the text.
  TextRange Selection() const;
  // The 1-based index of the first character shown.
  int32_t FirstVisibleChar() const { return m_first_visible; }

  // The selection to the clipboard (a password box puts "Do not peek" there instead).
  void CopyToClipboard();
  // The clipboard's text inserted as if typed, unless read-only. The text arrives on the event
  // loop; the box may be gone by then, and then nothing happens.
  void PasteFromClipboard();
  void ClearSelection();
  void CutToClipboard();
  void SelectAll();
  // The style's "content" part's rectangle in the box's coordinates, else the local rectangle.
  TkpRect ContentRect();
  // The x (in the box) of the caret placed before character Index.
  float GetCharX(int32_t index);

  // The edit is confirmed: when the text was modified since the focus came, the bound controls,
  // OnChange and the "OnChange_" routine.
  virtual void Change();
  virtual void FontChanged();
  virtual void DoChangeTracking();
  bool Modified() const { return m_modified; }
  void SetModified(bool value) { m_modified = value; }
  bool KeepFontColor() const { return m_keep_font_color; }

  Variant GetData() const override;
  // Null empties the text, a date shows the locale's date-and-time text, an event becomes
  // OnChange, anything else is shown as its text.
  void SetData(const Variant &value) override;
  void ApplyStyle() override;
  void FreeStyle() override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void DblClick() override;
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  void ContextMenu(const TkpPoint &screen_point) override;
  void EnterFocus() override;
  void KillFocus() override;

  // The input method's spot and font.
  TkpPoint GetImeCaretPoint() override;
  TkpFont *GetImeFont() override { return m_font.get(); }

  // The context menu: "Cut", "Copy", "Paste", "Delete", "Select All", owned by the box.
  TPopupMenu *EditMenu() const { return m_menu; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChangeTracking;
  TNotifyEvent OnTyping;

protected:
  // With it set, the text keeps the colour of the box's font's own fill; without, a style's
  // "foreground" colour is given to the font too.
  void SetKeepFontColor(bool value) { m_keep_font_color = value; }
  // Typing and pasting: T replaces the selection unless the result would pass MaxLength (then
  // the selection only collapses). False when read-only or refused.
  bool InsertText(const WideString &text);
  // Handlers after an edit by the keyboard: OnTyping, then the "OnChange_" routine. False once
  // the box was freed.
  bool Typed();
  bool RunChangeRoutine();
  // The caret index nearest to X (in the box).
  int32_t IndexAtX(float x);
  // Sets the text without OnChangeTracking or the modified mark (the number boxes' values).
  void StoreTextQuietly(const WideString &value);

private:
  void PaintText(TObject *sender, TkpCanvas *canvas, const TkpRect &rect);
  void FontNotify(TObject *) { FontChanged(); }
  void MenuCut(TObject *) { CutToClipboard(); }
  void MenuCopy(TObject *) { CopyToClipboard(); }
  void MenuPaste(TObject *) { PasteFromClipboard(); }
  void MenuDelete(TObject *) { ClearSelection(); }
  void MenuSelectAll(TObject *) { SelectAll(); }
  void PlaceCaret();
  float FontSize() const;
  float PasswordCharWidth() const;
  // The width of S in the box's font; 0 without a canvas to measure on.
  float MeasureWidth(WideStringView text);
  // Width of the visible text from the 1-based First up to caret index A.
  float WidthFrom(int32_t first, int32_t a);
  // The whole text's width when it fits the content, else some width beyond it.
  float FitWidth();
  float AlignShift();
  void TextChanged() { ++m_text_serial; }

  WideString m_text;
  WideString m_filter_char;
  TOwned<TkpFont> m_font;
  TOwned<TkpBrush> m_font_fill;
  TOwned<TkpBrush> m_selection_fill;
  TPopupMenu *m_menu = nullptr; // owned through the component tree
  TWeakRef<TkpVisualObject> m_content;
  TextCaretState m_caret;
  int32_t m_first_visible = 1;
  int32_t m_max_length = 0;
  TkpTextAlign m_text_align = plTextAlignNear;
  bool m_read_only = false;
  bool m_password = false;
  bool m_show_caret = true;
  bool m_modified = false;
  bool m_pressing = false;
  bool m_keep_font_color = false;
  bool m_styling_font = false;
  // The fit of the whole text, kept for one text, font and content width.
  uint64_t m_text_serial = 0;
  uint64_t m_fit_serial = UINT64_MAX;
  float m_fit_content_width = -1;
  float m_fit_width = 0;
  // The last width measured from a first visible character (the caret's place reads what the
  // scroll measured last), and the last scroll worked out; both for one text and font.
  struct MeasuredRun {
    uint64_t serial = UINT64_MAX;
    int32_t first = 0, last = 0;
    float width = 0;
  } m_measured;
  struct Scrolled {
    uint64_t serial = UINT64_MAX;
    int32_t caret = -1, first_before = 0, first_after = 0;
    float view = -1;
    bool password = false;
  } m_scrolled;
};

class TkpTextBox : public TkpCustomTextBox {
  TAMSEL_CLASS(TkpTextBox, TkpCustomTextBox)
public:
  using TkpCustomTextBox::TkpCustomTextBox;
};

class TkpRoundTextBox : public TkpTextBox {
  TAMSEL_CLASS(TkpRoundTextBox, TkpTextBox)
public:
  using TkpTextBox::TkpTextBox;
};

// The grid's text cell.
class TkpTextCell : public TkpTextBox {
  TAMSEL_CLASS(TkpTextCell, TkpTextBox)
public:
  using TkpTextBox::TkpTextBox;
};

class TkpHudTextBox : public TkpTextBox {
  TAMSEL_CLASS(TkpHudTextBox, TkpTextBox)
public:
  using TkpTextBox::TkpTextBox;
};

class TkpHudRoundTextBox : public TkpTextBox {
  TAMSEL_CLASS(TkpHudRoundTextBox, TkpTextBox)
public:
  using TkpTextBox::TkpTextBox;
};

// A text box whose style part "clearbutton" empties it: a press there focuses the box, clears
// the text and confirms it (OnChange).
class TkpTextBoxClearBtn : public TkpCustomTextBox {
  TAMSEL_CLASS(TkpTextBoxClearBtn, TkpCustomTextBox)
public:
  using TkpCustomTextBox::TkpCustomTextBox;
  void ApplyStyle() override;
  void FreeStyle() override;

private:
  void ClearPressed(TObject *sender, TMouseButton button, TShiftState shift, float x, float y);
  TWeakRef<TkpVisualObject> m_clear_button;
};
