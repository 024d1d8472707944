#pragma once
// TdvScene: the window control that owns and shows one tree of 3D objects. It keeps the root
// objects (with a camera rig and a design grid of its own), makes its canvas when its form's
// window comes and frees it when that window goes, and draws a frame on demand or, in RealTime
// mode, once per idle round of the application.
//
// An opaque scene draws into a child window of its form's window. A transparent scene whose
// parent is a form draws offscreen and shows its frame copy as the picture of the (then layered)
// form; its draw requests post kDrawSceneMessage to the scene's own target, and a burst of them
// gives one frame. TKEBrimMain is the launcher's scene class, with nothing of its own.
//
// Without a canvas (no window, InvisibleAtRuntime at run time, no device) nothing is drawn and
// nothing fails. UI thread only.

#include "forms/custom_control.h"
#include "platform/event_loop.h"
#include "rtl/enum_info.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_scene.h"
#include "scene3d/dv_types.h"

#include <memory>
#include <string>
#include <vector>

namespace plat {
class Window;
struct DropData;
enum class DropEffect : uint32_t;
} // namespace plat
struct TdvDragObject;
class TCustomForm;
class TdvCamera;
class TdvDummy;
class TdvGrid;
class TdvPhysics;
class TdvVisualObject;

// The private message a transparent scene posts to itself to ask for a frame.
inline constexpr uint32_t kDrawSceneMessage = 1525;

// Makes the physics object of a scene; installed by a physics unit at start-up.
using TdvPhysicsFactory = TOwned<TdvPhysics> (*)(IdvScene *scene);
TdvPhysicsFactory dvPhysicsFactory();
void dvSetPhysicsFactory(TdvPhysicsFactory factory);

// The scenes alive now (made and not yet freed).
int dvLiveSceneCount();

class TdvScene : public TCustomControl, public IdvScene {
  TAMSEL_CLASS(TdvScene, TCustomControl)
public:
  explicit TdvScene(TComponent *owner);
  ~TdvScene() override;
  // Leaves the idle handlers, frees the roots, then the canvas, the window and the physics.
  void BeforeDestruction() override;
  void Loaded() override;
  void DefineProperties(TFiler &filer) override;
  // The child controls, then the roots that are stored (not the rig and the grid).
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;
  // Resizes the canvas (at least 1 x 1) and the child window, and realigns Root.
  void SetBounds(int left, int top, int width, int height) override;
  void SetParent(TWinControl *value) override;

  // --- IdvScene ---
  void InvalidateScene() override;
  void AddObject(TdvObject *object) override;
  void RemoveObject(TdvObject *object) override;
  bool IsDesigning() const override { return HasState(csDesigning); }
  bool IsLoading() const override { return HasState(csLoading); }
  bool RealTime() const override { return m_real_time; }
  bool InvisibleAtRuntime() const override { return m_invisible_at_runtime; }
  bool IsDrawing() const override { return m_drawing; }
  void CreatePhysics() override;
  TdvPhysics *Physics() const override { return m_physics.get(); }
  TdvVisualObject *Captured() const override;
  void SetCaptured(TdvVisualObject *object) override;
  int SceneWidth() const override { return Width(); }
  int SceneHeight() const override { return Height(); }
  TdvCanvas *Canvas() const override { return m_canvas.get(); }
  void CaptureWindowMouse(bool value) override;
  TdvPoint LastMousePoint() const override { return m_mouse; }
  void EndWidgetDrag() override { m_form_drag = false; }
  void BeginObjectDrag(TdvVisualObject *object) override;
  TdvPoint ClientToScreenPoint(const TdvPoint &point) const override;

  // --- input (dv_scene_input.cpp) ---
  // The visual object under a window pixel: the roots last to first, screen-pixel objects before
  // 3D ones; the first root that answers wins (it is drawn on top). Empty space gives Root when
  // Root may be hit, outside design state and without AllowDrag; else null.
  TdvVisualObject *ObjectByPoint(float x, float y);
  // Moving and resizing the owner form with the mouse, until the release.
  void BeginDrag();
  void BeginResize();
  bool FormDragging() const { return m_form_drag; }
  bool FormResizing() const { return m_form_resize; }
  // Tab (Forward) or Shift+Tab across the focusable visible objects under Root, wrapping.
  void MoveFocusByTab(bool forward);
  // A key for the 3D objects: Tab moves the focus (and is consumed), any other key goes to the
  // focused object.
  void RouteKey(uint16_t &key, char16_t key_char, TShiftState shift);
  // Arrows, Tab and characters come to the scene; Enter and Esc stay the form's.
  TDialogCodes WantedKeys() const override;

