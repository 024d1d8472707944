#include "vector/core/kp_offscreen_scene.h"

#include "rtl/class_builder.h"

#include "vector/core/kp_object.h"
#include "vector/core/kp_resources.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_pen.h"
#include "vector/graphics/kp_registry.h"

#include <algorithm>
#include <cmath>

TkpOffscreenScene::TkpOffscreenScene(TComponent *owner, int width, int height)
    : TComponent(owner), m_width(std::max(width, 1)), m_height(std::max(height, 1)) {
  RegisterScene(this);
}

TkpOffscreenScene::~TkpOffscreenScene() {
  UnregisterScene(this);
  if (m_canvas && m_canvas_free)
    m_canvas_free(m_canvas);
}

void TkpOffscreenScene::BeforeDestruction() {
  UnregisterScene(this);
  SwitchSceneStyle(this, m_style, nullptr);
  DeleteChildren();
  Super::BeforeDestruction();
}

void TkpOffscreenScene::SetSize(int width, int height) {
  m_width = std::max(width, 1);
  m_height = std::max(height, 1);
  if (m_canvas)
    m_canvas->ResizeBuffer(m_width, m_height);
}

TkpObject *TkpOffscreenScene::Roots(int index) const {
  if (index < 0 || index >= RootCount())
    return nullptr;
  return m_roots[static_cast<size_t>(index)];
}

void TkpOffscreenScene::DeleteChildren() {
  // First first; roots added while this runs are freed too.
  while (!m_roots.empty()) {
    std::vector<TkpObject *> roots;
    roots.swap(m_roots);
    for (TkpObject *root : roots) {
      root->SetNewScene(nullptr);
      root->Free();
    }
  }
}

TkpObject *TkpOffscreenScene::Hosted(const TWeakRef<TkpObject> &ref) const {
  TkpObject *object = ref.Get();
  return object && object->Scene() == this ? object : nullptr;
}

TkpObject *TkpOffscreenScene::DraggedObject() const { return Hosted(m_dragged); }

void TkpOffscreenScene::GetChildren(const TGetChildProc &proc, TComponent *root) {
  Super::GetChildren(proc, root);
  for (TkpObject *object : m_roots)
    if (object->Stored())
      proc(object);
}

void TkpOffscreenScene::Draw() {
  if (m_drawing)
    return; // a repaint asked for during the pass waits for the next one
  m_drawing = true;
  ++m_draw_count;
  if (m_updates.size() > 20) { // many rectangles: their union, once
    TkpRect all = m_updates.front();
    for (const TkpRect &r : m_updates)
      all = {std::min(all.Left, r.Left), std::min(all.Top, r.Top), std::max(all.Right, r.Right),
             std::max(all.Bottom, r.Bottom)};
    m_updates.assign(1, all);
  }
  TkpCanvas *canvas = m_updates.empty() ? nullptr : GetCanvas();
  if (canvas && canvas->BeginScene()) {
    canvas->ResetClipRect();
    canvas->SetMatrix(TkpMatrix{});
    canvas->SetClipRects(m_updates);
    for (const TkpRect &r : m_updates)
      canvas->ClearRect(r, 0);
    canvas->SetStrokeThickness(1);
    canvas->SetStrokeCap(plCapFlat);
    canvas->SetStrokeJoin(plJoinMiter);
    canvas->SetStrokeDash(plDashSolid);
    PaintSceneRoots(*this, m_roots, *canvas);
    canvas->ResetClipRect();
    canvas->EndScene();
  }
  m_updates = std::move(m_pending);
  m_pending.clear();
  m_drawing = false;
}

void TkpOffscreenScene::FullUpdate() {
  m_update_locked = false;
  InvalidateAll();
  Draw();
}

XPen *TkpOffscreenScene::GetGuiderLine() {
  if (!m_guider_line)
    m_guider_line = MakeOwned<XPen>();
  return m_guider_line.get();
}

