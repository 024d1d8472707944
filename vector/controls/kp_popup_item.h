#pragma once
// TkpPopupItem opens a popup of its own while the mouse is over it (cascading menus): the
// children added to the item go into that popup, and streams write them as the item's own.
// TkpMessagePopup: a modal message panel below its target or at the top of its owner form,
// which disables the scene's root while it runs.

#include "vector/controls/kp_popup.h"

class TkpPopupItem : public TkpControl, public IkpPopupItem {
  TAMSEL_CLASS(TkpPopupItem, TkpControl)
public:
  explicit TkpPopupItem(TComponent *owner);

  // The inner popup: owned, never stored, placed against the item.
  TkpPopup *Popup() const { return m_popup.Get(); }
  TkpPlacement Placement() const { return m_placement; }
  void SetPlacement(TkpPlacement value);
  float HorizontalOffset() const { return m_horizontal_offset; }
  void SetHorizontalOffset(float value);
  float VerticalOffset() const { return m_vertical_offset; }
  void SetVerticalOffset(float value);

  // Children go into the popup, except the popup itself, the style copy, effects and
  // animations.
  void AddObject(TkpObject *child) override;
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;
  // "PopupSize": the popup's local rectangle as text; a text that does not parse gives a zero
  // rectangle.
  void DefineProperties(TFiler &filer) override;
  void Realign() override;
  void MouseEnter() override;
  // Closes the popup unless the mouse lies on it (or, in the scene, on the item).
  void MouseLeave() override;

private:
  void CopyPlacement();
  // The popup closed: the items below this one close theirs.
  void PopupClosed();
  bool MouseOverPopup();

  TWeakRef<TkpPopup> m_popup;
  TkpPlacement m_placement = plPlacementBottom;
  float m_horizontal_offset = 0;
  float m_vertical_offset = 0;
};

class TkpMessagePopup : public TkpPopup {
  TAMSEL_CLASS(TkpMessagePopup, TkpPopup)
public:
  explicit TkpMessagePopup(TComponent *owner);

  bool DisableScene() const { return m_disable_scene; }
  void SetDisableScene(bool value) { m_disable_scene = value; }

  // Centred horizontally on the target, else at the top of the owner form's client area.
  void ApplyPlacement() override;
  // With DisableScene the scene's root is disabled during the run and its Enabled restored.
  int32_t PopupModal() override;

private:
  bool m_disable_scene = true;
};
