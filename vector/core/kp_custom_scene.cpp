// TkpCustomScene: creation, the message target, painting and presenting, the roots, the
// properties and their streaming.

#include "vector/core/kp_custom_scene.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "rtl/filer.h"
#include "rtl/numbers.h"

#include "forms/application.h"
#include "forms/canvas.h"
#include "forms/form.h"
#include "forms/size_constraints.h"
#include "vector/core/kp_control.h"
#include "vector/core/kp_frame.h"
#include "vector/core/kp_guider_line_pen.h"
#include "vector/core/kp_resources.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_path_data.h"
#include "vector/graphics/kp_pen.h"
#include "vector/graphics/kp_registry.h"

#include <algorithm>
#include <cmath>

namespace {

// The idle update of the actions of the visible controls in Object's tree, parents first. An
// update may change the tree: children go by index, and the walk stops under an object freed.
void InitiateActions(TkpObject *object) {
  // The action's update may free this very object. The weak reference then reads null and the loop
  // ends before object is touched again.
  const TWeakRef<TkpObject> alive(object);
  // The visibility test covers only this object's own action; its children are visited either way
  // and tested for themselves.
  if (auto *control = dynamic_cast<TkpControl *>(object); control && control->CheckParentVisible())
    control->InitiateAction();
  // The count is read again on every turn, so a list that shrank during an update is not read past
  // its end.
  for (int i = 0; alive && i < object->ChildrenCount(); ++i)
    InitiateActions(object->Children(i));
}

} // namespace

TkpCustomScene::TkpCustomScene(TComponent *owner) : TCustomControl(owner) {
  RegisterScene(this);
  SetShowHint(true);
  m_state.design_time = HasState(csDesigning);
  SetControlStyle({csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque});
  OnDragOver = TDragOverEvent::Bind<&TkpCustomScene::SceneDragOver>(this);
  OnDragDrop = TDragDropEvent::Bind<&TkpCustomScene::SceneDragDrop>(this);
  // The class's Free function is kept beside the canvas, so the destructor releases the canvas
  // through the same class that made it. The buffer starts at 0 by 0 and gets its real size in
  // CreateHandle.
  const TkpCanvasClass &cls = SceneCanvasClass();
  m_canvas = cls.Create(0, 0);
  m_canvas_free = cls.Free;
  m_fill = MakeOwned<TkpBrush>(plBrushNone, 0xFF000000u);
  // Bound once to the scene's own brush. SetFill copies into this brush instead of replacing it,
  // so the handler stays attached.
  m_fill->OnChange = TNotifyEvent::Bind<&TkpCustomScene::FillChanged>(this);
  SetBounds(Left(), Top(), 100, 100);
  m_guider_line = MakeOwned<TkpGuiderLinePen>();
  m_guider_line->OnChange = TNotifyEvent::Bind<&TkpCustomScene::GuiderLineChanged>(this);
  m_state.updates.reserve(32);
  m_state.pending.reserve(32);
  // The scene's own message target stands for its window: WM_ADDUPDATERECT goes there, and the
  // canvas names it as the window whose background a transparent flush shows.
  m_loop = Application && Application->Loop() ? Application->Loop() : plat::EventLoop::main();
  // The target is created only on the loop's own thread. Code that posts to it or destroys it
  // therefore tests m_message_handle first.
  if (m_loop && m_loop->is_loop_thread()) {
    // The handler holds the scene weakly: a message delivered after the scene is gone finds null
    // and returns 0.
    const TWeakRef<TkpCustomScene> self(this);
    m_message_handle = m_loop->create_target([self](const plat::Message &message) -> int64_t {
      TkpCustomScene *scene = self.Get();
      return scene ? scene->HandleMessage(message) : 0;
    });
    if (m_canvas)
      m_canvas->SetParent(m_message_handle);
  }
}

