// TdvCustomObjectLayer's input: the 3D scene's mouse, wheel, keys, focus, hints and drops turned
// into buffer pixels and handed to the 2D objects through the scene router; the layer's own drag
// and resize; the hit test that lets clicks through empty spots.
//
// Any handler may free the layer, the object it runs on or others: after every call out the
// layer checks that it still lives before it reads anything of itself.

#include "forms/control.h"
#include "rtl/failure.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_drag_object.h"
#include "scene3d/dv_object_layer.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene_window.h"
#include "vector/core/kp_visual_object.h"

#include <cmath>

namespace {

// The 2D object the current drop over any object layer is offered to, held weakly.
TWeakRef<TkpVisualObject> &DragTarget() {
  // One target serves all object layers, because the static lives in this function and not in a
  // layer. ForgetDragTarget and DragLeave therefore check that the target's scene is this layer
  // before they touch it.
  static TWeakRef<TkpVisualObject> target;
  return target;
}

// With null data the copy stays empty, so the 2D objects can be handed a reference in every case.
TkpDragObject AsDragObject(const TdvDragObject *data) {
  TkpDragObject copy;
  if (data) {
    copy.Source = data->Source;
    copy.Files = data->Files;
    copy.Data = data->Data;
  }
  return copy;
}

// Converting a float that int cannot hold is undefined, so infinities and NaN give 0 and the rest
// is held within a billion either way before the cast. The cast cuts the fraction: 12.7 becomes
// 12.
int WholeCoord(float value) {
  return std::isfinite(value) ? static_cast<int>(std::clamp(value, -1e9f, 1e9f)) : 0;
}

} // namespace

// --- mapping ------------------------------------------------------------------------------------

bool TdvCustomObjectLayer::PlaneToBuffer(const TdvVector &ray_pos, const TdvVector &ray_dir,
                                         TkpPoint &point) {
  // The base class is named outright: this class's own RayCastIntersect calls PlaneToBuffer, so an
  // ordinary virtual call here would recurse.
  TdvVector hit;
  // The plane alone: whether a 2D object is there is what the caller wants to know.
  if (!TdvCustomBufferLayer::RayCastIntersect(ray_pos, ray_dir, hit))
    return false;
  // The hit is a place, not a direction, so W is 1 and the change to local space applies the
  // translation.
  hit.W = 1;
  const TdvPoint layer = LocalToLayer(AbsoluteToLocalVector(hit));
  // A screen-pixel layer spans width and height, a 3D one width and depth. A side of zero is
  // turned away here, before the divisions below.
  const float width = Width(), height = ScreenPixel() ? Height() : Depth();
  if (width == 0 || height == 0)
    return false;
  // Scales layer units to buffer pixels. With a width of 200 and a buffer 400 wide, X = 50 on the
  // layer is pixel 100.
  point = {layer.X / width * static_cast<float>(BufferWidth()),
           layer.Y / height * static_cast<float>(BufferHeight())};
  return true;
}

// The canvas turns the window point into a ray. Its origin gets W = 1 and its direction W = 0, so
// that going to local space shifts the origin but only turns and scales the direction.
bool TdvCustomObjectLayer::WindowToBuffer(float x, float y, TkpPoint &point) {
  TdvCanvas *canvas = Canvas();
  if (!canvas)
    return false;
  TdvVector pos, dir;
  canvas->Pick(ScreenPixel(), x, y, pos, dir);
  pos.W = 1;
  dir.W = 0;
  return PlaneToBuffer(AbsoluteToLocalVector(pos), AbsoluteToLocalVector(dir), point);
}

bool TdvCustomObjectLayer::RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                                            TdvVector &intersection) {
  if (!Super::RayCastIntersect(ray_pos, ray_dir, intersection))
    return false;
  IdvScene *scene = Scene();
  // The whole plane counts as hit in these cases. While the layer holds the capture this matters
  // most: a drag must go on when the pointer passes over an empty spot.
  if (IsDesigning() || !scene || scene->Captured() == this || m_allow_drag)
    return true;
  // An empty spot lets the mouse through to what lies behind.
  TkpPoint at;
  return PlaneToBuffer(ray_pos, ray_dir, at) && ObjectByPoint(at.X, at.Y);
}

// --- the mouse ----------------------------------------------------------------------------------

