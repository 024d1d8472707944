#pragma once
// TdvVisualObject: the base of everything that can be seen and touched in a 3D scene (layers,
// shapes, cameras, lights). On the object tree it adds:
//   - geometry: Position, Scale and RotateAngle (degrees, turned incrementally into the Rotation
//     quaternion), the local matrix and the cached absolute matrix, the box size (Width, Height,
//     Depth, centred on the local origin), the cached opacity product, visibility;
//   - drawing of its children through the scene's canvas (PaintChildren), lights (ApplyLight);
//   - picking by ray casting (FindObjectAt, FindDropTargetAt; dv_visual_pick.cpp);
//   - the alignment of its children (Realign; dv_visual_align.cpp);
//   - the hooks through which it has a physics body (the scene's TdvPhysics).
//
// Caches: a change of Position, Scale, rotation or the parent chain marks the absolute matrix of
// the object and of its branch dirty at once; the matrix is rebuilt when next read. Opacity the
// same. An object whose absolute matrix is singular (a scale of 0) is never picked. Non-finite
// scales and sizes count as 0, so matrices and their inverses stay finite.
//
// Two coordinate modes: an ordinary object lives in world units under the camera; a
// screen-pixel object (ScreenPixel) in pixels of the scene window.

#include "forms/cursors.h"
#include "forms/forms_types.h"
#include "rtl/enum_info.h"
#include "rtl/wide_string.h"
#include "scene3d/dv_canvas_object.h"
#include "scene3d/dv_object.h"
#include "scene3d/dv_physics.h"
#include "scene3d/dv_types.h"

#include <memory>
#include <string>

class TdvBounds;
class TdvCanvas;
struct TdvDragObject;
class TdvPosition;
struct THintInfo;
class TPopupMenu;

// How a parent lays a child out in its box (dv_visual_align.cpp).
TAMSEL_ENUM_OF(TdvAlign, uint8_t, dvNone, dvScale, dvContents, dvTopLeft, dvTopRight, dvBottomLeft,
               dvBottomRight, dvTop, dvLeft, dvRight, dvBottom, dvMostLeft, dvMostRight, dvClient,
               dvCenter, dvVertCenter, dvHorzCenter, dvHorizontal, dvVertical);
// How a parent docks a screen-pixel layer child, in pixels.
TAMSEL_ENUM_OF(TdvLayerAlign, uint8_t, dvLayerNone, dvLayerTop, dvLayerLeft, dvLayerRight,
               dvLayerBottom, dvLayerMostTop, dvLayerMostBottom, dvLayerMostLeft, dvLayerMostRight,
               dvLayerClient, dvLayerCenter, dvLayerContents);
TAMSEL_ENUM_OF(TdvDragMode, uint8_t, dvDragManual, dvDragAutomatic);

using TdvMouseEvent = TDelegate<void(TObject *Sender, TMouseButton Button, TShiftState Shift,
                                     float X, float Y, TdvVector &RayPos, TdvVector &RayDir)>;
using TdvMouseMoveEvent = TDelegate<void(TObject *Sender, TShiftState Shift, float X, float Y,
                                         TdvVector &RayPos, TdvVector &RayDir)>;
using TdvMouseWheelEvent = TDelegate<void(TObject *Sender, TShiftState Shift, int32_t WheelDelta,
                                          TdvPoint &MousePos, bool &Handled)>;
using TdvKeyEvent = TDelegate<void(uint16_t &Key, char16_t &KeyChar, TShiftState Shift)>;
using TdvDragEnterEvent =
    TDelegate<void(TObject *Sender, const TdvDragObject *Data, TdvPoint &Point)>;
using TdvDragDropEvent = TdvDragEnterEvent;
using TdvDragOverEvent =
    TDelegate<void(TObject *Sender, const TdvDragObject *Data, TdvPoint &Point, bool &Accept)>;
using TdvDragLeaveEvent = TDelegate<void(TObject *Sender)>;
using TdvPaintEvent = TDelegate<void(TObject *Sender, TdvCanvas *Canvas)>;
using TdvCollisionEvent =
    TDelegate<void(TObject *Sender, TObject *CollisionObject, TdvVector &Point, TdvVector &Normal)>;

