#pragma once
// TkpPopup shows a piece of an object tree above everything else: in a popup window of its own
// (TkpPopupForm: borderless, top-most, never activated, holding a transparent scene) or, with
// PlacementScene 1, inside the current scene over an overlay that covers it. It places itself
// against a target object, a rectangle or the mouse, may run modally, and (unless StaysOpen)
// closes on Escape, on a press outside it and when another window is activated. Open popups
// that do not stay open join the scene core's list of open popups.
//
// Everything the popup keeps across time (its target, the parent and focused object it had
// before opening, the owner form, its window) is held weakly: a popup whose saved parent was
// freed closes parentless, and a modal run ends when the popup is freed inside it.
// UI thread only.

#include "forms/form.h"
#include "rtl/enum_info.h"
#include "vector/core/kp_control.h"
#include "vector/core/kp_scene_seams.h"

#include <memory>

class TApplicationEvents;
class TkpBounds;
class TkpLayout;
class TkpPopup;
class TkpResources;
class TkpScene;
class TkpTimer;

TAMSEL_ENUM(TkpPlacement, plPlacementBottom, plPlacementTop, plPlacementLeft, plPlacementRight,
            plPlacementCenter, plPlacementBottomCenter, plPlacementTopCenter, plPlacementLeftCenter,
            plPlacementRightCenter, plPlacementAbsolute, plPlacementMouse, plPlacementMouseCenter);

// The window of a popup in its own window: a form on a popup-kind window, so showing it never
// takes the focus from its owner, whose keys come to it while it shows.
class TkpPopupForm : public TCustomForm {
  TAMSEL_CLASS(TkpPopupForm, TCustomForm)
public:
  explicit TkpPopupForm(TComponent *owner);
  void BeforeDestruction() override;
  void CreateParams(TCreateParams &Params) override;

  TkpPopup *Popup() const { return m_popup.Get(); }
  void SetPopup(TkpPopup *value);
  TCustomForm *OwnerForm() const { return m_owner_form.Get(); }
  void SetOwnerForm(TCustomForm *value) { m_owner_form = TWeakRef<TCustomForm>(value); }
  TkpScene *PopupScene() const;
  void SetPopupScene(TkpScene *value);

  // The popup form whose window is Handle (a window of ours, by its handle or native id), null
  // when none.
  static TkpPopupForm *FromWindow(uint64_t handle);

private:
  void AppMessage(const plat::Message &message, bool &handled);
  // Another program's window took the focus: every popup that does not stay open closes.
  void ForeignActivation();
  // A press on another window of ours: the open popups close, except that a newer popup's window
  // leaves this one open and an older one's closes only this one.
  void OtherWindowTakesOver(uint64_t other);
  bool OwnsWindow(uint64_t handle) const;

  TWeakRef<TkpPopup> m_popup;
  TWeakRef<TCustomForm> m_owner_form;
  TWeakRef<TkpScene> m_scene;
  TApplicationEvents *m_events = nullptr; // owned through the component tree
};

class TkpPopup : public TkpControl, public IkpPopup, public IplOpenPopup {
  TAMSEL_CLASS(TkpPopup, TkpControl)
public:
  explicit TkpPopup(TComponent *owner);
  ~TkpPopup() override;
  // Closes the popup (fully, also inside a modal run) before the control's teardown.
  void BeforeDestruction() override;