  // --- drags and drops (dv_scene_drop.cpp) ---
  // Drops from other programs on the scene's window, at screen points: the object under the
  // point that accepts the data (OnDragOver) becomes the drop target. Without Root nothing is
  // taken.
  plat::DropEffect ForeignDragEnter(const plat::DropData &data, TPoint screen);
  plat::DropEffect ForeignDragOver(TPoint screen);
  void ForeignDragLeave();
  void ForeignDrop(const plat::DropData &data, TPoint screen);

  // --- frames ---
  // Draws one frame now: nothing while a frame is drawn, between BeginUpdate and EndUpdate, or
  // without a canvas. A failure inside the frame is reported; the frame still ends (EndScene,
  // the layered picture) and the drawing flag is cleared.
  void Draw();
  // Shows the last frame copy as the layered form's picture with the constant alpha LayerAlpha.
  void UpdateLayer();
  // A flag, not a count: while set, Draw, InvalidateScene and UpdateLayer do nothing.
  // EndUpdate draws nothing by itself.
  void BeginUpdate() { m_no_draw = true; }
  void EndUpdate() { m_no_draw = false; }
  bool Updating() const { return m_no_draw; }
  // 0 with LayerVisible off, else 255 for an Opacity of 1, else Round(Opacity x 255).
  uint8_t LayerAlpha() const;
  // Whether the scene shows as its parent form's layered picture.
  bool IsLayered() const;
  // Frames drawn so far.
  int FrameCount() const { return m_frames; }
  // The child window frames are shown on; null for a layered scene or without a window.
  plat::Window *SceneWindow() const { return m_window.get(); }

  // --- RealTime ---
  // One idle round of the application: Done stays true unless RealTime is on, which draws one
  // RealTime frame and asks to be called again at once.
  void IdleHandler(TObject *sender, bool &done);
  // One RealTime frame: the step from the 64-bit clock, RealTimeTick, Draw, RealTimeSleep.
  void RealTimeFrame();
  // The frame's step before it is drawn: every root's ProcessTick in list order, then the
  // physics worlds. Anything that advances with RealTime frames (animations) ticks here.
  void RealTimeTick(float time, float delta_time);

  // --- roots ---
  int Count() const { return static_cast<int>(m_roots.size()); }
  TdvObject *Objects(int index) const;
  // The last root that is a visual object and not Locked; null when none.
  TdvVisualObject *Root() const;
  // Frees the roots the scene owns (or that have no owner), first to last, and lets go of the
  // others; each is first told it has no scene.
  void DeleteChildren();
  // Moves the 3D focus (null clears it): KillFocus to the old object, EnterFocus to the new.
  void SetFocused(TdvVisualObject *object) override;
  TdvVisualObject *Focused() const override;
  // The object under the mouse, null when none.
  TdvVisualObject *Hovered() const;
  // The camera rig (outer and inner dummy, camera) and the design grid.
  TdvDummy *DesignCameraZ() const { return m_rig_z; }
  TdvDummy *DesignCameraX() const { return m_rig_x; }
  TdvCamera *DesignCamera() const { return m_rig_camera; }
  TdvGrid *DesignGrid() const { return m_grid; }

  // --- published ---
  bool AlignRoot() const { return m_align_root; }
  void SetAlignRoot(bool value) { m_align_root = value; }
  bool AllowDrag() const { return m_allow_drag; }
  void SetAllowDrag(bool value) { m_allow_drag = value; }
  // Held weakly.
  TdvVisualObject *ActiveControl() const;
  void SetActiveControl(TdvVisualObject *value);
  bool Lighting() const { return m_lighting; }
  void SetLighting(bool value) { m_lighting = value; }
  TdvQuality Quality() const { return m_quality; }
  void SetQuality(TdvQuality value);
  std::string FillColor() const;
  void SetFillColor(const std::string &value);
  TdvColor FillColorValue() const { return m_fill_color; }
  std::string AmbientColor() const;
  void SetAmbientColor(const std::string &value);
  // Held weakly.
  TdvCamera *Camera() const;
  void SetCamera(TdvCamera *value);
  bool Transparency() const { return m_transparency; }
  void SetTransparency(bool value);
  void SetRealTime(bool value);
  int RealTimeSleep() const { return m_real_time_sleep; }
  void SetRealTimeSleep(int value) { m_real_time_sleep = value < 0 ? 0 : value; }
  void SetInvisibleAtRuntime(bool value) { m_invisible_at_runtime = value; }
  bool UsingDesignCamera() const { return m_using_design_camera; }
  void SetUsingDesignCamera(bool value);
  // Clamped to 0..1 (NaN gives 0).
  float Opacity() const { return m_opacity; }
  void SetOpacity(float value);
  bool LayerVisible() const { return m_layer_visible; }
  void SetLayerVisible(bool value);