// BeforeDestruction has already deleted the roots, so the canvas is released after the objects
// that paint on it.
TkpCustomScene::~TkpCustomScene() {
  UnregisterScene(this);
  if (m_canvas && m_canvas_free)
    m_canvas_free(m_canvas);
}

// The order matters: the references to hovered, focused and captured objects go first, then the
// frame and the style let go of the scene, and only then are the roots freed. The message target
// is destroyed after them, and its handle set to 0 so that nothing is posted to it afterwards.
void TkpCustomScene::BeforeDestruction() {
  m_state.hovered.Reset();
  m_state.focused.Reset();
  m_state.captured.Reset();
  if (TkpFrame *frame = FrameLink())
    frame->SetSceneObject(nullptr);
  m_frame_link.Reset();
  SwitchSceneStyle(this, m_state.style, nullptr);
  DeleteChildren();
  RemoveDropTarget();
  if (m_loop && m_message_handle)
    m_loop->destroy_target(m_message_handle);
  m_message_handle = 0;
  UnregisterScene(this);
  Super::BeforeDestruction();
}

int64_t TkpCustomScene::HandleMessage(const plat::Message &message) {
  // Other messages are left alone and answered with 0.
  if (message.id != WM_ADDUPDATERECT)
    return 0;
  Guarded(
      [&] {
        // Every rectangle queued in this turn is in the list: the duplicates go, one pass draws.
        if (m_loop)
          m_loop->remove_pending(m_message_handle, WM_ADDUPDATERECT);
        Draw();
      },
      this);
  return 0;
}

// Looks at the direct parent only: a scene on a panel gets null here, although GetParentForm would
// still find the form around it.
TCustomForm *TkpCustomScene::ParentForm() const { return dynamic_cast<TCustomForm *>(Parent()); }

// The owner when it is a windowed control, otherwise the form the scene sits on.
TWinControl *TkpCustomScene::OwnerControl() const {
  if (auto *owner = dynamic_cast<TWinControl *>(Owner()))
    return owner;
  return GetParentForm(this);
}

// Decides between the two ways of painting used throughout: a layered scene queues rectangles and
// draws them itself, any other marks its window and waits for the paint. A transparent scene that
// is being designed, or whose direct parent is no form, takes the second way.
bool TkpCustomScene::IsLayered() const {
  return m_transparency && !m_state.design_time && ParentForm() != nullptr;
}

// --- the window ------------------------------------------------------------------------------

void TkpCustomScene::MakeLayered(TCustomForm *form, bool layered) {
  if (!form || m_state.design_time)
    return;
  // Bound afresh on each call but equal for the same scene and method, so the comparison below
  // clears the form's handler only while it is still this scene's.
  const auto handler = TLayeredInvalidateEvent::Bind<&TkpCustomScene::LayeredFormInvalidated>(this);
  if (layered)
    form->OnLayeredInvalidate = handler;
  else if (form->OnLayeredInvalidate == handler)
    form->OnLayeredInvalidate = nullptr;
  form->SetLayered(layered);
}

void TkpCustomScene::LayeredFormInvalidated(TObject *sender, const TRect &rect) {
  // Drops a call from a form that is no longer the parent, or one that comes when the scene is not
  // layered.
  if (sender != ParentForm() || !IsLayered())
    return;
  // The scene's own changes come as dirty rectangles already; what the form marks over a
  // child control (the control changed) is drawn like one.
  const TRect r = OffsetRect(rect, -Left(), -Top());
  // With the scene at 10, 20 a form rectangle 15, 25, 40, 50 has become 5, 5, 30, 30. A visible
  // child at 0, 0, 20, 20 then queues 5, 5, 20, 20; parts of the rectangle over no child queue
  // nothing.
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl *control = Controls(i);
    // A hidden child gives an empty rectangle, which the test below skips.
    const TRect part = control->Visible() ? IntersectRect(r, control->BoundsRect()) : TRect{};
    if (!IsRectEmpty(part))
      AddUpdateRect({static_cast<float>(part.Left), static_cast<float>(part.Top),
                     static_cast<float>(part.Right), static_cast<float>(part.Bottom)});
  }
}

