// TdvScene: drags of 3D objects between controls over the forms layer's drag, and drops of files
// and texts from other programs on the scene's window.
//
// One drag runs at a time in the process, so the object under the last drag position (the drop
// target), the data of another program's drag and the carrier control of object drags are
// process-wide. All three are held weakly: a handler may free the target, the dragged object,
// the scene or its form at any step.

#include "forms/application.h"
#include "platform/window.h"
#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "scene3d/dv_drag_object.h"
#include "scene3d/dv_scene_window.h"
#include "scene3d/dv_visual_object.h"

namespace {

constexpr float kFarthest = 65535;

TWeakRef<TdvVisualObject> g_drop_target;
plat::DropData g_drop_data;
bool g_drop_held = false;

// The target is forgotten first, then told the drag left it.
void LeaveDropTarget() {
  if (TdvVisualObject *old = g_drop_target.Get()) {
    g_drop_target.Reset();
    Guarded([&] { old->DragLeave(); }, old);
  }
}

void ForgetDrop() {
  g_drop_target.Reset();
  g_drop_data = {};
  g_drop_held = false;
}

// The drop data as the objects see it; nothing while no drag from another program is held.
TdvDragObject ForeignDragObject() {
  TdvDragObject object;
  if (!g_drop_held)
    return object;
  if (!g_drop_data.files.empty()) {
    object.Files = g_drop_data.files;
    object.Data = Variant(g_drop_data.files.front());
  } else if (!g_drop_data.text.empty()) {
    object.Data = Variant(g_drop_data.text);
  }
  return object;
}

} // namespace

// The hidden control every object drag starts from; it carries the dragged object and hands it
// its end of the drag.
class TdvDragCarrier : public TControl {
  TAMSEL_CLASS(TdvDragCarrier, TControl)
public:
  using TControl::TControl;
  TWeakRef<TdvVisualObject> dragged;
  void DoEndDrag(TObject *Target, int X, int Y) override {
    const TWeakRef<TdvDragCarrier> self(this);
    TControl::DoEndDrag(Target, X, Y);
    if (!self)
      return;
    TdvVisualObject *object = dragged.Get();
    dragged.Reset();
    if (object)
      Guarded([&] { object->DragEnd(); }, object);
  }
};

TAMSEL_PUBLISH(TdvDragCarrier, b) {}

namespace {

TWeakRef<TdvDragCarrier> g_carrier;

// What a drag between controls carries: the object of the carrier, else the control it began
// from.
TdvDragObject InProgramDragObject(TObject *source, TdvVisualObject *&dragged) {
  auto *carrier = dynamic_cast<TdvDragCarrier *>(source);
  dragged = carrier ? carrier->dragged.Get() : nullptr;
  TdvDragObject object;
  object.Source = dragged ? static_cast<TObject *>(dragged) : source;
  return object;
}

} // namespace

// The drop target of the scene's own window.
class TdvSceneDropTarget final : public plat::DropTarget {
public:
  explicit TdvSceneDropTarget(TdvScene *scene) : m_scene(scene) {}
  plat::DropEffect drag_enter(const plat::DropData &data, plat::IntPoint screen,
                              uint32_t) override {
    TdvScene *scene = m_scene.Get();
    return scene ? scene->ForeignDragEnter(data, {screen.x, screen.y}) : plat::DropEffect::NoEffect;
  }
  plat::DropEffect drag_over(const plat::DropData &, plat::IntPoint screen, uint32_t) override {
    TdvScene *scene = m_scene.Get();
    return scene ? scene->ForeignDragOver({screen.x, screen.y}) : plat::DropEffect::NoEffect;
  }
  void drag_leave() override {
    if (TdvScene *scene = m_scene.Get())
      scene->ForeignDragLeave();
    else
      ForgetDrop();
  }
  void drop(const plat::DropData &data, plat::IntPoint screen, uint32_t) override {
    if (TdvScene *scene = m_scene.Get())
      scene->ForeignDrop(data, {screen.x, screen.y});
    else
      ForgetDrop();
  }

private:
  TWeakRef<TdvScene> m_scene;
};

void TdvScene::InstallDropTarget() {
  if (m_window)
    m_window->set_drop_target(std::make_unique<TdvSceneDropTarget>(this));
}

TdvVisualObject *TdvScene::DropCandidate(const TdvPoint &at, const TdvDragObject &object) {
  TdvVisualObject *root = Root();
  if (!root || !m_canvas)
    return nullptr;
  float distance = kFarthest;
  if (TdvVisualObject *hit = root->FindDropTargetAt(at, true, distance, &object))
    return hit;
  distance = kFarthest;
  return root->FindDropTargetAt(at, false, distance, &object);
}

