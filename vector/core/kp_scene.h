#pragma once
// IplScene: the one contract through which every 2D object reaches the host that shows it. Two
// kinds of host implement it: the scene window and the 3D engine's object layers; tests use the
// offscreen host (kp_offscreen_scene.h). Every host routes its mouse and key input to the objects
// through one TkpSceneRouter (kp_scene_router.h), which needs nothing of the host but this
// interface and the host's TkpSceneHostState.
//
// The interface carries no ownership: objects keep it in a plain field, handed down by
// TkpObject::SetNewScene when they join a hosted tree and cleared when they leave, and a host
// takes it back from its roots before it goes. Hosts register in SceneList() (vector/graphics)
// while they exist. Scene coordinates are the host's own pixels, (0, 0) at the top left.
//
// The operations keep their slot order. The objects an operation passes are TkpObjects; the
// focus, capture and drag operations are only ever given visual objects. The operations of the
// designer (InsertObject, GetSelected, GetDesignPlaceObject, SetDesignDblClicked, SetSelected)
// are never used by this system: they answer nothing here, and hosts leave them so.
//
// TextInputFocused and TextInputUnfocused are what the controls call EditEnter and EditExit: a
// text box, memo or combo text box asks the first when it takes the focus or replaces its text
// from its list (true: put the caret at the end; false: select the text as usual) and tells the
// second when it loses the focus.

#include "rtl/component.h"
#include "vector/graphics/kp_types.h"

#include <string>

class TkpObject;
class TkpCanvas;
class TkpBitmap;
class TkpControl;
class TkpResources;
class XPen;

class IplScene {
public:
  // 1: updates on again, the whole host dirty and drawn now.
  virtual void FullUpdate() = 0;
  // 2: cancels a pending drag of the host window started by a press on an object.
  virtual void EndWidgetDrag() = 0;
  // 3: the pen outlining objects whose EnabledGuiderLine is on.
  virtual XPen *GetGuiderLine() = 0;
  // 4: true while the host window is moved with the mouse.
  virtual bool IsDragging() = 0;
  // 5, 6: stop collecting dirty rectangles; collect again and repaint everything.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  // 7: animations jump straight to their end value.
  virtual bool GetDisableAnimation() = 0;
  // 8, 9: roots of the host. RemoveObject does not free.
  virtual void AddObject(TkpObject *object) = 0;
  virtual void RemoveObject(TkpObject *object) = 0;
  // 10, 11: move or resize the host's window with the mouse.
  virtual void BeginDrag() = 0;
  virtual void BeginResize() = 0;
  // 12: a rectangle in scene coordinates to redraw; it may lie partly outside the host.
  virtual void AddUpdateRect(const TkpRect &rect) = 0;
  // 13: designer only.
  virtual void InsertObject(const std::string & /*class_name*/) {}
  // 14: the control that takes the focus when it is loaded.
  virtual TkpControl *GetActiveControl() = 0;
  // 15, 16: the update lock of 5 and 6; the setter redraws nothing.
  virtual bool GetDisableUpdate() = 0;
  virtual void SetDisableUpdate(bool value) = 0;
  // 17: the host is in the design state (never, in this system).
  virtual bool GetDesignTime() = 0;
  // 18: the canvas objects paint on during a draw pass.
  virtual TkpCanvas *GetCanvas() = 0;
  // 19: the first root, null when none.
  virtual TkpObject *GetRoot() = 0;
  // 20, 21: the host component's owner, and the host itself as a component.
  virtual TComponent *GetOwner() = 0;
  virtual TComponent *GetComponent() = 0;
  // 22, 23: the style container; null falls back to the built-in style.
  virtual TkpResources *GetStyle() = 0;
  virtual void SetStyle(TkpResources *value) = 0;
  // 24: the host is transparent.
  virtual bool GetTransparency() = 0;
  // 25: styles applied again to every hosted object.
  virtual void UpdateResource() = 0;
  // 26: a component notification forwarded to the host (an object that goes away: the host
  // forgets it wherever it holds it). Hosts implement SceneNotification.
  void Notification(TComponent *component, TOperation operation) {
    SceneNotification(component, operation);
  }
  // 27, 28: designer only.
  virtual TkpObject *GetSelected() { return nullptr; }
  virtual TkpObject *GetDesignPlaceObject() { return nullptr; }
  // 29, 30: the dirty rectangles of the draw pass in progress (outside a pass, those queued).
  // Index is below the count; any other index gives an empty rectangle.
  virtual int GetUpdateRectsCount() = 0;
  virtual TkpRect GetUpdateRect(int index) = 0;
  // 31, 32: mouse moves, releases and wheel turns go to the object until cleared with null.
  virtual void SetCaptured(TkpObject *object) = 0;
  virtual TkpObject *GetCaptured() = 0;
  // 33, 34: the keyboard focus; a freed object is never focused.
  virtual void SetFocused(TkpObject *object) = 0;
  virtual TkpObject *GetFocused() = 0;
  // 35: designer only.
  virtual void SetDesignDblClicked(TkpObject * /*object*/) {}
  // 36, 37: the last mouse position in scene coordinates; a scene point in screen pixels.
  virtual TkpPoint GetMousePos() = 0;
  virtual TkpPoint LocalToScreen(const TkpPoint &point) = 0;
  // 38: a drag of the object between controls; Image stays the caller's.
  virtual void BeginObjectDrag(TkpObject *object, TkpBitmap *image) = 0;
  // 39: designer only.
  virtual void SetSelected(TkpObject * /*object*/) {}
  // 40: text carets blink through their animation named "caret".
  virtual bool GetAnimatedCaret() = 0;
  // 41, 42: see the comment at the top.
  virtual bool TextInputFocused(TkpObject *control) = 0;
  virtual void TextInputUnfocused(TkpObject *control) = 0;

protected:
  ~IplScene() = default;
  // The host's side of Notification. Named apart from TComponent::Notification so that a host
  // component does not override (and so listen to) its owner's notifications by implementing
  // this interface.
  virtual void SceneNotification(TComponent *component, TOperation operation) = 0;
};