void TkpCustomScene::SetParent(TWinControl *value) {
  // A form the transparent scene leaves (or that outlives it) shows its own painting again:
  // nothing else would present it.
  TCustomForm *left = IsLayered() && value != Parent() ? ParentForm() : nullptr;
  // Changes what ParentForm returns, which is why the form being left is noted before this call
  // and compared again after it.
  Super::SetParent(value);
  // A form being destroyed is left as it is, since it will not be shown again.
  if (left && left != ParentForm() && !left->HasState(csDestroying))
    MakeLayered(left, false);
  // No further test is needed: MakeLayered ignores a null form and a scene in design mode.
  if (m_transparency)
    MakeLayered(ParentForm(), true);
}

void TkpCustomScene::CreateHandle() {
  // SetBounds leaves the buffer alone until a handle exists, so sizes set earlier take effect
  // here.
  if (m_canvas)
    m_canvas->ResizeBuffer(Width(), Height());
  RealignRoot();
  if (IsLayered())
    MakeLayered(ParentForm(), true);
  AddUpdateRect(WholeArea());
  Super::CreateHandle();
}

void TkpCustomScene::CreateWnd() {
  Super::CreateWnd();
  // The drop target lives only as long as the window: installed after the window is made, and
  // removed in DestroyWnd before it goes.
  if (m_enabled_drag_drop)
    InstallDropTarget();
}

void TkpCustomScene::DestroyWnd() {
  RemoveDropTarget();
  Super::DestroyWnd();
}

void TkpCustomScene::Loaded() {
  Super::Loaded();
  // The streamed properties are in place by now, so this keeps the cursor the scene was saved
  // with.
  m_default_cursor = Cursor();
  // The two kinds of snapping exclude each other; when both were streamed as true, the lines win.
  if (m_snap_to_lines)
    m_snap_to_grid = false;
  // One full redraw shortly after a streamed scene has loaded.
  if (m_loop) {
    // The scene may be freed within the millisecond, so the timer holds it weakly.
    const TWeakRef<TkpCustomScene> self(this);
    m_loop->start_one_shot(plat::Millis(1), [self] {
      if (TkpCustomScene *scene = self.Get())
        scene->AddUpdateRect(scene->WholeArea());
    });
  }
  // SetActiveControl only stores the reference while loading; the focus is given here, once the
  // tree is complete.
  if (TkpVisualObject *active = ActiveControl())
    active->SetFocus();
}

void TkpCustomScene::SetBounds(int left, int top, int width, int height) {
  // Taken before the inherited call, to tell a move from a change of size afterwards.
  const TRect old = BoundsRect();
  Super::SetBounds(left, top, width, height);
  // The buffer is resized before the root is realigned and before any redraw is queued, so
  // painting meets a buffer of the new size.
  if (m_canvas && HandleAllocated()) {
    m_canvas->ResizeBuffer(Width(), Height());
    RealignRoot();
  }
  // From here on only a layered scene with a window whose bounds really changed has work to do.
  if (BoundsRect() == old || !HandleAllocated() || !IsLayered())
    return;
  // The layered picture follows the scene: moved as it is, or drawn anew at a new size.
  if (Width() == old.Right - old.Left && Height() == old.Bottom - old.Top)
    UpdateLayer();
  else
    AddUpdateRect(WholeArea());
}

void TkpCustomScene::SetParentBackground(bool value) {
  // An opaque control covers its parent's painting, so csOpaque is set to the opposite of value.
  TControlStyle style = ControlStyle();
  if (value)
    style.Exclude(csOpaque);
  else
    style.Include(csOpaque);
  SetControlStyle(style);
  Super::SetParentBackground(value);
}

