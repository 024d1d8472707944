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
// The objects an operation passes are TkpObjects; the focus, capture and drag operations are only
// ever given visual objects. The operations of the designer (InsertObject, GetSelected,
// GetDesignPlaceObject, SetDesignDblClicked, SetSelected) are never used by this system: they
// answer nothing here, and hosts leave them so.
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
  // Updates on again, the whole host dirty and drawn now.
  virtual void FullUpdate() = 0;
  // Cancels a pending drag of the host window started by a press on an object.
  virtual void EndWidgetDrag() = 0;
  // The pen outlining objects whose EnabledGuiderLine is on.
  virtual XPen *GetGuiderLine() = 0;
  // True while the host window is moved with the mouse.
  virtual bool IsDragging() = 0;
  // Stop collecting dirty rectangles; collect again and repaint everything.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  // Animations jump straight to their end value.
  virtual bool GetDisableAnimation() = 0;
  // Roots of the host. RemoveObject does not free.
  virtual void AddObject(TkpObject *object) = 0;
  virtual void RemoveObject(TkpObject *object) = 0;
  // Move or resize the host's window with the mouse.
  virtual void BeginDrag() = 0;
  virtual void BeginResize() = 0;
  // A rectangle in scene coordinates to redraw; it may lie partly outside the host.
  virtual void AddUpdateRect(const TkpRect &rect) = 0;
  // Designer only.
  virtual void InsertObject(const std::string & /*class_name*/) {}
  // The control that takes the focus when it is loaded.
  virtual TkpControl *GetActiveControl() = 0;
  // The update lock of BeginUpdate and EndUpdate; the setter redraws nothing.
  virtual bool GetDisableUpdate() = 0;
  virtual void SetDisableUpdate(bool value) = 0;
  // The host is in the design state (never, in this system).
  virtual bool GetDesignTime() = 0;
  // The canvas objects paint on during a draw pass.
  virtual TkpCanvas *GetCanvas() = 0;
  // The first root, null when none.
  virtual TkpObject *GetRoot() = 0;
  // The host component's owner, and the host itself as a component.
  virtual TComponent *GetOwner() = 0;
  virtual TComponent *GetComponent() = 0;
  // The style container; null falls back to the built-in style.
  virtual TkpResources *GetStyle() = 0;
  virtual void SetStyle(TkpResources *value) = 0;
  // The host is transparent.
  virtual bool GetTransparency() = 0;
  // Styles applied again to every hosted object.
  virtual void UpdateResource() = 0;
  // A component notification forwarded to the host (an object that goes away: the host
  // forgets it wherever it holds it). Hosts implement SceneNotification.
  void Notification(TComponent *component, TOperation operation) {
    SceneNotification(component, operation);
  }
  // Designer only.
  virtual TkpObject *GetSelected() { return nullptr; }
  virtual TkpObject *GetDesignPlaceObject() { return nullptr; }
  // The dirty rectangles of the draw pass in progress (outside a pass, those queued).
  // Index is below the count; any other index gives an empty rectangle.
  virtual int GetUpdateRectsCount() = 0;
  virtual TkpRect GetUpdateRect(int index) = 0;
  // Mouse moves, releases and wheel turns go to the object until cleared with null.
  virtual void SetCaptured(TkpObject *object) = 0;
  virtual TkpObject *GetCaptured() = 0;
  // The keyboard focus; a freed object is never focused.
  virtual void SetFocused(TkpObject *object) = 0;
  virtual TkpObject *GetFocused() = 0;
  // Designer only.
  virtual void SetDesignDblClicked(TkpObject * /*object*/) {}
  // The last mouse position in scene coordinates; a scene point in screen pixels.
  virtual TkpPoint GetMousePos() = 0;
  virtual TkpPoint LocalToScreen(const TkpPoint &point) = 0;
  // A drag of the object between controls; Image stays the caller's.
  virtual void BeginObjectDrag(TkpObject *object, TkpBitmap *image) = 0;
  // Designer only.
  virtual void SetSelected(TkpObject * /*object*/) {}
  // Text carets blink through their animation named "caret".
  virtual bool GetAnimatedCaret() = 0;
  // See the comment at the top.
  virtual bool TextInputFocused(TkpObject *control) = 0;
  virtual void TextInputUnfocused(TkpObject *control) = 0;

protected:
  ~IplScene() = default;
  // The host's side of Notification. Named apart from TComponent::Notification so that a host
  // component does not override (and so listen to) its owner's notifications by implementing
  // this interface.
  virtual void SceneNotification(TComponent *component, TOperation operation) = 0;
};