void TkpOffscreenScene::InvalidateAll() {
  m_updates.assign(1, TkpRect{0, 0, static_cast<float>(m_width), static_cast<float>(m_height)});
}

void TkpOffscreenScene::EndUpdate() {
  m_update_locked = false;
  InvalidateAll();
}

void TkpOffscreenScene::AddObject(TkpObject *object) {
  if (!object || IsFreeing())
    return;
  object->SetParent(nullptr);
  if (object->Scene() && object->Scene() != this)
    object->Scene()->RemoveObject(object); // a root of another host
  if (object->Scene() != this)             // a root of this host already stays where it is
    m_roots.push_back(object);
  object->SetNewScene(this);
}

void TkpOffscreenScene::RemoveObject(TkpObject *object) {
  const auto it = std::find(m_roots.begin(), m_roots.end(), object);
  if (it == m_roots.end())
    return;
  InvalidateAll();
  object->SetNewScene(nullptr);
  SceneNotification(object, TOperation::opRemove);
  m_roots.erase(std::find(m_roots.begin(), m_roots.end(), object));
}

void TkpOffscreenScene::BeginDrag() {
  ++m_drag_requests;
  m_dragging = true;
}

void TkpOffscreenScene::AddUpdateRect(const TkpRect &rect) {
  if (m_update_locked || !(rect.Right > rect.Left) || !(rect.Bottom > rect.Top))
    return;
  (m_drawing ? m_pending : m_updates).push_back(rect);
}

TkpCanvas *TkpOffscreenScene::GetCanvas() {
  if (!m_canvas) {
    const TkpCanvasClass &cls = SceneCanvasClass();
    m_canvas = cls.Create(m_width, m_height);
    m_canvas_free = cls.Free;
  }
  return m_canvas;
}

void TkpOffscreenScene::SetStyle(TkpResources *value) {
  if (SwitchSceneStyle(this, m_style, value))
    UpdateResource();
}

void TkpOffscreenScene::UpdateResource() { UpdateRootResources(m_roots); }

TkpRect TkpOffscreenScene::GetUpdateRect(int index) {
  if (index < 0 || index >= GetUpdateRectsCount())
    return {};
  return m_updates[static_cast<size_t>(index)];
}

void TkpOffscreenScene::SetCaptured(TkpObject *object) { m_captured = TWeakRef<TkpObject>(object); }

TkpObject *TkpOffscreenScene::GetCaptured() { return Hosted(m_captured); }

void TkpOffscreenScene::SetFocused(TkpObject *object) {
  TkpObject *old = Hosted(m_focused);
  if (object == old)
    return;
  if (old)
    old->KillFocus();
  m_focused = TWeakRef<TkpObject>(object);
  if (object)
    object->EnterFocus();
}

TkpObject *TkpOffscreenScene::GetFocused() { return Hosted(m_focused); }

TkpPoint TkpOffscreenScene::LocalToScreen(const TkpPoint &point) {
  return {m_screen_origin.X + std::trunc(point.X), m_screen_origin.Y + std::trunc(point.Y)};
}

void TkpOffscreenScene::BeginObjectDrag(TkpObject *object, TkpBitmap *) {
  ++m_drag_requests;
  m_dragged = TWeakRef<TkpObject>(object);
}

void TkpOffscreenScene::EndObjectDrag() {
  TkpVisualObject *dragged = AsVisual(Hosted(m_dragged));
  m_dragged.Reset();
  if (dragged)
    dragged->DragEnd();
}

void TkpOffscreenScene::SceneNotification(TComponent *component, TOperation operation) {
  if (operation != TOperation::opRemove || !component)
    return;
  for (TWeakRef<TkpObject> *ref : {&m_captured, &m_focused, &m_dragged, &m_hovered})
    if (ref->Get() == component)
      ref->Reset();
}

TAMSEL_PUBLISH(TkpOffscreenScene, b) {}