// The handlers of a visual object.
struct TdvVisualEvents {
  TdvMouseEvent OnMouseDown, OnMouseUp;
  TdvMouseMoveEvent OnMouseMove;
  TdvMouseWheelEvent OnMouseWheel;
  TNotifyEvent OnClick, OnDblClick, OnDragEnd;
  TdvKeyEvent OnKeyDown, OnKeyUp;
  TdvDragEnterEvent OnDragEnter;
  TdvDragOverEvent OnDragOver;
  TdvDragDropEvent OnDragDrop;
  TdvDragLeaveEvent OnDragLeave;
  TdvPaintEvent OnBeforePaint, OnPaint;
  TdvCollisionEvent OnCollision;
};

class TdvVisualObject : public TdvObject, public IdvCanvasObject {
  TAMSEL_CLASS(TdvVisualObject, TdvObject)
  // The matrix work's fields come first, right after the tree's links, ahead of the events: the
  // cache's stamps and matrix (all a clean read touches), then what a rebuild reads.
  // A cached absolute matrix is checked against a count of geometry changes in the process: in
  // the same count it is clean at once; after a change it is compared with its parent's
  // revision, so moving a root marks nothing below it, however large the branch.
  std::uint64_t m_checked_at = 0;
  std::uint64_t m_revision = 0;   // bumped at each rebuild
  std::uint64_t m_built_from = 0; // the parent's revision the matrix was built from
  const TdvVisualObject *m_built_under = nullptr;
  TdvMatrix m_absolute, m_local;
  TdvPhysicsHandle m_body = 0;
  bool m_local_affine = true; // the last column is (0, 0, 0, 1)
  bool m_collider = false;

public:
  explicit TdvVisualObject(TComponent *owner);
  ~TdvVisualObject() override;
  // Opacity 0 and hidden, the body freed; then the tree's teardown.
  void BeforeDestruction() override;
  // The matrix from the streamed values, and the children's layout.
  void Loaded() override;
  void DefineProperties(TFiler &filer) override;
  void ProcessTick(float time, float delta_time) override;

  // The visual parent, null for a root or a parent that is not visual.
  TdvVisualObject *VisualParent() const {
    TdvObject *parent = Parent();
    return parent && parent->IsVisual() ? static_cast<TdvVisualObject *>(parent) : nullptr;
  }

  // --- geometry ------------------------------------------------------------------------------
  TdvPosition *Position() const { return m_position.get(); }
  void SetPosition(const TdvPosition *value);
  TdvPosition *Scale() const { return m_scale.get(); }
  void SetScale(const TdvPosition *value);
  // Degrees; a change of one axis turns the rotation by the difference (RotateXChanged...);
  // SetPoint, Assign and streams turn nothing.
  // Made on first use, as Velocity, Margins and Padding: most objects keep their defaults.
  TdvPosition *RotateAngle() const { return &MadeRotateAngle(); }
  void SetRotateAngle(const TdvPosition *value);
  TdvPosition *Velocity() const { return &MadeVelocity(); }
  void SetVelocity(const TdvPosition *value);
  const TdvQuaternion &Rotation() const { return m_rotation; }
  void SetRotation(const TdvQuaternion &value);
  // The streamed rotation "(x,y,z,r)"; a text that fails keeps what was read before the
  // failure.
  std::string RotationText() const;
  void SetRotationText(std::string_view text);

  float Width() const { return m_width; }
  float Height() const { return m_height; }
  float Depth() const { return m_depth; }
  virtual void SetWidth(float value);
  virtual void SetHeight(float value);
  virtual void SetDepth(float value);
  // The size at the end of the last 3D layout (the scaling and corner aligns follow the change
  // since then).
  TdvPoint SavedSize() const { return m_saved_size; }
  // The size written without notification (the layout, a proxy lending its size).
  void SetSizeNoChange(float width, float height, float depth) {
    m_width = width;
    m_height = height;
    m_depth = depth;
  }

  const TdvMatrix &LocalMatrix() const { return m_local; }
  // Local x the visual parent's absolute matrix, cached. Final, so that reading it is a direct
  // call that touches only the cached matrix when it is clean.
  TdvMatrix GetAbsoluteMatrix() final { return CurrentAbsolute(); }
  TdvMatrix GetInverseAbsoluteMatrix();
  TObject *CameraTarget() override { return nullptr; }
  TdvVector AbsolutePosition();
  TdvVector AbsoluteXAxis();
  TdvVector AbsoluteYAxis();
  TdvVector AbsoluteZAxis();
  TdvPoint AbsoluteToLocal(const TdvPoint &point);
  TdvPoint LocalToAbsolute(const TdvPoint &point);
  // With the vector's own W (0 for a direction, 1 for a point); W 1 in the result.
  TdvVector AbsoluteToLocalVector(const TdvVector &vector);
  TdvVector LocalToAbsoluteVector(const TdvVector &vector);
  // The local matrix from Position, Scale and Rotation; the branch's absolute matrices become
  // dirty; Repaint.
  virtual void MatrixChanged(TObject *sender = nullptr);
  // Marks the absolute matrix of the object, and so of its visual branch, stale.
  virtual void RecalcAbsolute();