void TkpCustomScene::ShowingChanged() {
  Super::ShowingChanged();
  if (Showing())
    AddUpdateRect(WholeArea());
}

// --- dirty rectangles ------------------------------------------------------------------------

void TkpCustomScene::AddUpdateRect(const TkpRect &rect) {
  // A request in one of these states is dropped, not kept for later. Whoever ends such a state
  // must ask for the whole area, as EndUpdate and Loaded do.
  if (m_state.disable_update || HasState(csLoading) || !HandleAllocated() || IsFreeing() ||
      HasState(csDestroying) || !m_canvas || (m_canvas->Buffered() && !m_canvas->BufferBits()))
    return;
  if (rect.Right - rect.Left == 0 || rect.Bottom - rect.Top == 0)
    return;
  // NaN and infinity have no whole number to be cut to, so they must not reach plWholeCoord.
  if (!std::isfinite(rect.Left) || !std::isfinite(rect.Top) || !std::isfinite(rect.Right) ||
      !std::isfinite(rect.Bottom))
    return;
  // Whole pixels: left and top cut, right and bottom cut and one more.
  const TkpRect r{static_cast<float>(plWholeCoord(rect.Left)),
                  static_cast<float>(plWholeCoord(rect.Top)),
                  static_cast<float>(plWholeCoord(rect.Right) + 1),
                  static_cast<float>(plWholeCoord(rect.Bottom) + 1)};
  // A rectangle 10.2, 5.7, 20.0, 8.3 has become 10, 5, 21, 9, so partly covered pixels are
  // included. One lying wholly outside the scene is dropped.
  if (!plIntersectRect(r, WholeArea()))
    return;
  // While a pass is drawing, new rectangles go to the pending list, so the list of that pass does
  // not grow under it.
  if (IsLayered()) {
    (m_state.drawing ? m_state.pending : m_state.updates).push_back(r);
    // Drawing waits for the message, so several changes in one turn of the loop share a single
    // pass.
    if (m_loop && m_message_handle)
      m_loop->post(m_message_handle, WM_ADDUPDATERECT);
    return;
  }
  // Marked on the form; one asked for while a pass runs is painted by the next pass.
  InvalidateRect(plWholeRect(r));
}

TkpRect TkpCustomScene::WholeArea() const {
  return {0, 0, static_cast<float>(Width()), static_cast<float>(Height())};
}

// The whole area covers whatever was queued before, so the older rectangles can go.
void TkpCustomScene::QueueFullRedraw() {
  m_state.updates.clear();
  AddUpdateRect(WholeArea());
}

// Paints before it returns, where QueueFullRedraw and EndUpdate only ask for painting. It also
// lifts a block on updates. Called from within a drawing pass it does no more than that, so passes
// do not nest.
void TkpCustomScene::FullUpdate() {
  m_state.disable_update = false;
  if (m_state.drawing)
    return;
  m_state.updates.assign(1, WholeArea());
  if (IsLayered()) {
    Draw();
  } else if (HandleAllocated()) {
    // Invalidate marks the whole window and Update has it painted now instead of at the next paint
    // message.
    Invalidate();
    Update();
  }
}

void TkpCustomScene::UpdateBuffer() { FullUpdate(); }

// Rectangles asked for while updates were blocked were dropped, so the whole scene is repainted,
// at the next pass and not at once.
void TkpCustomScene::EndUpdate() {
  m_state.disable_update = false;
  if (IsLayered())
    QueueFullRedraw();
  else
    Invalidate();
}

// --- roots -----------------------------------------------------------------------------------

TkpObject *TkpCustomScene::Children(int index) const {
  // An index outside the list gives null instead of reading past the roots.
  if (index < 0 || index >= Count())
    return nullptr;
  return m_state.roots[static_cast<size_t>(index)];
}

