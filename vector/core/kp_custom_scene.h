#pragma once
// TkpCustomScene: the window that shows a tree of 2D objects, a custom control of the forms
// layer. It keeps its root objects, paints the ones that meet a dirty rectangle into a buffer of
// its own size (a TkpCanvasGdiPlus) and brings the dirty area to the screen in one of two ways:
//   - as a control of its form: the dirty rectangles are marked on the form, whose paint pass
//     asks the scene to paint; the scene draws them into its buffer and copies them into the
//     form's picture (over the parent's painting when transparent);
//   - as a transparent scene on a form (Transparency on, the parent a form): the form is made
//     layered and shows the buffer with its per-pixel alpha at the scene's place in the form
//     (transparent elsewhere). Each dirty rectangle queued posts WM_ADDUPDATERECT (1147) to the
//     scene's own message target; the handler drops the queued duplicates and draws once,
//     presenting only the union of the rectangles drawn. The scene's own child controls are
//     painted into the buffer over the drawn rectangles, at the scene's alpha there; a change
//     the form marks over one of them is drawn like any dirty rectangle.
// Rectangles asked for while a pass runs are kept for the next pass.
//
// Painting: the window and the dirty list in kp_custom_scene.cpp, the draw pass and its two ways
// of presenting in kp_custom_scene_paint.cpp.
//
// Input (kp_custom_scene_input.cpp): the forms layer's key, character, mouse, wheel and leave
// entries go to the scene router (kp_scene_router.h), which routes them to the objects as every
// host does; the scene adds what is its own: the window's focus, grid snapping, the cursor,
// hints with the object's rectangle, dragging and resizing the owner form, magnetic borders and
// the input method's window. Drops (kp_custom_scene_drop.cpp): files and texts from other
// programs through the form window's drop target, and drags of objects between controls over
// the forms layer's drag.
//
// Every object the scene keeps across time (captured, hovered, focused, the active control, the
// frame showing it, the drop target) is a weak reference and counts only while the object is in
// this scene's tree, so an object that leaves or is freed is forgotten. UI thread only.

#include "forms/custom_control.h"
#include "platform/event_loop.h"
#include "platform/gfx/raster.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_scene_router.h"
#include "vector/graphics/kp_enums.h"

#include <memory>
#include <vector>

class TkpBrush;
class TkpCanvas;
class TkpFrame;
class TkpVisualObject;
class TCustomForm;
class TPopupMenu;
struct TkpDragObject;
namespace plat {
struct DropData;
}

// The private message a layered scene posts itself for each dirty rectangle it queues.
inline constexpr uint32_t WM_ADDUPDATERECT = 1147;

class TkpCustomScene : public TCustomControl, public IplScene {
  TAMSEL_CLASS(TkpCustomScene, TCustomControl)
public:
  using TControl::BeginDrag;
  using TCustomControl::Notification;

  explicit TkpCustomScene(TComponent *owner);
  ~TkpCustomScene() override;
  void BeforeDestruction() override;
  void Loaded() override;
  void DefineProperties(TFiler &filer) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetParent(TWinControl *value) override;
  void SetParentBackground(bool value) override;
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;
  void InitiateAction() override;

  // --- painting (kp_custom_scene_paint.cpp) ------------------------------------------------
  TkpCanvas *Canvas() const { return m_canvas; }
  // One draw pass over the dirty rectangles (see the top); the layered scene presents it.
  virtual void Draw();
  // The whole scene dirty, then Draw.
  void UpdateBuffer();
  // A rectangle to redraw, in scene pixels.
  void AddUpdateRect(const TkpRect &rect) override;
  // Shows the buffer at the scene's place on the layered parent form (the given area of it;
  // empty for all).
  void UpdateLayer(const TRect &area = {});
  // The scene's message target, where WM_ADDUPDATERECT goes (its "window").
  plat::Handle MessageHandle() const { return m_message_handle; }
  // Whether the scene presents through its layered parent form.
  bool IsLayered() const;
  // Paints what lies behind the scene (its parent's painting and the earlier siblings) over the
  // part of Area inside Dest. Dest's pixel (x, y) is the scene's client point (x, y) - Origin.
  void PaintParentBackground(plat::gfx::MutablePixels dest, const TRect &area, TPoint origin = {});
  // Draw passes run, for tests and benchmarks.
  int DrawCount() const { return m_draw_count; }

