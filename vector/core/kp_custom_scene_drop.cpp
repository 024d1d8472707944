// TkpCustomScene: drops of files and texts from other programs, and drags of objects between
// controls of this program over the forms layer's drag.
//
// The form's window has one drop target; the scenes on it share one that hands each call to
// the scene under the point. The object under the last drag position (the current drop target)
// and the data of another program's drag are process-wide, as only one drag runs at a time.

#include "vector/core/kp_custom_scene.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"

#include "forms/form.h"
#include "platform/window.h"
#include "vector/core/kp_visual_object.h"

namespace {

TWeakRef<TkpObject> g_drop_target;
plat::DropData g_drop_data;
bool g_drop_held = false;

TkpVisualObject *CurrentDropTarget() { return AsVisual(g_drop_target.Get()); }

// The drop target, if any, is forgotten first and then told the drag left it.
void LeaveDropTarget() {
  if (TkpVisualObject *old = CurrentDropTarget()) {
    g_drop_target.Reset();
    Guarded([&] { old->DragLeave(); }, old);
  }
}

void ForgetDrop() {
  g_drop_target.Reset();
  g_drop_data = {};
  g_drop_held = false;
}

// The hidden control a drag of an object between controls starts from; it carries the object.
class TkpDragProxy : public TControl {
  TAMSEL_CLASS(TkpDragProxy, TControl)
public:
  using TControl::TControl;
  TWeakRef<TkpObject> dragged;
  void DoEndDrag(TObject *Target, int X, int Y) override {
    TControl::DoEndDrag(Target, X, Y);
    TkpVisualObject *object = AsVisual(dragged.Get());
    dragged.Reset();
    if (object)
      object->DragEnd();
  }
};

// What a drag between controls carries: the scene object a drag proxy started with (Dragged),
// else Source itself.
TkpDragObject InProgramDrag(TObject *source, TkpObject *&dragged) {
  auto *proxy = dynamic_cast<TkpDragProxy *>(source);
  dragged = proxy ? proxy->dragged.Get() : nullptr;
  TkpDragObject object;
  object.Source = dragged ? static_cast<TObject *>(dragged) : source;
  return object;
}

} // namespace

TAMSEL_PUBLISH(TkpDragProxy, b) {}

// The drop target of a form's window: each call goes to the scene under the point that takes
// drops, which changes as the pointer moves.
class TkpSceneDropTarget final : public plat::DropTarget {
public:
  explicit TkpSceneDropTarget(TCustomForm *form) : m_form(form) {}

  plat::DropEffect drag_enter(const plat::DropData &data, plat::IntPoint screen,
                              uint32_t) override {
    m_scene.Reset();
    return Over(&data, screen);
  }
  plat::DropEffect drag_over(const plat::DropData &data, plat::IntPoint screen, uint32_t) override {
    return Over(&data, screen);
  }
  void drag_leave() override {
    if (TkpCustomScene *scene = m_scene.Get())
      scene->DragLeave();
    m_scene.Reset();
  }
  void drop(const plat::DropData &data, plat::IntPoint screen, uint32_t) override {
    TkpCustomScene *scene = SceneAt(screen);
    if (scene != m_scene.Get())
      Over(&data, screen);
    if ((scene = m_scene.Get()))
      scene->Drop(data, {screen.x, screen.y});
    m_scene.Reset();
  }

private:
  TkpCustomScene *SceneAt(plat::IntPoint screen) const {
    TCustomForm *form = m_form.Get();
    if (!form)
      return nullptr;
    TControl *hit =
        form->ControlAtPos(form->ScreenToClient({screen.x, screen.y}), false, true, true);
    for (TControl *c = hit; c; c = c->Parent())
      if (auto *scene = dynamic_cast<TkpCustomScene *>(c))
        return scene->EnabledDragDrop() ? scene : nullptr;
    return nullptr;
  }

  plat::DropEffect Over(const plat::DropData *data, plat::IntPoint screen) {
    TkpCustomScene *scene = SceneAt(screen);
    if (scene != m_scene.Get()) {
      if (TkpCustomScene *old = m_scene.Get())
        old->DragLeave();
      m_scene = TWeakRef<TkpCustomScene>(scene);
      if (scene)
        return static_cast<plat::DropEffect>(scene->DragEnter(*data, {screen.x, screen.y}));
    }
    if (!scene)
      return plat::DropEffect::NoEffect;
    return static_cast<plat::DropEffect>(scene->DragOver({screen.x, screen.y}));
  }

  TWeakRef<TCustomForm> m_form;
  TWeakRef<TkpCustomScene> m_scene;
};

void TkpCustomScene::InstallDropTarget() {
  TCustomForm *form = GetParentForm(this);
  if (!form || !form->Window())
    return;
  if (!dynamic_cast<TkpSceneDropTarget *>(form->Window()->drop_target()))
    form->Window()->set_drop_target(std::make_unique<TkpSceneDropTarget>(form));
  m_drop_target_ours = true;
}

