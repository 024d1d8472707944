#pragma once
// TWinControl: a control that can take the keyboard focus and hold child controls. Children are
// kept in z-order (the first is drawn first and hit last) and laid out by their Align inside
// the client area, first the top ones, then bottom, left, right and client. Keys reach the
// focused control through its form (TCustomForm); a control names the keys it handles itself
// with WantedKeys, and the form's Tab navigation and dialog keys leave those to it.

#include "forms/control.h"

#include <vector>

namespace plat {
class Window;
}

using TKeyEvent = TDelegate<void(TObject *Sender, uint16_t &Key, TShiftState Shift)>;
using TKeyPressEvent = TDelegate<void(TObject *Sender, WideChar &Key)>;

class TWinControl : public TControl {
  TAMSEL_CLASS(TWinControl, TControl)
public:
  explicit TWinControl(TComponent *owner);
  void BeforeDestruction() override;
  void Loaded() override;

  // --- children ------------------------------------------------------------------------------
  int ControlCount() const { return static_cast<int>(m_controls.size()); }
  // The child at Index in z-order; null outside the range.
  TControl *Controls(int index) const;
  bool ContainsControl(const TControl *control) const; // a descendant
  // The child (or, with AllLevels, the deepest descendant) at a client point, topmost first;
  // hidden children never, disabled ones only with AllowDisabled.
  TControl *ControlAtPos(TPoint pos, bool AllowDisabled, bool AllowWinControls = true,
                         bool AllLevels = false) const;
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

  // --- layout --------------------------------------------------------------------------------
  void Realign();
  void DisableAlign() { ++m_align_disabled; }
  void EnableAlign();
  // Lays out the aligned children inside Rect (the client area), in place.
  virtual void AlignControls(TControl *control, TRect &rect);

  // --- the window ----------------------------------------------------------------------------
  // The window the control is painted in (its form's); null when there is none.
  plat::Window *FormWindow() const;
  // The control has heard that its form's window exists (CreateHandle) and not yet that it
  // goes (DestroyWnd).
  bool HandleAllocated() const { return m_handle_created; }

  // --- look ----------------------------------------------------------------------------------
  TColor Color() const { return m_color; }
  void SetColor(TColor value);
  // On: the control draws no background of its own and its parent shows through.
  bool ParentBackground() const { return m_parent_background; }
  virtual void SetParentBackground(bool value);

  // --- focus and keys ------------------------------------------------------------------------
  bool TabStop() const { return m_tab_stop; }
  void SetTabStop(bool value) { m_tab_stop = value; }
  // The position among the parent's children in Tab order; -1 without a parent.
  int TabOrder() const;
  void SetTabOrder(int value);
  // Showing and enabled up to the form, and the form is shown.
  virtual bool CanFocus() const;
  bool Focused() const;
  // Makes this the active control of its form (and the form the active window when shown).
  virtual void SetFocus();
  // The keys this control handles itself (dlgcWantArrows, dlgcWantTab, dlgcWantAllKeys,
  // dlgcWantChars); none here.
  virtual TDialogCodes WantedKeys() const { return 0; }
  // The focusable controls below this one in Tab order (depth first).
  void GetTabOrderList(std::vector<TWinControl *> &list) const;
  // Gives the focus to the next (or previous) control in Tab order after Current, wrapping;
  // with CheckTabStop only controls with TabStop count.
  void SelectNext(TWinControl *current, bool GoForward, bool CheckTabStop);
  TWinControl *FindNextControl(TWinControl *current, bool GoForward, bool CheckTabStop,
                               bool CheckParent) const;

  // Called by the form with the focused control.
  virtual void KeyDown(uint16_t &Key, TShiftState Shift);
  virtual void KeyUp(uint16_t &Key, TShiftState Shift);
  virtual void KeyPress(WideChar &Key);
  virtual void DoEnter();
  virtual void DoExit();
  // The input method starts composing for the focused control: it may place the composition
  // window (its form's window's IME spot).
  virtual void ImeStartComposition() {}
  bool DialogKey(uint16_t Key, TShiftState Shift) override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

protected:
  void PaintBackground(TCanvas &canvas) override;
  void UpdateShowing() override;
  // The form's window came: it was made, or the control came onto a form that has one. What
  // needs the window is set up here (a buffer of its size); then CreateWnd.
  virtual void CreateHandle() { CreateWnd(); }
  virtual void CreateWnd() {}
  // The window goes: it is freed or made anew (RecreateWnd), or the control leaves it.
  virtual void DestroyWnd() {}

private:
  friend class TControl;
  friend class TCustomForm;
  friend bool PaintControlTree(TControl &control, TCanvas &canvas, const TControl *stop);
  void InsertControl(TControl *control);
  void RemoveControl(TControl *control);
  void MoveControl(TControl *control, bool to_front);
  void RemoveFromTabList(TWinControl *control);
  // CreateHandle here and below (parents first) / DestroyWnd below and here (children first).
  void WindowCame();
  void WindowGoing();

  // What hit tests read of each child, kept in one array beside the children (so a search
  // through many children reads one block of memory) and rebuilt after any of them changed.
  struct HitEntry {
    TRect bounds;
    bool visible, enabled;
  };
  void HitTestChanged() { m_hit_stale = true; }
  void RebuildHitTest() const;

  std::vector<TControl *> m_controls;  // z-order
  mutable std::vector<HitEntry> m_hit; // parallel to m_controls
  mutable bool m_hit_stale = true;
  std::vector<TWinControl *> m_tab_list; // Tab order
  TColor m_color = 0xFFF0F0F0u;
  bool m_parent_background = false;
  bool m_tab_stop = false;
  int m_align_disabled = 0;
  bool m_aligning = false;
  bool m_handle_created = false;
  int m_loaded_tab_order = -1; // the streamed TabOrder, applied once loaded
};