// --- drags of objects inside the program ---------------------------------------------------------

void TdvScene::BeginObjectDrag(TdvVisualObject *object) {
  m_captured = nullptr;
  SetMouseCapture(false);
  if (!object)
    return;
  TdvDragCarrier *carrier = g_carrier.Get();
  if (!carrier) {
    carrier = new TdvDragCarrier(Application ? static_cast<TComponent *>(Application) : this);
    carrier->SetVisible(false);
    carrier->SetBounds(0, 0, 0, 0);
    g_carrier = carrier;
  }
  carrier->SetParent(this);
  carrier->dragged = object;
  carrier->BeginDrag(true);
}

void TdvScene::SceneDragOver(TObject *, TObject *Source, int X, int Y, TDragState, bool &Accept) {
  Accept = false;
  const bool finished = Guarded(
      [&] {
        if (!Root())
          return;
        TdvVisualObject *dragged = nullptr;
        const TdvDragObject object = InProgramDragObject(Source, dragged);
        const TdvPoint at{static_cast<float>(X), static_cast<float>(Y), 0};
        const TWeakRef<TdvVisualObject> found(DropCandidate(at, object));
        if (dragged && found.Get() == dragged) {
          LeaveDropTarget(); // an object is never its own drop target
          return;
        }
        if (TdvVisualObject *current = g_drop_target.Get())
          current->DragOver(&object, current->AbsoluteToLocal(at), Accept);
        if (found.Get() != g_drop_target.Get()) {
          LeaveDropTarget();
          if (TdvVisualObject *target = found.Get()) {
            g_drop_target = target;
            target->DragEnter(&object, target->AbsoluteToLocal(at));
            // The new target answers at once, so a release right after entering drops.
            if (TdvVisualObject *now = g_drop_target.Get())
              now->DragOver(&object, now->AbsoluteToLocal(at), Accept);
          }
        }
        if (!g_drop_target.Get())
          Accept = false;
      },
      this);
  if (!finished)
    Accept = false;
}

void TdvScene::SceneDragDrop(TObject *, TObject *Source, int X, int Y) {
  Guarded(
      [&] {
        TdvVisualObject *target = g_drop_target.Get();
        if (!target)
          return;
        TdvVisualObject *dragged = nullptr;
        const TdvDragObject object = InProgramDragObject(Source, dragged);
        g_drop_target.Reset();
        const TdvPoint at{static_cast<float>(X), static_cast<float>(Y), 0};
        target->DragDrop(&object, target->AbsoluteToLocal(at));
      },
      this);
}

// --- drops from other programs -------------------------------------------------------------------

plat::DropEffect TdvScene::ForeignDragEnter(const plat::DropData &data, TPoint screen) {
  if (!Root())
    return plat::DropEffect::NoEffect;
  g_drop_target.Reset();
  g_drop_data = data;
  g_drop_held = true;
  return ForeignDragOver(screen);
}

plat::DropEffect TdvScene::ForeignDragOver(TPoint screen) {
  return GuardedOr(
      plat::DropEffect::NoEffect,
      [&] {
        if (!g_drop_held)
          return plat::DropEffect::NoEffect;
        const TPoint client = ScreenToClient(screen);
        const TdvPoint at{static_cast<float>(client.X), static_cast<float>(client.Y), 0};
        const TdvDragObject object = ForeignDragObject();
        const TWeakRef<TdvVisualObject> found(DropCandidate(at, object));
        if (found.Get() != g_drop_target.Get()) {
          LeaveDropTarget();
          if (TdvVisualObject *target = found.Get()) {
            g_drop_target = target;
            target->DragEnter(&object, target->AbsoluteToLocal(at));
          }
        }
        return g_drop_target.Get() ? plat::DropEffect::Link : plat::DropEffect::NoEffect;
      },
      this);
}

void TdvScene::ForeignDragLeave() {
  LeaveDropTarget();
  ForgetDrop();
}

void TdvScene::ForeignDrop(const plat::DropData &data, TPoint screen) {
  Guarded(
      [&] {
        TdvVisualObject *target = g_drop_target.Get();
        if (!target)
          return;
        g_drop_target.Reset();
        g_drop_data = data;
        g_drop_held = true;
        const TPoint client = ScreenToClient(screen);
        const TdvPoint at{static_cast<float>(client.X), static_cast<float>(client.Y), 0};
        const TdvDragObject object = ForeignDragObject();
        target->DragDrop(&object, target->AbsoluteToLocal(at));
      },
      this);
  ForgetDrop();
}