void TkpCustomScene::RemoveDropTarget() {
  if (!m_drop_target_ours)
    return;
  m_drop_target_ours = false;
  TCustomForm *form = GetParentForm(this);
  if (!form || !form->Window() ||
      !dynamic_cast<TkpSceneDropTarget *>(form->Window()->drop_target()))
    return;
  // The target stays while another scene of the form still takes drops.
  std::vector<TWinControl *> controls;
  form->GetTabOrderList(controls);
  for (TWinControl *c : controls)
    if (auto *scene = dynamic_cast<TkpCustomScene *>(c);
        scene && scene != this && scene->m_drop_target_ours)
      return;
  form->Window()->set_drop_target(nullptr);
}

void TkpCustomScene::ReadDropData(TkpDragObject &object) {
  object = {};
  if (!g_drop_held)
    return;
  if (!g_drop_data.files.empty()) {
    object.Files = g_drop_data.files;
    object.Data = Variant(g_drop_data.files.front());
  } else if (!g_drop_data.text.empty()) {
    object.Data = Variant(g_drop_data.text);
  }
}

uint32_t TkpCustomScene::DragEnter(const plat::DropData &data, TPoint point) {
  if (!Root())
    return 0;
  g_drop_data = data;
  g_drop_held = true;
  return DragOver(point);
}

uint32_t TkpCustomScene::DragOver(TPoint point) {
  return GuardedOr<uint32_t>(
      0,
      [&]() -> uint32_t {
        TkpVisualObject *root = AsVisual(Root());
        if (!root || !g_drop_held)
          return 0;
        const TPoint client = ScreenToClient(point);
        const TkpPoint at{static_cast<float>(client.X), static_cast<float>(client.Y)};
        TkpDragObject object;
        ReadDropData(object);
        TkpVisualObject *target = root->FindTarget(at, object);
        const TWeakRef<TkpVisualObject> found(target);
        if (target != CurrentDropTarget()) {
          LeaveDropTarget();
          target = found.Get();
          g_drop_target = TWeakRef<TkpObject>(target);
          if (target) {
            TkpDragObject fresh;
            ReadDropData(fresh);
            target->DragEnter(fresh, at);
          }
        }
        return CurrentDropTarget() ? static_cast<uint32_t>(plat::DropEffect::Link) : 0;
      },
      this);
}

void TkpCustomScene::DragLeave() {
  LeaveDropTarget();
  ForgetDrop();
}

void TkpCustomScene::Drop(const plat::DropData &data, TPoint point) {
  Guarded(
      [&] {
        if (TkpVisualObject *target = CurrentDropTarget()) {
          g_drop_data = data;
          g_drop_held = true;
          const TPoint client = ScreenToClient(point);
          TkpDragObject object;
          ReadDropData(object);
          target->DragDrop(object, {static_cast<float>(client.X), static_cast<float>(client.Y)});
        }
      },
      this);
  ForgetDrop();
}

// --- drags of objects inside the program -----------------------------------------------------

void TkpCustomScene::BeginObjectDrag(TkpObject *object, TkpBitmap *) {
  if (!object)
    return;
  auto *proxy = dynamic_cast<TkpDragProxy *>(m_drag_proxy.Get());
  if (!proxy) {
    proxy = new TkpDragProxy(this);
    proxy->SetVisible(false);
    proxy->SetBounds(0, 0, 0, 0);
    proxy->SetParent(this);
    m_drag_proxy = TWeakRef<TControl>(proxy);
  }
  proxy->dragged = TWeakRef<TkpObject>(object);
  proxy->BeginDrag(true);
}

void TkpCustomScene::SceneDragOver(TObject *, TObject *Source, int X, int Y, TDragState,
                                   bool &Accept) {
  Accept = false;
  const bool finished = Guarded(
      [&] {
        TkpVisualObject *root = AsVisual(Root());
        if (!root)
          return;
        TkpObject *dragged = nullptr;
        const TkpDragObject object = InProgramDrag(Source, dragged);
        const TkpPoint at{static_cast<float>(X), static_cast<float>(Y)};
        TkpVisualObject *target = root->FindTarget(at, object);
        const TWeakRef<TkpVisualObject> found(target);
        if (dragged && target == dragged) {
          LeaveDropTarget(); // an object is never its own drop target
          return;
        }
        if (TkpVisualObject *current = CurrentDropTarget())
          current->DragOver(object, at, Accept);
        target = found.Get();
        if (target != CurrentDropTarget()) {
          LeaveDropTarget();
          target = found.Get();
          g_drop_target = TWeakRef<TkpObject>(target);
          if (target) {
            target->DragEnter(object, at);
            if (TkpVisualObject *now = CurrentDropTarget())
              now->DragOver(object, at, Accept);
          }
        }
        if (!CurrentDropTarget())
          Accept = false;
      },
      this);
  if (!finished)
    Accept = false;
}

void TkpCustomScene::SceneDragDrop(TObject *, TObject *Source, int X, int Y) {
  Guarded(
      [&] {
        TkpVisualObject *target = CurrentDropTarget();
        if (!target)
          return;
        TkpObject *dragged = nullptr;
        const TkpDragObject object = InProgramDrag(Source, dragged);
        g_drop_target.Reset();
        target->DragDrop(object, {static_cast<float>(X), static_cast<float>(Y)});
      },
      this);
}