void TkpCustomScene::AddObject(TkpObject *object) {
  if (!object || IsFreeing())
    return;
  // A root has no parent object, so the object leaves its old parent first, and then another scene
  // if it was in one.
  object->SetParent(nullptr);
  if (object->Scene() && object->Scene() != this)
    object->Scene()->RemoveObject(object);
  // Must run before SetNewScene, as it still reads the old scene: an object already in this scene
  // is not listed a second time.
  if (object->Scene() != this)
    m_state.roots.push_back(object);
  object->SetNewScene(this);
  // Only visual objects have bounds to recalculate and something to paint; others are just listed.
  if (TkpVisualObject *visual = AsVisual(object); visual && !HasState(csDestroying)) {
    visual->RecalcUpdateRect();
    visual->RecalcAbsolute();
    visual->Repaint();
    RealignRoot();
  }
}

void TkpCustomScene::RemoveObject(TkpObject *object) {
  const auto it = std::find(m_state.roots.begin(), m_state.roots.end(), object);
  if (it == m_state.roots.end())
    return;
  if (HandleAllocated() && !IsFreeing()) {
    if (IsLayered())
      QueueFullRedraw();
    else
      Invalidate();
  }
  // Detaches the object without freeing it; the caller still has it afterwards.
  object->SetNewScene(nullptr);
  SceneNotification(object, TOperation::opRemove);
  // Searched again because the two calls above may have changed the list, which would leave the
  // first iterator invalid.
  const auto again = std::find(m_state.roots.begin(), m_state.roots.end(), object);
  if (again != m_state.roots.end())
    m_state.roots.erase(again);
}

// Each root leaves the list before it is freed, so its teardown does not find it there. Starting
// again from the front copes with a list that changes while a root is freed.
void TkpCustomScene::DeleteChildren() {
  while (!m_state.roots.empty()) {
    TkpObject *root = m_state.roots.front();
    m_state.roots.erase(m_state.roots.begin());
    root->SetNewScene(nullptr);
    root->Free();
  }
}

void TkpCustomScene::RealignRoot() {
  TkpVisualObject *root = AsVisual(Root());
  if (!root)
    return;
  const float angle = root->RotateAngle();
  // A scale of 0 counts as 1, which keeps the divisions below defined. With a scale of 2 a scene
  // 400 wide gives its root a width of 200, which fills 400 again when drawn.
  const float sx = root->Scale()->X() != 0 ? root->Scale()->X() : 1;
  const float sy = root->Scale()->Y() != 0 ? root->Scale()->Y() : 1;
  const float w = static_cast<float>(Width()), h = static_cast<float>(Height());
  // Only exact quarter turns swap the sides; any other angle, 45 or 180 for instance, gets the
  // plain bounds.
  if (angle != 90 && angle != -90 && angle != -270 && angle != 270) {
    root->SetBounds(0, 0, w / sx, h / sy);
  } else {
    // For a scene of 400 by 300 at scale 1, d is 100 and the root gets left 50, top -50, width 300
    // and height 400. Its centre is 200, 150, that of the scene, so turned by 90 degrees about it
    // the root covers the scene exactly.
    const int d = Width() - Height();
    root->SetBounds(static_cast<float>(d) / 2, static_cast<float>(-d) / 2, h / sy, w / sx);
  }
}

void TkpCustomScene::GetChildren(const TGetChildProc &proc, TComponent *root) {
  Super::GetChildren(proc, root);
  // Walks a copy, so a callback that changes the roots does not upset the loop. Objects that are
  // not Stored stay out of the stream.
  for (TkpObject *object : std::vector<TkpObject *>(m_state.roots))
    if (object->Stored())
      proc(object);
}

void TkpCustomScene::InitiateAction() {
  Super::InitiateAction();
  // The idle update reaches the actions of visible controls in the tree.
  if (TkpVisualObject *root = AsVisual(Root()))
    InitiateActions(root);
}

void TkpCustomScene::SetStyle(TkpResources *value) {
  if (SwitchSceneStyle(this, m_state.style, value))
    UpdateResource();
}

