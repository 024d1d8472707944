/*
 * Keeps a list of root objects and paints them into a buffer without a window. Objects come in
 * through AddObject and report dirty rectangles through AddUpdateRect; Draw uses up those
 * rectangles and paints the roots into a canvas that GetCanvas makes on first use. Roots,
 * rectangles and the update switch sit in m_state, which the input router shares. While a pass
 * runs, new rectangles collect in a second list that becomes the next pass's work.
 * BeforeDestruction frees the roots, and the destructor then frees the canvas.
 */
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
  // The canvas goes back through the Free that came with its Create, after BeforeDestruction has
  // freed the roots painted on it.
  if (m_canvas && m_canvas_free)
    m_canvas_free(m_canvas);
}

// Runs while the object is still whole, so calls that roots make back to the host as they are
// freed still reach this class's overrides.
void TkpOffscreenScene::BeforeDestruction() {
  UnregisterScene(this);
  SwitchSceneStyle(this, m_state.style, nullptr);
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
  return m_state.roots[static_cast<size_t>(index)];
}

void TkpOffscreenScene::DeleteChildren() {
  // First first; roots added while this runs are freed too.
  while (!m_state.roots.empty()) {
    // Swapping the list out first keeps the loop's vector unchanged if freeing a root leads to
    // RemoveObject, which then finds nothing to remove.
    std::vector<TkpObject *> roots;
    roots.swap(m_state.roots);
    for (TkpObject *root : roots) {
      root->SetNewScene(nullptr);
      root->Free();
    }
  }
}

TkpObject *TkpOffscreenScene::DraggedObject() const {
  TkpObject *object = m_dragged.Get();
  return object && object->Scene() == this ? object : nullptr;
}

void TkpOffscreenScene::GetChildren(const TGetChildProc &proc, TComponent *root) {
  Super::GetChildren(proc, root);
  for (TkpObject *object : m_state.roots)
    if (object->Stored())
      proc(object);
}

void TkpOffscreenScene::Draw() {
  std::vector<TkpRect> &updates = m_state.updates;
  if (m_state.drawing)
    return; // a repaint asked for during the pass waits for the next one
  m_state.drawing = true;
  ++m_draw_count;
  // The limit keeps 20 rectangles as they are and merges 21. The union can cover ground nobody
  // reported: {0, 0, 10, 10} and {50, 50, 60, 60} become {0, 0, 60, 60}.
  if (updates.size() > 20) { // many rectangles: their union, once
    TkpRect all = updates.front();
    for (const TkpRect &r : updates)
      all = {std::min(all.Left, r.Left), std::min(all.Top, r.Top), std::max(all.Right, r.Right),
             std::max(all.Bottom, r.Bottom)};
    updates.assign(1, all);
  }
  TkpCanvas *canvas = updates.empty() ? nullptr : GetCanvas();
  if (canvas && canvas->BeginScene()) {
    canvas->ResetClipRect();
    canvas->SetMatrix(TkpMatrix{});
    canvas->SetClipRects(updates);
    // What the first root covers with opaque pixels is painted over whole: no need to clear it
    // first (a full-screen background would otherwise cost a pass over the whole buffer).
    TkpVisualObject *first = m_state.roots.empty() ? nullptr : AsVisual(m_state.roots.front());
    for (const TkpRect &r : updates)
      if (!(first && first->Scene() == this && first->PaintsOpaquely(r)))
        canvas->ClearRect(r, 0);
    canvas->SetStrokeThickness(1);
    canvas->SetStrokeCap(plCapFlat);
    canvas->SetStrokeJoin(plJoinMiter);
    canvas->SetStrokeDash(plDashSolid);
    PaintSceneRoots(*this, m_state.roots, *canvas);
    canvas->ResetClipRect();
    canvas->EndScene();
  }
  updates = std::move(m_state.pending);
  // Clearing after the move makes sure the pending list is empty, as the language leaves a
  // moved-from vector's contents unspecified.
  m_state.pending.clear();
  m_state.drawing = false;
}

void TkpOffscreenScene::FullUpdate() {
  m_state.disable_update = false;
  InvalidateAll();
  Draw();
}

XPen *TkpOffscreenScene::GetGuiderLine() {
  if (!m_guider_line)
    m_guider_line = MakeOwned<XPen>();
  return m_guider_line.get();
}

void TkpOffscreenScene::InvalidateAll() {
  m_state.updates.assign(1,
                         TkpRect{0, 0, static_cast<float>(m_width), static_cast<float>(m_height)});
}

// BeginUpdate sets a flag and counts nothing, so the first EndUpdate ends all nested ones.
// Rectangles reported meanwhile were dropped, hence the full repaint.
void TkpOffscreenScene::EndUpdate() {
  m_state.disable_update = false;
  InvalidateAll();
}

void TkpOffscreenScene::AddObject(TkpObject *object) {
  if (!object || IsFreeing())
    return;
  object->SetParent(nullptr);
  if (object->Scene() && object->Scene() != this)
    object->Scene()->RemoveObject(object); // a root of another host
  if (object->Scene() != this)             // a root of this host already stays where it is
    m_state.roots.push_back(object);
  // Comes last, as the tests above tell from the old scene whether the object is already listed
  // here.
  object->SetNewScene(this);
}

void TkpOffscreenScene::RemoveObject(TkpObject *object) {
  std::vector<TkpObject *> &roots = m_state.roots;
  if (std::find(roots.begin(), roots.end(), object) == roots.end())
    return;
  InvalidateAll();
  object->SetNewScene(nullptr);
  SceneNotification(object, TOperation::opRemove);
  // The notification's listeners may have changed the list.
  if (const auto again = std::find(roots.begin(), roots.end(), object); again != roots.end())
    roots.erase(again);
}

void TkpOffscreenScene::BeginDrag() {
  ++m_drag_requests;
  m_dragging = true;
}

void TkpOffscreenScene::AddUpdateRect(const TkpRect &rect) {
  // The negated comparisons refuse a NaN edge along with an empty or reversed rectangle.
  if (m_state.disable_update || !(rect.Right > rect.Left) || !(rect.Bottom > rect.Top))
    return;
  (m_state.drawing ? m_state.pending : m_state.updates).push_back(rect);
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
  if (SwitchSceneStyle(this, m_state.style, value))
    UpdateResource();
}

void TkpOffscreenScene::UpdateResource() { UpdateRootResources(m_state.roots); }

// Truncation goes toward zero: with the origin at 100, -2.7 gives 98 and 2.7 gives 102.
TkpPoint TkpOffscreenScene::LocalToScreen(const TkpPoint &point) {
  return {m_screen_origin.X + std::trunc(point.X), m_screen_origin.Y + std::trunc(point.Y)};
}

void TkpOffscreenScene::BeginObjectDrag(TkpObject *object, TkpBitmap *) {
  ++m_drag_requests;
  m_dragged = TWeakRef<TkpObject>(object);
}

void TkpOffscreenScene::EndObjectDrag() {
  TkpVisualObject *dragged = AsVisual(DraggedObject());
  // Cleared before DragEnd runs, so the object's handler sees no drag, and one it starts is not
  // wiped out here.
  m_dragged.Reset();
  if (dragged)
    dragged->DragEnd();
}

void TkpOffscreenScene::SceneNotification(TComponent *component, TOperation operation) {
  if (operation != TOperation::opRemove || !component)
    return;
  m_router.Forget(component);
  if (m_dragged.Get() == component)
    m_dragged.Reset();
}

TAMSEL_PUBLISH(TkpOffscreenScene, b) {}