  bool ScreenPixel() const { return m_screen_pixel; }
  // Passed down to every visual descendant.
  void SetScreenPixel(bool value);

  // --- appearance ----------------------------------------------------------------------------
  bool Visible() const { return m_visible; }
  virtual void SetVisible(bool value);
  float Opacity() const { return m_opacity; }
  // Clamped to 0..1.
  void SetOpacity(float value);
  // Opacity x the visual parent's, cached.
  virtual float GetAbsoluteOpacity();
  virtual void RecalcOpacity();
  bool ZWrite() const { return m_zwrite; }
  void SetZWrite(bool value);
  bool TwoSide() const { return m_two_side; }
  void SetTwoSide(bool value);
  bool DesignHide() const { return m_design_hide; }
  void SetDesignHide(bool value);
  bool HitTest() const { return m_hit_test; }
  void SetHitTest(bool value) { m_hit_test = value; }
  bool Locked() const { return m_locked; }
  void SetLocked(bool value) { m_locked = value; }
  TCursor Cursor() const { return m_cursor; }
  void SetCursor(TCursor value) { m_cursor = value; }
  TdvDragMode DragMode() const { return m_drag_mode; }
  void SetDragMode(TdvDragMode value) { m_drag_mode = value; }
  bool DragDisableHighlight() const { return m_drag_disable_highlight; }
  void SetDragDisableHighlight(bool value) { m_drag_disable_highlight = value; }
  const WideString &Hint() const { return m_hint; }
  void SetHint(const WideString &value) { m_hint = value; }
  bool ShowHint() const { return m_show_hint; }
  void SetShowHint(bool value) { m_show_hint = value; }
  bool ShowContextMenu() const { return m_show_context_menu; }
  void SetShowContextMenu(bool value) { m_show_context_menu = value; }
  bool CanFocused() const { return m_can_focused; }
  void SetCanFocused(bool value) { m_can_focused = value; }
  bool AutoCapture() const { return m_auto_capture; }
  void SetAutoCapture(bool value) { m_auto_capture = value; }
  // The context menu, held weakly.
  TPopupMenu *PopupMenu() const;
  void SetPopupMenu(TPopupMenu *value);

  // Trigger states, kept by the input operations.
  bool IsMouseOver() const { return m_is_mouse_over; }
  bool IsFocused() const { return m_is_focused; }
  bool IsDragOver() const { return m_is_drag_over; }

  // --- animation -----------------------------------------------------------------------------
  // Moves the object from its current Position to (X, Y, Z) with a child animation that frees
  // itself when it finishes. A running move stops where it is first; one made by an earlier
  // call leaves the list and is freed after the current message.
  void AnimatePosition(float x, float y, float z, float duration, TkpAnimationType animation_type,
                       TkpInterpolationType interpolation);

  // --- alignment -----------------------------------------------------------------------------
  TdvAlign Align() const { return m_align; }
  void SetAlign(TdvAlign value);
  TdvBounds *Margins() const { return &MadeMargins(); }
  void SetMargins(const TdvBounds *value);
  TdvBounds *Padding() const { return &MadePadding(); }
  void SetPadding(const TdvBounds *value);
  // Whether the object is a layer (its box is a pixel rectangle centred on its origin) and how
  // it docks in its parent's layer pass; layers answer, every other object is none.
  virtual bool IsLayer() const { return false; }
  virtual TdvLayerAlign LayerAlign() const { return dvLayerNone; }
  // Lays the visual children out: the layer pass, then the 3D pass.
  virtual void Realign();

  // --- physics -------------------------------------------------------------------------------
  bool Collider() const { return m_collider; }
  void SetCollider(bool value);
  bool Dynamic() const { return m_dynamic; }
  void SetDynamic(bool value);
  bool ColliseTrack() const { return m_collise_track; }
  void SetColliseTrack(bool value) { m_collise_track = value; }
  TdvPhysicsHandle Body() const { return m_body; }
  virtual void CreateBody();
  virtual void FreeBody();
  void RecreateBody();
  virtual void CreateBodies();
  virtual void DoCollision(TdvVisualObject *object, const TdvVector &point,
                           const TdvVector &normal);