void TkpCustomScene::UpdateResource() { UpdateRootResources(m_state.roots); }

// --- focus, capture, the notification --------------------------------------------------------

void TkpCustomScene::SetCaptured(TkpObject *object) {
  // With nothing captured, a null leaves the form's capture control alone, as that may belong to
  // another control.
  if (!object && !Captured()) {
    m_state.captured.Reset();
    return;
  }
  m_state.captured = TWeakRef<TkpObject>(object);
  if (TCustomForm *form = GetParentForm(this))
    form->SetCaptureControl(object ? this : nullptr);
}

TkpVisualObject *TkpCustomScene::ActiveControl() const { return AsVisual(m_active_control.Get()); }

void TkpCustomScene::SetActiveControl(TkpVisualObject *value) {
  if (value == ActiveControl())
    return;
  m_active_control = TWeakRef<TkpObject>(value);
  // While loading, the value is only stored, and Loaded gives the focus.
  if (value && !HasState(csLoading))
    value->SetFocus();
}

// Null also when the active object is visual but not a TkpControl.
TkpControl *TkpCustomScene::GetActiveControl() {
  return dynamic_cast<TkpControl *>(ActiveControl());
}

// RemoveObject calls this for objects that live on, so the weak references would not clear by
// themselves and are reset here.
void TkpCustomScene::SceneNotification(TComponent *component, TOperation operation) {
  if (operation != TOperation::opRemove || !component)
    return;
  m_router.Forget(component);
  if (m_active_control.Get() == component)
    m_active_control.Reset();
  if (m_frame_link.Get() == component)
    m_frame_link.Reset();
}

// Fractions are cut before the conversion, so 10.7 counts as pixel 10.
TkpPoint TkpCustomScene::LocalToScreen(const TkpPoint &point) {
  const TPoint p = ClientToScreen({plWholeCoord(point.X), plWholeCoord(point.Y)});
  return {static_cast<float>(p.X), static_cast<float>(p.Y)};
}

// --- frames ----------------------------------------------------------------------------------

TkpFrame *TkpCustomScene::FrameLink() const { return m_frame_link.Get(); }

void TkpCustomScene::SetFrameLink(TkpFrame *frame) { m_frame_link = TWeakRef<TkpFrame>(frame); }

TCustomForm *TkpCustomScene::FrameForm() const { return m_frame_form.Get(); }

void TkpCustomScene::SetFrameForm(TCustomForm *form) { m_frame_form = TWeakRef<TCustomForm>(form); }

// --- properties ------------------------------------------------------------------------------

void TkpCustomScene::SetTransparency(bool value) {
  // An unchanged value ends here, so the form's layering is not switched again for nothing.
  if (!StoreChanged(m_transparency, value))
    return;
  // The parent form follows: layered for a transparent scene, and back again.
  MakeLayered(ParentForm(), value);
  AddUpdateRect(WholeArea());
}

void TkpCustomScene::SetOpacity(float value) {
  // NaN would pass through clamp and differ from every stored value, so it becomes 0 first. Other
  // values are limited: 1.7 gives 1 and -0.2 gives 0.
  if (std::isnan(value))
    value = 0;
  value = std::clamp(value, 0.0f, 1.0f);
  if (!StoreChanged(m_opacity, value))
    return;
  // The opacity belongs to the presenting of the finished picture, so the objects need not be
  // drawn again.
  if (IsLayered())
    UpdateLayer();
}

void TkpCustomScene::SetLayerVisible(bool value) {
  if (StoreChanged(m_layer_visible, value) && IsLayered())
    UpdateLayer();
}

// Copies the settings into the scene's own brush; the caller keeps value, and null changes
// nothing.
void TkpCustomScene::SetFill(const TkpBrush *value) {
  if (value)
    m_fill->Assign(value);
}