  // --- roots (kp_custom_scene.cpp) ---------------------------------------------------------
  int Count() const { return static_cast<int>(m_state.roots.size()); }
  TkpObject *Children(int index) const;
  TkpObject *Root() const { return m_state.Root(); }
  void DeleteChildren();
  void RealignRoot();

  // --- properties --------------------------------------------------------------------------
  bool Transparency() const { return m_transparency; }
  void SetTransparency(bool value);
  float Opacity() const { return m_opacity; }
  void SetOpacity(float value);
  bool LayerVisible() const { return m_layer_visible; }
  void SetLayerVisible(bool value);
  bool AllowDrag() const { return m_allow_drag; }
  void SetAllowDrag(bool value) { m_allow_drag = value; }
  bool MagneticBorders() const { return m_magnetic_borders; }
  void SetMagneticBorders(bool value) { m_magnetic_borders = value; }
  bool EnabledDragDrop() const { return m_enabled_drag_drop; }
  void SetEnabledDragDrop(bool value) { m_enabled_drag_drop = value; }
  bool DisableAnimation() const { return m_state.disable_animation; }
  void SetDisableAnimation(bool value) { m_state.disable_animation = value; }
  bool AnimatedCaret() const { return m_state.animated_caret; }
  void SetAnimatedCaret(bool value) { m_state.animated_caret = value; }
  TkpBrush *Fill() const { return m_fill.get(); }
  void SetFill(const TkpBrush *value);
  XPen *GuiderLine() const { return m_guider_line.get(); }
  void SetGuiderLine(const XPen *value);
  // The control that takes the focus when it is loaded; held weakly.
  TkpVisualObject *ActiveControl() const;
  void SetActiveControl(TkpVisualObject *value);
  bool ShowUpdateRects() const { return m_show_update_rects; }
  void SetShowUpdateRects(bool value) { m_show_update_rects = value; }
  bool DesignTime() const { return m_state.design_time; }
  void SetDesignTime(bool value) { m_state.design_time = value; }
  bool DesignSnapGridShow() const { return m_snap_grid_show; }
  void SetDesignSnapGridShow(bool value);
  bool DesignSnapToGrid() const { return m_snap_to_grid; }
  void SetDesignSnapToGrid(bool value) { m_snap_to_grid = value; }
  bool DesignSnapToLines() const { return m_snap_to_lines; }
  void SetDesignSnapToLines(bool value) { m_snap_to_lines = value; }
  float DesignSnapGridSize() const { return m_snap_grid_size; }
  void SetDesignSnapGridSize(float value);
  bool IsDrawing() const { return m_state.drawing; }
  TkpObject *Captured() const { return m_router.Captured(); }
  TkpObject *Hovered() const { return m_router.Hovered(); }
  TkpObject *Focused() const { return m_router.Focused(); }
  // The frame that shows this scene's root inside another scene, and the form a frame made.
  TkpFrame *FrameLink() const;
  void SetFrameLink(TkpFrame *frame);
  TCustomForm *FrameForm() const;
  void SetFrameForm(TCustomForm *form);

  TNotifyEvent OnEndDragForm;
  TNotifyEvent OnEndMouseUp;
  TNotifyEvent OnDesignMouseDown;

  // --- input (kp_custom_scene_input.cpp) ---------------------------------------------------
  // The keys as the objects get them (TkpSceneRouter::KeyDown and KeyUp): dialog keys to the
  // root, Esc to a modal owner, Tab among the focusable objects, anything else to the focused
  // object. The forms layer's KeyDown and KeyUp end here.
  void SceneKeyDown(uint16_t key, char16_t key_char, TShiftState shift);
  void SceneKeyUp(uint16_t key, char16_t key_char, TShiftState shift);
  // The top-most visual object at a scene point.
  TkpVisualObject *ObjectByPoint(float x, float y);
  // The owner form's new top-left for Rect (screen pixels), snapped to the work area's and the
  // desktop's edges when within 15 pixels inside or 10 outside (or beyond them with Clamp).
  void GetMagBorders(TRect rect, bool clamp, TPoint &point);
  void DoMouseLeave();
  bool Dragging() const { return m_dragging; }
  bool Resizing() const { return m_resizing; }

