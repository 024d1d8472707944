#pragma once
// Object layers: buffer layers that host trees of 2D objects and show them as their texture. For
// its 2D objects a layer is what the scene window is for a form: it implements IplScene, keeps
// the roots (and frees them), collects dirty rectangles in buffer pixels, repaints what they
// touch into a 2D canvas buffer and copies that into its texture, and turns the 3D scene's mouse,
// wheel, keys, focus, hints and drops into 2D input through the scene router that every 2D host
// shares (kp_scene_router.h).
//
// What the layer adds to the router: taking the scene's focus on a press, snapping, the hovered
// object's cursor as the layer's own, dragging the layer by a press where it allows it (and the
// scene's window with it when the scene allows that), resizing it from a size grip (IplSizeGrip)
// with its top-left corner kept, hints with the 2D object's rectangle, drops to the 2D object
// under the point.
//
// The buffer is cleared where it is dirty to transparent, or filled with Fill when Fill is a
// visible brush. Clicks through an empty spot of a layer reach the 3D objects behind it, unless
// AllowDrag is on or the layer holds the capture.
//
// Dirty rectangles that arrive while a pass paints, or while the canvas cannot begin one, wait
// for the next pass, and a frame is asked for. UI thread only.

#include "forms/cursors.h"
#include "rtl/component.h"
#include "scene3d/dv_layer.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_scene_router.h"

class TkpBrush;
class TkpCanvas;
class TkpControl;
class TkpTimer;
class TkpVisualObject;

class TdvCustomObjectLayer : public TdvCustomBufferLayer, public IplScene {
  TAMSEL_CLASS(TdvCustomObjectLayer, TdvCustomBufferLayer)
public:
  using TComponent::Notification;

  // Focusable, 8 x 1 x 8, hints shown, capturing the scene's mouse on a press.
  explicit TdvCustomObjectLayer(TComponent *owner);
  ~TdvCustomObjectLayer() override;
  // Frees the roots (first first), leaves the style container and the scene list.
  void BeforeDestruction() override;
  // The saved cursor, snapping, and one whole repaint shortly after (from a timer the layer
  // owns).
  void Loaded() override;
  void DefineProperties(TFiler &filer) override;
  // The 3D children, then the stored roots.
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

  // --- roots ---
  int RootCount() const { return static_cast<int>(m_state.roots.size()); }
  // Null outside the list.
  TkpObject *Roots(int index) const;
  // The top-most visual 2D object at a buffer point.
  TkpVisualObject *ObjectByPoint(float x, float y) const;
  // Sizes the first root to the buffer (turned a quarter, it is moved to cover it); nothing for
  // a root scaled to 0.
  void RealignRoot();
  // Trunc(V / 1) x 1 while DesignSnapToGrid; else V.
  float SnapToGrid(float value) const;

  // --- the paint pass ---
  // Paints the dirty rectangles into the 2D canvas: the background, then the roots that meet
  // one. True when a pass ran.
  virtual bool UpdateBuffer();
  // The 2D canvas (its buffer BufferWidth x BufferHeight); null while a side is 0.
  TkpCanvas *Canvas2D() const { return m_canvas; }
  void BeforePaint() override;
  void Paint() override;

  // --- published ---
  TkpBrush *Fill() const { return m_fill.get(); }
  // Copies Value; any change of the brush marks the whole buffer dirty.
  void SetFill(const TkpBrush *value);
  TkpResources *Style() const { return m_state.style; }
  void SetStyle(TkpResources *value) override;
  // Held weakly; set after loading, it takes the focus.
  TkpControl *ActiveControl() const;
  void SetActiveControl(TkpControl *value);
  bool AnimatedCaret() const { return m_state.animated_caret; }
  void SetAnimatedCaret(bool value) { m_state.animated_caret = value; }
  bool AllowDrag() const { return m_allow_drag; }
  void SetAllowDrag(bool value) { m_allow_drag = value; }
  bool DesignSnapGridShow() const { return m_snap_grid_show; }
  bool DesignSnapToGrid() const { return m_snap_to_grid; }
  void SetDesignSnapToGrid(bool value) { m_snap_to_grid = value; }
  bool DesignSnapToLines() const { return m_snap_to_lines; }