void TdvCustomObjectLayer::LayerMouseDown(TMouseButton button, TShiftState shift, float x,
                                          float y) {
  const TWeakRef<TdvCustomObjectLayer> self(this);
  Super::LayerMouseDown(button, shift, x, y);
  if (!self)
    return;
  // Taking focus runs handlers too, hence the second look at self. At design time a click leaves
  // the focus where it is.
  if (IdvScene *scene = Scene(); scene && !scene->IsDesigning()) {
    SetFocus();
    if (!self)
      return;
  }
  // The raw point is kept beside the snapped one. The snapped m_last is what the router is given
  // now, and what wheel, release, BeginDrag and BeginResize use later, since they take no fresh
  // position.
  m_raw = {x, y};
  m_last = {SnapToGrid(x), SnapToGrid(y)};
  m_press = m_last;
  m_router.Press(button, shift, m_last, m_allow_drag);
}

// A move serves one of three ends, tested in this order: dragging the layer, resizing it, or
// passing the pointer on to the 2D objects. The first two return early, so the objects see no
// moves meanwhile.
void TdvCustomObjectLayer::LayerMouseMove(TShiftState shift, float x, float y) {
  const TWeakRef<TdvCustomObjectLayer> self(this);
  Super::LayerMouseMove(shift, x, y);
  if (!self)
    return;
  TCursor cursor = m_saved_cursor;
  if (m_dragging) {
    // The layer follows the pointer, so the pointer comes back to the press point on it.
    TdvVector d = LocalToAbsoluteVector({x - m_press.X, y - m_press.Y, 0, 0});
    // The step is a difference between two points, so W is 0 and no translation creeps in. It is
    // then taken into the parent's space, where Position is measured.
    d.W = 0;
    if (TdvVisualObject *parent = VisualParent())
      d = parent->AbsoluteToLocalVector(d);
    // Only X and Y follow the pointer; Z keeps its value. A press at X = 10 and a pointer now at
    // 14 move an unrotated, unscaled layer by 4.
    const TdvPoint p = Position()->GetPoint();
    Position()->SetPoint({p.X + d.X, p.Y + d.Y, p.Z});
    return;
  }
  if (m_resizing) {
    // The size is gathered unrounded and only the value handed to the setters is rounded, so small
    // moves add up. From 100, two moves of 0.4 give 100.4, set as 100, then 100.8, set as 101.
    const float dx = x - m_last.X, dy = y - m_last.Y;
    m_resize_centre = {m_resize_centre.X + dx / 2, m_resize_centre.Y + dy / 2};
    m_resize_size = {m_resize_size.X + dx, m_resize_size.Y + dy};
    SetWidth(std::nearbyint(m_resize_size.X));
    if (!self)
      return;
    if (ScreenPixel())
      SetHeight(std::nearbyint(m_resize_size.Y));
    else
      SetDepth(std::nearbyint(m_resize_size.Y));
    if (!self)
      return;
    // The top-left corner stays where it was.
    if (Position()->X() - Width() / 2 != m_resize_corner.X)
      Position()->SetX(m_resize_corner.X + Width() / 2);
    if (Position()->Y() - Height() / 2 != m_resize_corner.Y)
      Position()->SetY(m_resize_corner.Y + Height() / 2);
    // The next step is measured from here, unsnapped, unlike in the ordinary move below.
    m_last = {x, y};
    return;
  }
  m_last = {SnapToGrid(x), SnapToGrid(y)};
  m_raw = {x, y};
  // The target is settled before the router moves anything, so its cursor can be read below while
  // the object surely exists; the handlers run by Move may free it.
  const TkpMoveTarget target = m_router.MoveTarget(m_last);
  if (target.captured) { // the captured object moves; press point, cursor and hover stay
    m_router.Move(shift, m_last, target);
    return;
  }
  if (target.object)
    cursor = target.object->Cursor();
  // The cursor is set only when the router answers true and the layer lives. The press point
  // trails the pointer here, so a BeginDrag that follows starts from the latest position.
  if (!m_router.Move(shift, m_last, target) || !self)
    return;
  m_press = m_last;
  SetCursor(cursor);
}

void TdvCustomObjectLayer::LayerMouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TdvCustomObjectLayer> self(this);
  Super::LayerMouseUp(button, shift, x, y);
  if (!self)
    return;
  // Cleared before the release is passed on, so a handler it runs finds the layer no longer
  // dragging or resizing.
  m_dragging = false;
  m_resizing = false;
  // At the last point the layer saw, not the release's: a release off the layer still reaches
  // the object that holds the capture where it was last.
  m_router.Release(button, shift, m_last, true);
}

// The wheel brings no position, so the router gets the last point seen. It also gets what the base
// class left in handled, and its answer replaces that.
void TdvCustomObjectLayer::MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) {
  const TWeakRef<TdvCustomObjectLayer> self(this);
  Super::MouseWheel(shift, wheel_delta, handled);
  if (self)
    handled = m_router.Wheel(shift, wheel_delta, m_last, handled);
}

