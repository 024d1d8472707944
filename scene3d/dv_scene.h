#pragma once
// IdvScene: what the objects of the 3D tree reach of the scene that shows them. The scene window
// implements it; tests implement it with a scene of their own. A root object is one on the
// scene's root list; every other object takes its parent's scene.

#include "scene3d/dv_types.h"

class TdvCanvas;
class TdvObject;
class TdvPhysics;
class TdvVisualObject;

class IdvScene {
public:
  // Asks for a frame.
  virtual void InvalidateScene() = 0;
  // The root list. AddObject appends Object (which has no parent) and hands it and its branch
  // this scene; RemoveObject takes it off the list and leaves its scene reference alone (an
  // object that is no root changes nothing).
  virtual void AddObject(TdvObject *object) = 0;
  virtual void RemoveObject(TdvObject *object) = 0;

  // The scene's states.
  virtual bool IsDesigning() const = 0;
  virtual bool IsLoading() const = 0;
  // A scene in RealTime mode draws every frame of its loop; repaint requests are not needed.
  virtual bool RealTime() const = 0;
  // A scene whose window is never shown: no bodies and no physics ticks.
  virtual bool InvisibleAtRuntime() const = 0;
  // True while the scene draws a frame.
  virtual bool IsDrawing() const = 0;

  // Physics: created on first demand; null until then (and when no physics class is known).
  virtual void CreatePhysics() = 0;
  virtual TdvPhysics *Physics() const = 0;

  // The object that holds the mouse capture, null when none.
  virtual TdvVisualObject *Captured() const = 0;
  virtual void SetCaptured(TdvVisualObject *object) = 0;

  // --- input: a scene without a window keeps only the focus and answers the rest neutrally ---
  virtual TdvVisualObject *Focused() const = 0;
  // KillFocus to the old object, EnterFocus to the new one.
  virtual void SetFocused(TdvVisualObject *object) = 0;
  // Takes or releases the window's mouse capture along with the captured object.
  virtual void CaptureWindowMouse(bool) {}
  // The last mouse point in window pixels.
  virtual TdvPoint LastMousePoint() const { return {}; }
  // Ends a drag of the owner form that a press began.
  virtual void EndWidgetDrag() {}
  // Starts dragging Object to other objects (automatic drag mode); nothing without a window.
  virtual void BeginObjectDrag(TdvVisualObject *) {}
  // A window point in screen pixels.
  virtual TdvPoint ClientToScreenPoint(const TdvPoint &point) const { return point; }

  // The scene window's client size in pixels, where the layer pass of root objects starts.
  virtual int SceneWidth() const = 0;
  virtual int SceneHeight() const = 0;
  // The canvas the scene draws on; null when it has none.
  virtual TdvCanvas *Canvas() const = 0;

protected:
  ~IdvScene() = default;
};