  // --- 3D input, routed to the 2D objects (dv_object_layer_input.cpp) ---
  void SetVisible(bool value) override;
  void MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) override;
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  void KeyUp(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  void MouseLeave() override;
  // The first focusable object of the first root's tab order takes the 2D focus.
  void EnterFocus() override;
  void KillFocus() override;
  void DragOver(const TdvDragObject *data, const TdvPoint &point, bool &accept) override;
  void DragDrop(const TdvDragObject *data, const TdvPoint &point) override;
  void DragLeave() override;
  // Does nothing: the layer's own drag end is not announced.
  void DragEnd() override {}
  // The 2D object under the pointer with ShowHint on gives its hint and rectangle.
  bool HintShow(THintInfo &info) override;
  // The plane test; then, unless the layer holds the capture, allows dragging or has no scene,
  // a 2D object must be at the point.
  bool RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                        TdvVector &intersection) override;
  // The 2D objects of the first root's tab order in place of the layer.
  void AddVisibleToList(std::vector<TObject *> &list) override;
  TObject *FocusedLayerObject() const override;
  void LayerMouseMove(TShiftState shift, float x, float y) override;
  void LayerMouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void LayerMouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  bool Dragging() const { return m_dragging; }
  bool Resizing() const { return m_resizing; }
  TkpObject *Hovered() const { return m_router.Hovered(); }

  // --- IplScene ---
  void FullUpdate() override;
  void EndWidgetDrag() override { m_dragging = false; }
  XPen *GetGuiderLine() override { return nullptr; }
  bool IsDragging() override { return m_dragging; }
  // A flag, not a count: one EndUpdate ends any number of BeginUpdate calls.
  void BeginUpdate() override { m_state.disable_update = true; }
  void EndUpdate() override { m_state.disable_update = false; }
  bool GetDisableAnimation() override { return false; }
  void AddObject(TkpObject *object) override;
  void RemoveObject(TkpObject *object) override;
  void BeginDrag() override;
  void BeginResize() override;
  // Whole pixels (left and top cut, right and bottom cut and one more), kept unclipped when they
  // meet the buffer; rectangles that are not numbers, inside out or beyond 2^24 are dropped.
  void AddUpdateRect(const TkpRect &rect) override;
  TkpControl *GetActiveControl() override { return ActiveControl(); }
  bool GetDisableUpdate() override { return m_state.disable_update; }
  void SetDisableUpdate(bool value) override { m_state.disable_update = value; }
  bool GetDesignTime() override { return false; }
  TkpCanvas *GetCanvas() override { return m_canvas; }
  TkpObject *GetRoot() override { return m_state.Root(); }
  TComponent *GetOwner() override { return Owner(); }
  TComponent *GetComponent() override { return this; }
  TkpResources *GetStyle() override { return m_state.style; }
  bool GetTransparency() override { return false; }
  void UpdateResource() override;
  int GetUpdateRectsCount() override { return static_cast<int>(m_state.updates.size()); }
  TkpRect GetUpdateRect(int index) override { return m_state.UpdateRect(index); }
  // A 2D object holding the mouse makes the layer hold the scene's.
  void SetCaptured(TkpObject *object) override;
  TkpObject *GetCaptured() override { return m_router.Captured(); }
  // The layer takes the scene's focus first, then Object its own.
  void SetFocused(TkpObject *object) override;
  TkpObject *GetFocused() override { return m_router.Focused(); }
  TkpPoint GetMousePos() override { return m_last; }
  // A buffer point on the screen, through the layer's own mapping (3D or screen-pixel).
  TkpPoint LocalToScreen(const TkpPoint &point) override;
  void BeginObjectDrag(TkpObject *object, TkpBitmap *image) override;
  bool GetAnimatedCaret() override { return m_state.animated_caret; }
  bool TextInputFocused(TkpObject *) override { return false; }
  void TextInputUnfocused(TkpObject *) override {}

protected:
  void SceneNotification(TComponent *component, TOperation operation) override;

private:
  bool HasBuffer() const { return BufferWidth() > 0 && BufferHeight() > 0; }
  TkpRect WholeBuffer() const;
  // The whole buffer dirty, alone.
  void InvalidateAll();
  void FillChanged(TObject *sender);
  void PaintBackground(TkpCanvas &canvas);
  // Where the ray (local space) meets the plane, in buffer pixels.
  bool PlaneToBuffer(const TdvVector &ray_pos, const TdvVector &ray_dir, TkpPoint &point);
  // Where a window pixel lies on the layer, in buffer pixels.
  bool WindowToBuffer(float x, float y, TkpPoint &point);
  // A buffer point in the layer's local space.
  TdvPoint BufferToLocal(const TkpPoint &point) const;
  void LoadedTick(TObject *sender);
  void ForgetDragTarget();

  TkpSceneHostState m_state;
  TkpSceneRouter m_router{*this, m_state};
  TkpCanvas *m_canvas = nullptr;
  void (*m_canvas_free)(TkpCanvas *) = nullptr;
  TOwned<TkpBrush> m_fill;
  TWeakRef<TkpTimer> m_loaded_timer;
  TWeakRef<TkpControl> m_active_control;
  TkpPoint m_raw, m_last, m_press;
  TkpPoint m_resize_centre, m_resize_corner, m_resize_size;
  TCursor m_saved_cursor = 0;
  bool m_dragging = false, m_resizing = false;
  bool m_allow_drag = false;
  bool m_focusing_object = false; // the scene focus is taken for an object named already
  bool m_snap_grid_show = false, m_snap_to_grid = false, m_snap_to_lines = true;
};

// The object layer as an ordinary plane of the 3D scene.
class TdvObjectLayer : public TdvCustomObjectLayer {
  TAMSEL_CLASS(TdvObjectLayer, TdvCustomObjectLayer)
public:
  using TdvCustomObjectLayer::TdvCustomObjectLayer;
};

// The object layer in window pixels, docked by LayerAlign: 256 x 256, writing no depth.
class TdvGUIObjectLayer : public TdvCustomObjectLayer {
  TAMSEL_CLASS(TdvGUIObjectLayer, TdvCustomObjectLayer)
public:
  explicit TdvGUIObjectLayer(TComponent *owner);
};

// Older class names that streams still name.
class TdvVGLayer : public TdvCustomObjectLayer {
  TAMSEL_CLASS(TdvVGLayer, TdvCustomObjectLayer)
public:
  using TdvCustomObjectLayer::TdvCustomObjectLayer;
};

class TdvScreenVGLayer : public TdvGUIObjectLayer {
  TAMSEL_CLASS(TdvScreenVGLayer, TdvGUIObjectLayer)
public:
  using TdvGUIObjectLayer::TdvGUIObjectLayer;
};