void TdvCustomObjectLayer::MouseLeave() {
  const TWeakRef<TdvCustomObjectLayer> self(this);
  Super::MouseLeave();
  if (self)
    m_router.Leave();
}

// The scene is told only if it allows dragging, but the layer starts its own drag either way. The
// press point is set to the last point because LayerMouseMove measures each step from it.
void TdvCustomObjectLayer::BeginDrag() {
  if (auto *scene = dynamic_cast<TdvScene *>(Scene()); scene && scene->AllowDrag())
    scene->BeginDrag();
  m_dragging = true;
  m_press = m_last;
  Capture();
}

void TdvCustomObjectLayer::BeginResize() {
  // Only these alignments involve the scene; the resize itself starts for every alignment.
  switch (LayerAlign()) {
  case dvLayerRight:
  case dvLayerBottom:
  case dvLayerMostBottom:
  case dvLayerMostRight:
  case dvLayerContents:
    if (auto *scene = dynamic_cast<TdvScene *>(Scene()))
      scene->BeginResize();
    break;
  default:
    break;
  }
  m_resizing = true;
  m_press = m_last;
  const float x = Position()->X(), y = Position()->Y();
  m_resize_centre = {x, y};
  // Position is the layer's centre, so the corner is half a size away. With X = 100.2 and a width
  // of 50 the left edge is 75.2, held as 75 for the whole resize.
  m_resize_corner = {std::nearbyint(x - Width() / 2), std::nearbyint(y - Height() / 2)};
  m_resize_size = {Width(), ScreenPixel() ? Height() : Depth()};
  Capture();
}

void TdvCustomObjectLayer::SetCaptured(TkpObject *object) {
  // The object is recorded before the mouse is captured or released, so whatever those calls set
  // off already sees the new holder.
  m_state.captured = TWeakRef<TkpObject>(object);
  if (object)
    Capture();
  else
    ReleaseCapture();
}

// --- keys and focus -----------------------------------------------------------------------------

void TdvCustomObjectLayer::KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) {
  const TWeakRef<TdvCustomObjectLayer> self(this);
  Super::KeyDown(key, key_char, shift);
  if (!self)
    return;
  // Key and character are references, so the focused object gets them as the layer's own handler
  // left them.
  if (TkpVisualObject *focused = AsVisual(m_router.Focused()))
    Guarded([&] { focused->KeyDown(key, key_char, shift); }, this);
}

void TdvCustomObjectLayer::KeyUp(uint16_t &key, char16_t &key_char, TShiftState shift) {
  const TWeakRef<TdvCustomObjectLayer> self(this);
  Super::KeyUp(key, key_char, shift);
  if (!self)
    return;
  if (TkpVisualObject *focused = AsVisual(m_router.Focused()))
    Guarded([&] { focused->KeyUp(key, key_char, shift); }, this);
}

void TdvCustomObjectLayer::SetFocused(TkpObject *object) {
  if (object == m_router.Focused())
    return;
  const TWeakRef<TdvCustomObjectLayer> self(this);
  // Focusing the layer may free the object. The weak reference then yields null, and the router is
  // given no focus instead of a dead pointer.
  const TWeakRef<TkpObject> next(object);
  if (object && !IsFocused()) {
    // The layer first, told not to pick its own first object: this one is named already.
    m_focusing_object = true;
    // EnterFocus reads the flag set above and leaves the choice of object alone.
    SetFocus();
    if (!self)
      return;
    m_focusing_object = false;
  }
  m_router.SetFocused(next.Get());
}

void TdvCustomObjectLayer::EnterFocus() {
  const TWeakRef<TdvCustomObjectLayer> self(this);
  Super::EnterFocus();
  if (!self || m_focusing_object || m_router.Focused())
    return;
  TkpVisualObject *root = AsVisual(m_state.Root());
  if (!root)
    return;
  std::vector<TkpVisualObject *> list;
  root->GetTabOrderList(list, true);
  // The first visible, focusable object in tab order wins. The loop ends right after SetFocus,
  // because handlers may have freed other objects in the list.
  for (TkpVisualObject *object : list)
    if (object->CheckParentVisible() && object->CanFocused()) {
      object->SetFocus();
      return;
    }
}

// The base class goes first, so its handlers still find the focused object in place.
void TdvCustomObjectLayer::KillFocus() {
  const TWeakRef<TdvCustomObjectLayer> self(this);
  Super::KillFocus();
  if (self)
    m_router.SetFocused(nullptr);
}

// Appends to what the list already holds; a hidden layer or one without a visual root adds
// nothing.
void TdvCustomObjectLayer::AddVisibleToList(std::vector<TObject *> &list) {
  TkpVisualObject *root = AsVisual(m_state.Root());
  if (!Visible() || !root)
    return;
  std::vector<TkpVisualObject *> objects;
  root->GetTabOrderList(objects, true);
  list.insert(list.end(), objects.begin(), objects.end());
}