void TkpCustomScene::FillChanged(TObject *) { QueueFullRedraw(); }

void TkpCustomScene::SetGuiderLine(const XPen *value) {
  if (value)
    m_guider_line->Assign(value);
}

void TkpCustomScene::GuiderLineChanged(TObject *) {
  if (IsLayered())
    QueueFullRedraw();
  else if (HandleAllocated())
    Invalidate();
}

void TkpCustomScene::SetDesignSnapGridShow(bool value) {
  if (StoreChanged(m_snap_grid_show, value))
    QueueFullRedraw();
}

// The lower limit keeps the grid step above zero: both 0 and -5 are stored as 0.01.
void TkpCustomScene::SetDesignSnapGridSize(float value) {
  if (std::isnan(value) || value == m_snap_grid_size)
    return;
  m_snap_grid_size = std::max(value, 0.01f);
}

void TkpCustomScene::DefineProperties(TFiler &filer) {
  Super::DefineProperties(filer);
  // These flags are streamed here without being published. With keep false, a value read outside
  // design mode becomes false, so a grid saved as shown does not appear in the running program.
  auto flag = [&](const char *name, bool *field, bool keep) {
    filer.DefineProperty(
        name,
        [this, field, keep](TReader &reader) {
          bool value = false;
          if (reader.Format().ReadBoolean(value))
            *field = keep || m_state.design_time ? value : false;
          else
            reader.Format().SkipValue();
        },
        [field](TWriter &writer) { writer.Format().WriteBoolean(*field); }, true);
  };
  flag("DesignSnapGridShow", &m_snap_grid_show, false);
  flag("DesignSnapToGrid", &m_snap_to_grid, true);
  flag("DesignSnapToLines", &m_snap_to_lines, true);
}

// A null object counts as not visible.
bool GetAbsoluteVisible(TkpVisualObject *object) { return object && object->CheckParentVisible(); }

TAMSEL_PUBLISH(TkpCustomScene, b) {
  // The scene shows its objects' hints whatever its parent says.
  b.Bool("ParentShowHint", &Self::ParentShowHint, &Self::SetParentShowHint).Default(false);
  b.Bool("AllowDrag", &Self::AllowDrag, &Self::SetAllowDrag).Default(true);
  b.Object("GuiderLine", &Self::GuiderLine, &Self::SetGuiderLine);
  // Matches the default of 1, so a fully opaque scene writes no opacity.
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(1.0f).Stored([](const Self &o) {
    return o.Opacity() != 1;
  });
  b.Bool("MagneticBorders", &Self::MagneticBorders, &Self::SetMagneticBorders).Default(false);
  b.Event("OnEndDragForm", &Self::OnEndDragForm);
  b.Event("OnEndMouseUp", &Self::OnEndMouseUp);
  b.Event("OnDesignMouseDown", &Self::OnDesignMouseDown);
  b.Bool("LayerVisible", &Self::LayerVisible, &Self::SetLayerVisible).Default(true);
  b.Bool("EnabledDragDrop", &Self::EnabledDragDrop, &Self::SetEnabledDragDrop).Default(true);
  b.Bool("DisableAnimation", &Self::DisableAnimation, &Self::SetDisableAnimation).Default(false);
  b.Bool("AnimatedCaret", &Self::AnimatedCaret, &Self::SetAnimatedCaret).Default(true);
  b.Object("Fill", &Self::Fill, &Self::SetFill);
  b.Bool("Transparency", &Self::Transparency, &Self::SetTransparency).Default(false);
  // The setter runs while the scene is loading, so it only records the object.
  b.Object("ActiveControl", &Self::ActiveControl, &Self::SetActiveControl);
  b.Object("Style", &Self::Style, &Self::SetStyle);
}

// The two derived classes publish nothing beyond what they inherit.
TAMSEL_PUBLISH(TkpScene, b) {}
TAMSEL_PUBLISH(TKestleMain, b) {}