  // --- drags and drops (kp_custom_scene_drop.cpp) ------------------------------------------
  // Drags from other programs, Point in screen pixels; the effect is a plat::DropEffect value.
  uint32_t DragEnter(const plat::DropData &data, TPoint point);
  using TCustomControl::DragOver; // the forms layer's drag between controls, a different call
  uint32_t DragOver(TPoint point);
  void DragLeave();
  void Drop(const plat::DropData &data, TPoint point);
  // The drag object of the held data of another program.
  void ReadDropData(TkpDragObject &object);
  // The handlers of the forms layer's drag-over and drag-drop events (client pixels).
  void SceneDragOver(TObject *Sender, TObject *Source, int X, int Y, TDragState State,
                     bool &Accept);
  void SceneDragDrop(TObject *Sender, TObject *Source, int X, int Y);

  // --- IplScene ----------------------------------------------------------------------------
  void FullUpdate() override;
  void EndWidgetDrag() override { m_drag_ended = true; }
  XPen *GetGuiderLine() override { return m_guider_line.get(); }
  bool IsDragging() override { return m_dragging; }
  void BeginUpdate() override { m_state.disable_update = true; }
  void EndUpdate() override;
  bool GetDisableAnimation() override { return m_state.disable_animation; }
  void AddObject(TkpObject *object) override;
  void RemoveObject(TkpObject *object) override;
  void BeginDrag() override;
  void BeginResize() override;
  TkpControl *GetActiveControl() override;
  bool GetDisableUpdate() override { return m_state.disable_update; }
  void SetDisableUpdate(bool value) override { m_state.disable_update = value; }
  bool GetDesignTime() override { return m_state.design_time; }
  TkpCanvas *GetCanvas() override { return m_canvas; }
  TkpObject *GetRoot() override { return Root(); }
  TComponent *GetOwner() override { return Owner(); }
  TComponent *GetComponent() override { return this; }
  TkpResources *GetStyle() override { return m_state.style; }
  TkpResources *Style() const { return m_state.style; }
  void SetStyle(TkpResources *value) override;
  bool GetTransparency() override { return m_transparency; }
  void UpdateResource() override;
  int GetUpdateRectsCount() override { return static_cast<int>(m_state.updates.size()); }
  TkpRect GetUpdateRect(int index) override { return m_state.UpdateRect(index); }
  void SetCaptured(TkpObject *object) override;
  TkpObject *GetCaptured() override { return Captured(); }
  void SetFocused(TkpObject *object) override { m_router.SetFocused(object); }
  TkpObject *GetFocused() override { return Focused(); }
  TkpPoint GetMousePos() override { return m_snapped_pos; }
  TkpPoint LocalToScreen(const TkpPoint &point) override;
  void BeginObjectDrag(TkpObject *object, TkpBitmap *image) override;
  bool GetAnimatedCaret() override { return m_state.animated_caret; }
  bool TextInputFocused(TkpObject *) override { return false; }
  void TextInputUnfocused(TkpObject *) override {}

  // --- the forms layer's entry points ------------------------------------------------------
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void MouseLeave() override;
  bool HintShow(THintInfo &Info) override;
  void KeyDown(uint16_t &Key, TShiftState Shift) override;
  void KeyUp(uint16_t &Key, TShiftState Shift) override;
  void KeyPress(WideChar &Key) override;
  TDialogCodes WantedKeys() const override { return dlgcWantArrows | dlgcWantTab | dlgcWantChars; }
  // The composition window of the input method goes to the focused object's caret, inside the
  // scene, in the font of the object's text.
  void ImeStartComposition() override;
  // Input fed from outside into the same paths (client pixels; the wheel's point in screen
  // pixels, as the forms layer gives it).
  void EmbeddedMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    MouseDown(button, shift, x, y);
  }
  void EmbeddedMouseMove(TShiftState shift, int x, int y) { MouseMove(shift, x, y); }
  void EmbeddedMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    MouseUp(button, shift, x, y);
  }
  bool EmbeddedMouseWheel(TShiftState shift, int wheel_delta, TPoint mouse_pos) {
    return DoMouseWheel(shift, wheel_delta, mouse_pos);
  }
  void EmbeddedKeyDown(uint16_t key, char16_t key_char, TShiftState shift) {
    SceneKeyDown(key, key_char, shift);
  }
  void EmbeddedKeyUp(uint16_t key, char16_t key_char, TShiftState shift) {
    SceneKeyUp(key, key_char, shift);
  }