TObject *TdvCustomObjectLayer::FocusedLayerObject() const { return m_router.Focused(); }

// --- hints --------------------------------------------------------------------------------------

bool TdvCustomObjectLayer::HintShow(THintInfo &info) {
  const TWeakRef<TdvCustomObjectLayer> self(this);
  // The base answer stands whenever no object with a hint lies under the cursor.
  bool answer = Super::HintShow(info);
  if (!self)
    return false;
  TkpPoint at;
  if (!WindowToBuffer(static_cast<float>(info.CursorPos.X), static_cast<float>(info.CursorPos.Y),
                      at))
    return answer;
  TkpVisualObject *object = ObjectByPoint(at.X, at.Y);
  if (!object || !object->ShowHint())
    return answer;
  // The object's rectangle in window pixels, from its corners in buffer pixels.
  const TdvPoint a = LocalToAbsolute(BufferToLocal(object->LocalToAbsolute({0, 0})));
  const TdvPoint b =
      LocalToAbsolute(BufferToLocal(object->LocalToAbsolute({object->Width(), object->Height()})));
  info.HintStr = object->Hint();
  // The two corners may arrive in either order once projected, so each side takes the smaller or
  // larger: 300 and 100 give left 100 and right 300.
  info.CursorRect = {WholeCoord(std::min(a.X, b.X)), WholeCoord(std::min(a.Y, b.Y)),
                     WholeCoord(std::max(a.X, b.X)), WholeCoord(std::max(a.Y, b.Y))};
  return true;
}

// --- drops --------------------------------------------------------------------------------------

void TdvCustomObjectLayer::ForgetDragTarget() {
  TkpVisualObject *target = DragTarget().Get();
  if (target && target->Scene() == this)
    DragTarget().Reset();
}

void TdvCustomObjectLayer::DragOver(const TdvDragObject *data, const TdvPoint &point,
                                    bool &accept) {
  const TWeakRef<TdvCustomObjectLayer> self(this);
  Super::DragOver(data, point, accept);
  // If the layer itself takes the drop, its 2D objects are not asked.
  if (!self || accept)
    return;
  const TdvPoint window = LocalToAbsolute(point);
  TkpPoint at;
  TkpVisualObject *root = AsVisual(m_state.Root());
  if (!root || !WindowToBuffer(window.X, window.Y, at))
    return;
  const TkpDragObject copy = AsDragObject(data);
  Guarded(
      [&] {
        TkpVisualObject *target = root->FindTarget(at, copy);
        TkpVisualObject *old = DragTarget().Get();
        // The new target is recorded before the old one hears DragLeave, and is fetched again
        // after it, since that handler may free it. While the target stays the same neither call
        // is repeated.
        if (target != old) {
          const TWeakRef<TkpVisualObject> next(target);
          DragTarget() = next;
          if (old)
            old->DragLeave();
          if ((target = next.Get()))
            target->DragEnter(copy, at);
        }
        // Read from the weak reference again, so a target freed in its own DragEnter is not
        // accepted.
        accept = DragTarget().Get() != nullptr;
      },
      this);
}

void TdvCustomObjectLayer::DragDrop(const TdvDragObject *data, const TdvPoint &point) {
  const TWeakRef<TdvCustomObjectLayer> self(this);
  Super::DragDrop(data, point);
  if (!self)
    return;
  TkpPoint at;
  const TdvPoint window = LocalToAbsolute(point);
  WindowToBuffer(window.X, window.Y, at);
  // The shared target is taken over and cleared before any handler runs, so a drag begun inside
  // one is not wiped out afterwards.
  TWeakRef<TkpVisualObject> target = DragTarget();
  DragTarget().Reset();
  if (!target)
    return;
  const TkpDragObject copy = AsDragObject(data);
  Guarded(
      [&] {
        // The target hears the leave first and the drop second, and the drop is skipped if the
        // leave freed it.
        target.Get()->DragLeave();
        if (TkpVisualObject *still = target.Get())
          still->DragDrop(copy, at);
      },
      this);
}

void TdvCustomObjectLayer::DragLeave() {
  const TWeakRef<TdvCustomObjectLayer> self(this);
  Super::DragLeave();
  if (!self)
    return;
  // A drag that leaves the layer leaves its 2D target too, which would stay highlighted.
  TkpVisualObject *target = DragTarget().Get();
  if (!target || target->Scene() != this)
    return;
  // Cleared first, so a handler that looks at the shared target no longer finds this one.
  DragTarget().Reset();
  Guarded([&] { target->DragLeave(); }, this);
}