  // --- drawing -------------------------------------------------------------------------------
  // The own canvas when set, else the scene's; null without either.
  TdvCanvas *Canvas() const;
  void SetCanvas(TdvCanvas *canvas);
  // Asks the scene for a frame; nothing when hidden, without a scene, while being freed, or in
  // a RealTime scene outside design state.
  void Repaint() override;
  virtual void ApplyLight();
  virtual void BeforePaint();
  virtual void Paint() {}
  virtual void AfterPaint() {}
  // Draws the visible visual children, each with its own states and matrix, then its branch.
  virtual void PaintChildren();
  // Draws the object and its branch as its parent's PaintChildren does (the scene's draw pass
  // calls it for the visible roots): nothing when scaled below 0.01 on X or Y; its states and
  // matrix, BeforePaint, Paint, OnPaint, AfterPaint, PaintChildren, the drag highlight.
  void PaintOn(TdvCanvas &canvas);
  // The scene's Tab order: appends the object when Visible, then the same for its visual
  // children. A layer of 2D objects appends those (TkpVisualObject) in its place.
  virtual void AddVisibleToList(std::vector<TObject *> &list);
  // The 2D object focused inside this layer, where Tab goes on from; null for 3D objects.
  virtual TObject *FocusedLayerObject() const { return nullptr; }

  // --- picking -------------------------------------------------------------------------------
  // The ray in local space (the direction of unit length); the hit in absolute coordinates.
  // Here: true at the absolute position.
  virtual bool RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                                TdvVector &intersection);
  // The object under the window pixel (X, Y) nearer than Distance in ScreenMode's coordinates:
  // the deepest, last-drawn visual descendant that answers, else this object; Distance takes
  // the distance found. Null when nothing is hit.
  TdvVisualObject *FindObjectAt(float x, float y, bool screen_mode, float &distance);
  // The same for a drop: an object that is hit also has to accept Data (DragOver).
  TdvVisualObject *FindDropTargetAt(const TdvPoint &point, bool screen_mode, float &distance,
                                    const TdvDragObject *data);
  // Fires OnDragOver; Accept keeps the caller's value without a handler.
  virtual void DragOver(const TdvDragObject *data, const TdvPoint &point, bool &accept);

  // --- input (dv_visual_input.cpp) ------------------------------------------------------------
  // The scene hands these the point in the object's local coordinates and the pick ray in its
  // local space. A handler may free the object: nothing of it is touched after a handler that
  // did.
  // Automatic drag mode hands the press to the scene's object drag and does nothing else.
  // Otherwise the focus (CanFocused), OnMouseDown, then either the context menu (right button,
  // ShowContextMenu) or the capture (AutoCapture) and a double click or the pressed flag.
  virtual void MouseDown(TMouseButton button, TShiftState shift, float x, float y,
                         const TdvVector &ray_pos, const TdvVector &ray_dir);
  // Fires OnMouseMove; the offsets are not used.
  virtual void MouseMove(TShiftState shift, float x, float y, float offset_x, float offset_y,
                         const TdvVector &ray_pos, const TdvVector &ray_dir);
  // Releases an automatic capture, clicks when a left press ends over the object (not after a
  // double click), fires OnMouseUp and clears the press.
  virtual void MouseUp(TMouseButton button, TShiftState shift, float x, float y,
                       const TdvVector &ray_pos, const TdvVector &ray_dir);
  // Fires OnMouseWheel at the scene's last mouse point; Handled is left alone without one.
  virtual void MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled);
  virtual void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift);
  virtual void KeyUp(uint16_t &key, char16_t &key_char, TShiftState shift);
  // The trigger states: each change starts the object's trigger animations and repaints.
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void EnterFocus();
  virtual void KillFocus();
  virtual void Click();
  // Ends a pending window drag of the scene around OnDblClick.
  virtual void DblClick();
  // The popup menu at a screen point, run to its end; nothing without one.
  virtual void ContextMenu(const TdvPoint &screen_point);
  virtual void DragEnter(const TdvDragObject *data, const TdvPoint &point);
  virtual void DragDrop(const TdvDragObject *data, const TdvPoint &point);
  virtual void DragLeave();
  // An automatic drag first releases the press it began with; then OnDragEnd.
  virtual void DragEnd();
  // The hint for the pointer at Info.CursorPos (window pixels): with ShowHint on, the object's
  // Hint in a box of 20 pixels around the pointer (a layer of 2D objects gives the hint of the
  // one under the pointer). False, with Info unchanged, when there is none.
  virtual bool HintShow(THintInfo &info);
  // The scene's captured object and the window's capture; nothing without a scene.
  void Capture();
  void ReleaseCapture();
  // Takes the scene's focus when CanFocused and not focused yet.
  void SetFocus();

  // --- events ------------------------------------------------------------------------------
  // The handlers, in a block made when one is first set (most objects have none).
  TdvVisualEvents &Events();
  // The handlers without making the block: all unassigned while there is none.
  const TdvVisualEvents &AssignedEvents() const;