  // The design values streamed by DefineProperties.
  bool DesignSnapGridShow() const { return m_snap_grid_show; }
  void SetDesignSnapGridShow(bool value);
  bool DesignSnapToGrid() const { return m_snap_to_grid; }
  bool DesignSnapToLines() const { return m_snap_to_lines; }
  bool DesignShowHint() const { return m_design_show_hint; }
  float GridStep() const { return m_grid_step; }

  TNotifyEvent OnEndDragForm;
  TNotifyEvent OnEndMouseUp;
  TNotifyEvent OnDesignMouseDown;

protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void MouseLeave() override;
  void KeyDown(uint16_t &Key, TShiftState Shift) override;
  void KeyUp(uint16_t &Key, TShiftState Shift) override;
  void KeyPress(WideChar &Key) override;
  bool HintShow(THintInfo &Info) override;
  // The composition window at the focused object's top-left corner, else at the scene's.
  void ImeStartComposition() override;
  void CreateHandle() override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void ShowingChanged() override;

private:
  TCustomForm *ParentForm() const;
  void MakeLayered(TCustomForm *form, bool layered);
  void LayeredFormInvalidated(TObject *sender, const TRect &rect);
  void CreateSceneWindow();
  void DestroySceneWindow();
  void PlaceSceneWindow();
  int64_t HandleMessage(const plat::Message &message);
  int64_t HandleWindowMessage(const plat::Message &message);
  void PaintFrame();
  void RealignRoot();
  TWinControl *OwnerForm() const;
  TdvVisualObject *PickRoot(TdvVisualObject *root, float x, float y);
  // The object's local point and local ray for the window point.
  struct LocalInput {
    float x, y;
    TdvVector ray_pos, ray_dir;
  };
  LocalInput LocalOf(TdvVisualObject *object, const TdvPoint &at) const;
  void SetHovered(TdvVisualObject *object);
  TdvPoint Snapped(const TdvPoint &point) const;
  void InstallDropTarget();
  // The object under At that accepts Object: screen-pixel objects first, then 3D ones.
  TdvVisualObject *DropCandidate(const TdvPoint &at, const TdvDragObject &object);
  void SceneDragOver(TObject *sender, TObject *source, int x, int y, TDragState state,
                     bool &accept);
  void SceneDragDrop(TObject *sender, TObject *source, int x, int y);

  std::vector<TdvObject *> m_roots;
  TOwned<TdvCanvas> m_canvas;
  std::unique_ptr<plat::Window> m_window;
  TOwned<TdvPhysics> m_physics;
  plat::EventLoop *m_loop = nullptr;
  plat::Handle m_target = 0;

  TdvDummy *m_rig_z = nullptr, *m_rig_x = nullptr;
  TdvCamera *m_rig_camera = nullptr;
  TdvGrid *m_grid = nullptr;
  TWeakRef<TdvCamera> m_camera;
  TWeakRef<TdvVisualObject> m_active_control, m_focused, m_captured, m_hovered;
  TdvPoint m_mouse, m_snapped, m_previous_snapped;
  bool m_form_drag = false, m_form_resize = false;
  TPoint m_drag_origin;
  int m_resize_width = 0, m_resize_height = 0;

  bool m_no_draw = false, m_drawing = false;
  bool m_idle_installed = false;
  int m_frames = 0;
  double m_last_time = 0;

  bool m_align_root = true, m_allow_drag = true, m_lighting = true;
  TdvQuality m_quality = dvLowQuality;
  TdvColor m_fill_color = 0xFF303030, m_ambient_color = 0xFF202020;
  bool m_transparency = false, m_real_time = false;
  int m_real_time_sleep = 0;
  bool m_invisible_at_runtime = false, m_using_design_camera = true;
  float m_opacity = 1;
  bool m_layer_visible = true;
  bool m_snap_grid_show = true, m_snap_to_grid = false, m_snap_to_lines = true;
  bool m_design_show_hint = false;
  float m_grid_step = 0.25f;
  TCursor m_saved_cursor = 0;
};

// The launcher's main scene: a TdvScene by another class name.
class TKEBrimMain : public TdvScene {
  TAMSEL_CLASS(TKEBrimMain, TdvScene)
public:
  using TdvScene::TdvScene;
};