  bool IsOpen() const { return m_is_open; }
  // Opens or closes; nothing when unchanged.
  void SetIsOpen(bool value);
  TkpPlacement Placement() const { return m_placement; }
  void SetPlacement(TkpPlacement value) { m_placement = value; }
  // Held weakly: reads null once freed.
  TkpVisualObject *PlacementTarget() const { return m_target.Get(); }
  void SetPlacementTarget(TkpVisualObject *value) { m_target = TWeakRef<TkpVisualObject>(value); }
  // In the target's coordinates (screen pixels without a target). Assigning copies the edges.
  TkpBounds *PlacementRectangle() const { return m_rectangle.get(); }
  void SetPlacementRectangle(const TkpBounds *value);
  // NaN gives 0; the value is kept within +-kMaxOffset.
  float HorizontalOffset() const { return m_horizontal_offset; }
  void SetHorizontalOffset(float value);
  float VerticalOffset() const { return m_vertical_offset; }
  void SetVerticalOffset(float value);
  bool StaysOpen() const { return m_stays_open; }
  void SetStaysOpen(bool value) override { m_stays_open = value; }
  // The style container of the popup's own scene; held weakly.
  TkpResources *Style() const;
  void SetStyle(TkpResources *value);
  bool DragWithParent() const { return m_drag_with_parent; }
  void SetDragWithParent(bool value) { m_drag_with_parent = value; }
  // 0: a window of its own; 1: inside the current scene.
  int PlacementScene() const { return m_placement_scene; }
  void SetPlacementScene(int value) { m_placement_scene = value; }
  int32_t ModalResult() const { return m_modal_result; }
  // Stores it and hands it to the popup window when there is one.
  void SetModalResult(int32_t value);
  TkpPopupForm *PopupForm() const { return m_form.Get(); }

  // Places the popup (the window, or the popup inside the scene) by Placement.
  virtual void ApplyPlacement();
  // Opens the popup and handles the application's messages until it has a result or closes;
  // returns the result (2 on Escape or ClosePopup). When it is open already it closes it (or
  // ends the running loop with 2) and returns 0; a popup that cannot open returns 0.
  int32_t PopupModal() override;
  // Opens the popup; an open popup window is closed instead. Nothing without a scene to open
  // in (the target's or the popup's own) or, in its own window, without a window system.
  virtual void Popup();
  // Closes an open popup; during a modal run with no result it only sets the result 2.
  void ClosePopup() override;
  // Escape on an open popup that does not stay open closes it and is consumed.
  void DialogKey(uint16_t &key, TShiftState shift) override;

  TNotifyEvent OnClosePopup;

  // The largest offset, and the largest window side, a popup keeps.
  static constexpr float kMaxOffset = 100000.0f;
  static constexpr int kMaxWindowSide = 16384;

protected:
  // The object placed against: PlacementTarget, else the parent it had before opening, else
  // the visual parent.
  TkpVisualObject *PlacementObject() const;
  // The top-left point by Placement in the placement object's coordinates (screen pixels
  // without one); false for the kinds that are not placed by the table.
  bool TablePoint(TkpVisualObject *target, TkpPoint &point) const;

private:
  friend class TkpPopupForm;
  void OpenInWindow(TkpVisualObject *target);
  void OpenInScene(IplScene *scene);
  void PlaceWindow(TkpVisualObject *target);
  void PlaceInScene(TkpVisualObject *target);
  void StartFollowing();
  void FollowTick();
  // The popup window closes by itself (it was closed or freed).
  void WindowClosing(TkpPopupForm *form);

  std::unique_ptr<TkpBounds> m_rectangle;
  TWeakRef<TkpVisualObject> m_target;
  TWeakRef<TkpResources> m_style;
  TWeakRef<TkpPopupForm> m_form;
  TWeakRef<TkpLayout> m_overlay;
  TWeakRef<TkpObject> m_saved_parent;
  TWeakRef<TkpObject> m_saved_focus;
  TkpTimer *m_follow = nullptr; // owned through the component tree
  TkpPoint m_saved_scale{1, 1};
  TPoint m_last_place{INT32_MIN, INT32_MIN}; // where the window was put
  TPoint m_last_raw{INT32_MIN, INT32_MIN};   // the same before the monitor clamp
  TkpPlacement m_placement = plPlacementBottom;
  float m_horizontal_offset = 0;
  float m_vertical_offset = 0;
  int m_placement_scene = 0;
  int32_t m_modal_result = 0;
  bool m_is_open = false;
  bool m_stays_open = false;
  bool m_drag_with_parent = false;
  bool m_closing = false;
  bool m_modal = false;
  bool m_destroying = false;
  bool m_window_closing = false;
};
