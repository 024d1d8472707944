#pragma once
// TdvTextBox3D: a single-line text editor living in the 3D scene as a solid: a thin background
// plate, the text extruded in front of it, a caret and a selection bar, all drawn through the 3D
// canvas. Its drawing space is that of TdvShape3D (x 0 .. Width, y 0 .. Height); the text is
// measured and laid out by the 2D text machinery at ten path units per unit, so FontSize / 10 is
// the font's height in units. Caret, selection, word moves and the horizontal scroll are the
// shared single-line editor walks (vector/graphics/text_caret_moves.h).
//
// Edits: typing, Backspace and Delete, Ctrl+C/V/X and Ctrl/Shift+Insert through the window
// system's clipboard (a paste arrives on the event loop), the context menu "Cut", "Copy",
// "Paste", "Delete", "Select All". ReadOnly blocks every edit, not moving or selecting. Password
// draws a square per character and leaves the clipboard alone. Enter and focus loss confirm an
// edit (OnChange after a real change since the focus came); every keyboard edit fires OnTyping.
// Text set from code is stored without a repaint and clamps the caret only at its next move.

#include "scene3d/dv_extruded.h"
#include "vector/graphics/text_caret_moves.h"

class TPopupMenu;

class TdvTextBox3D : public TdvShape3D {
  TAMSEL_CLASS(TdvTextBox3D, TdvShape3D)
public:
  explicit TdvTextBox3D(TComponent *owner);
  // The menu (owned as a component) goes with the box.
  void BeforeDestruction() override;

  // --- published ---
  const WideString &Text() const { return m_text; }
  // Stores a changed text and marks the box modified; neither repaints nor moves the caret.
  virtual void SetText(const WideString &value);
  TdvFont *Font() const { return m_font.get(); }
  void SetFont(const TdvFont *value);
  bool Password() const { return m_password; }
  void SetPassword(bool value) { StoreRepaint(m_password, value); }
  bool ReadOnly() const { return m_read_only; }
  void SetReadOnly(bool value) { m_read_only = value; }
  // Colour texts.
  std::string Background() const;
  void SetBackground(const std::string &value);
  std::string Selection() const;
  void SetSelection(const std::string &value);
  bool ShowBackground() const { return m_show_background; }
  void SetShowBackground(bool value) { StoreRepaint(m_show_background, value); }
  TNotifyEvent OnChange, OnTyping;

  // --- caret and selection ---
  int CaretPosition() const { return m_caret.CaretPosition; }
  // Clamped into the text; scrolls to it; without a selection the selection's end follows the
  // value as passed; repaints.
  void SetCaretPosition(int value);
  int FirstVisibleChar() const { return m_first_visible; }
  int SelStart() const { return m_caret.SelStart(); }
  void SetSelStart(int value);
  int SelLength() const { return m_caret.SelLength(); }
  void SetSelLength(int value);
  int SelCaretEnd() const { return m_caret.SelCaretEnd; }
  int SelDelta() const { return m_caret.SelDelta; }
  // The selected text, clamped into the text.
  WideString SelText() const;
  bool Modified() const { return m_modified; }

  // --- editing ---
  void InsertText(const WideString &text);
  void ClearSelection();
  void CopyToClipboard();
  void PasteFromClipboard();
  void CutToClipboard();
  void SelectAll();
  // Fires OnChange when the text changed since the focus came.
  virtual void Change();

  // --- measuring, in units of the drawing space ---
  float TextWidth(const WideString &text) const;
  float PasswordCharWidth() const { return TextWidth(u"a"); }
  float GetCharX(int index) const;
  int PosAtX(float x) const;
  void ScrollToCaret();
  // The menu of the box, for tests and design tools.
  TPopupMenu *EditMenu() const { return m_menu; }
  // The visible text the last frame laid out (from FirstVisibleChar, what fits the box).
  int LaidOutLength() const { return m_laid_out; }

  // --- the object's hooks ---
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  void EnterFocus() override;
  void KillFocus() override;
  void ContextMenu(const TdvPoint &screen_point) override;
  void Paint() override;
  void ShapeMouseMove(TShiftState shift, float x, float y) override;
  void ShapeMouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void ShapeMouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

private:
  void FontChanged(TObject *) { Repaint(); }
  void Typed();
  // The clipboard's text on its arrival through InsertText; Typed fires OnTyping after it.
  void Paste(bool typed);
  // Width of the text from FirstVisibleChar up to the caret index.
  float WidthTo(int index) const;
  // How many characters from FirstVisibleChar fit the box's width.
  int VisibleLength() const;
  void UpdateMenuItems();
  void MenuCut(TObject *) { CutToClipboard(); }
  void MenuCopy(TObject *) { CopyToClipboard(); }
  void MenuPaste(TObject *) { PasteFromClipboard(); }
  void MenuDelete(TObject *) { ClearSelection(); }
  void MenuSelectAll(TObject *) { SelectAll(); }

  TOwned<TdvFont> m_font;
  WideString m_text;
  TextCaretState m_caret;
  int m_first_visible = 1;
  int m_laid_out = 0;
  TdvColor m_background = 0xB0505050, m_selection = 0x802A8ADF;
  bool m_password = false, m_read_only = false, m_show_background = true;
  bool m_modified = false, m_pressing = false;
  TPopupMenu *m_menu = nullptr; // owned through the component tree
};