protected:
  void Paint() override;
  void CreateHandle() override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void ShowingChanged() override;
  void SceneNotification(TComponent *component, TOperation operation) override;

private:
  TCustomForm *ParentForm() const;
  // The form the scene moves and resizes (its owner when that is a control, else its form).
  TWinControl *OwnerControl() const;
  int64_t HandleMessage(const plat::Message &message);
  // Form layered (showing this scene's picture) or back to its own painting.
  void MakeLayered(TCustomForm *form, bool layered);
  // The layered form's marked areas: the parts over the scene's child controls are redrawn.
  void LayeredFormInvalidated(TObject *sender, const TRect &rect);
  // Clears or fills the pass's rectangles (Presented their whole-pixel union) before the roots.
  void PrepareBackground(const TRect &presented);
  // Layered: paints the visible child controls into the buffer over the pass's rectangles
  // (Area their union), keeping the scene's alpha under them.
  void PaintChildControls(const TRect &area);
  // Present step of a pass on the form's paint canvas.
  void CopyToPaintCanvas();
  void FillChanged(TObject *sender);
  void GuiderLineChanged(TObject *sender);
  // The scene's whole area, in scene pixels.
  TkpRect WholeArea() const;
  // The queued rectangles replaced by the whole area.
  void QueueFullRedraw();
  TkpPoint Snapped(float x, float y) const;
  void EndFormDrag();
  void InstallDropTarget();
  void RemoveDropTarget();

  TkpSceneHostState m_state;
  TkpSceneRouter m_router{*this, m_state};
  TkpCanvas *m_canvas = nullptr;
  void (*m_canvas_free)(TkpCanvas *) = nullptr;
  TOwned<TkpBrush> m_fill;
  TOwned<XPen> m_guider_line;
  plat::Handle m_message_handle = 0;
  plat::EventLoop *m_loop = nullptr;
  TCanvas *m_paint_canvas = nullptr; // the form's canvas while Paint runs
  // Painting child controls into the buffer, kept between passes: the pass's clip, the
  // controls' parts of it and the scene's alpha there.
  std::vector<TRect> m_control_clip, m_control_areas;
  std::vector<uint8_t> m_kept_alpha;
  TWeakRef<TkpObject> m_active_control;
  TWeakRef<TkpFrame> m_frame_link;
  TWeakRef<TCustomForm> m_frame_form;
  TWeakRef<TControl> m_drag_proxy;
  TkpPoint m_mouse_pos, m_snapped_pos, m_drag_origin;
  TPoint m_owner_origin;
  int m_resize_width = 0, m_resize_height = 0;
  TkpResizeStyle m_resize_kind = xrsBoth;
  TCursor m_default_cursor = crDefault;
  int m_draw_count = 0;
  float m_opacity = 1;
  float m_snap_grid_size = 1;
  bool m_transparency = false;
  bool m_layer_visible = true;
  bool m_allow_drag = true;
  bool m_magnetic_borders = false;
  bool m_enabled_drag_drop = true;
  bool m_show_update_rects = false;
  bool m_snap_grid_show = false;
  bool m_snap_to_grid = false;
  bool m_snap_to_lines = true;
  bool m_dragging = false;
  bool m_resizing = false;
  bool m_drag_ended = false;
  bool m_drop_target_ours = false;
};

// The scene classes the forms stream: the toolkit's editor forms use TkpScene, the launcher's
// dialogs TKestleMain. Both publish what TkpCustomScene publishes.
class TkpScene : public TkpCustomScene {
  TAMSEL_CLASS(TkpScene, TkpCustomScene)
public:
  using TkpCustomScene::TkpCustomScene;
};

class TKestleMain : public TkpCustomScene {
  TAMSEL_CLASS(TKestleMain, TkpCustomScene)
public:
  using TkpCustomScene::TkpCustomScene;
};

// The object's Visible, and False when a visual ancestor is not visible (or the object is null).
bool GetAbsoluteVisible(TkpVisualObject *object);