protected:
  // The body CreateBody makes for the object's size: a box here; round shapes make their own.
  virtual TdvPhysicsHandle MakeBody(TdvPhysics &physics, const TdvVector &size) {
    return physics.CreateBoxBody(this, size);
  }
  void ChildAdded(TdvObject *object) override;
  void ChildRemoved(TdvObject *object) override;
  virtual void RotateXChanged(TObject *sender);
  virtual void RotateYChanged(TObject *sender);
  virtual void RotateZChanged(TObject *sender);
  // The pick search over the branch (dv_visual_pick.cpp).
  TdvVisualObject *Find(struct TdvPickQuery &query);
  void SetDragOverState(bool value) { m_is_drag_over = value; }
  // The drag-over state becomes Over: a redraw and the "IsDragOver" triggers. False when they
  // freed the object.
  bool ChangeDragOver(bool over);

private:
  friend class TdvVisualAlign;
  void RotateAxis(float(TdvVector::*previous), float TdvPoint::*axis, const TdvVector &turn,
                  float sign);
  void SizeChanged();
  void MarginsChanged(TObject *);
  void PaddingChanged(TObject *);
  // The value blocks, made and connected to their notifications when first asked for.
  TdvPosition &MadeRotateAngle() const;
  TdvPosition &MadeVelocity() const;
  TdvBounds &MadeMargins() const;
  TdvBounds &MadePadding() const;
  bool WithPhysics() const;
  // The body's place and rotation become the object's, in its parent's space.
  void ReadBodyBack();
  const TdvMatrix &CurrentAbsolute() {
    if (m_checked_at != s_geometry_changes)
      CheckAbsolute();
    return m_absolute;
  }
  // Brings the parent's matrix up to date, then rebuilds this one if it is stale.
  void CheckAbsolute();
  // Rebuilds the absolute matrix from the parent's (the visual parent, or null).
  void UpdateAbsolute(TdvVisualObject *parent);
  // Counts RecalcAbsolute calls in the process (the objects live on the UI thread).
  static inline std::uint64_t s_geometry_changes = 1;

  TOwned<TdvPosition> m_position, m_scale;
  // Null until first asked for: rotation angles and velocity of 0, no margins or padding.
  mutable TOwned<TdvPosition> m_rotate_angle, m_velocity;
  mutable TOwned<TdvBounds> m_margins, m_padding;
  std::unique_ptr<TdvVisualEvents> m_events;
  TdvQuaternion m_rotation = dvIdentityQuaternion;
  float m_absolute_opacity = 1;
  float m_width = 1, m_height = 1, m_depth = 1;
  float m_opacity = 1;
  TdvPoint m_saved_size{1, 1, 1};
  TWeakRef<TdvCanvas> m_canvas;
  TWeakRef<TPopupMenu> m_popup_menu;
  WideString m_hint;
  TCursor m_cursor = 0;
  TdvAlign m_align = dvNone;
  TdvDragMode m_drag_mode = dvDragManual;
  bool m_opacity_dirty = true;
  bool m_visible = true;
  bool m_hit_test = true;
  bool m_locked = false;
  bool m_zwrite = true;
  bool m_two_side = false;
  bool m_design_hide = false;
  bool m_drag_disable_highlight = false;
  bool m_show_hint = false;
  bool m_show_context_menu = true;
  bool m_can_focused = false;
  bool m_auto_capture = false;
  bool m_is_mouse_over = false;
  bool m_is_focused = false;
  bool m_is_drag_over = false;
  bool m_pressed = false, m_double_clicked = false;
  bool m_screen_pixel = false;
  bool m_dynamic = false;
  bool m_collise_track = false;
  bool m_realigning = false;
};
