/*
 * Stands in for a real 3D scene so that tests drive the object tree by hand. Roots enter and leave
 * a list of plain pointers, and a repaint request only sets m_pending until Draw or DrawPending
 * makes a frame. Focus is held by a weak reference, because the callbacks of a focus change can
 * run more code.
 */
#include "tests/support/dv_test_scene.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_camera_light.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_visual_object.h"

#include <algorithm>

TdvTestScene::TdvTestScene(TComponent *owner, int width, int height)
    : TComponent(owner), m_width(width), m_height(height) {}

TdvTestScene::~TdvTestScene() = default;

// Each root leaves the list before it is detached or freed, so the loop ends whatever the root
// does in return. A root with another owner is only detached.
void TdvTestScene::BeforeDestruction() {
  while (!m_roots.empty()) {
    TdvObject *root = m_roots.back();
    m_roots.pop_back();
    root->SetScene(nullptr);
    if (root->Owner() == this || !root->Owner())
      root->Free();
  }
  Super::BeforeDestruction();
}

void TdvTestScene::AddObject(TdvObject *object) {
  if (!object || std::find(m_roots.begin(), m_roots.end(), object) != m_roots.end())
    return;
  m_roots.push_back(object);
  object->SetScene(this);
  object->UpdateScene();
}

void TdvTestScene::RemoveObject(TdvObject *object) { std::erase(m_roots, object); }

void TdvTestScene::CreatePhysics() {
  if (with_physics && !m_physics)
    m_physics = MakeOwned<TdvTestPhysics>(this);
}

void TdvTestScene::Draw() {
  if (!m_canvas)
    return;
  // Cleared before painting, so that a repaint requested during the frame stays pending for the
  // next one.
  m_pending = false;
  m_drawing = true;
  ++frames;
  m_canvas->ResetScene();
  m_canvas->SetCamera(camera);
  for (TdvObject *root : m_roots)
    if (root->IsVisual() && static_cast<TdvVisualObject *>(root)->Visible())
      static_cast<TdvVisualObject *>(root)->ApplyLight();
  if (m_canvas->BeginScene()) {
    m_canvas->Clear(0xFF000000);
    // Indexed, because a root added while painting would invalidate an iterator.
    for (size_t i = 0; i < m_roots.size(); ++i)
      if (m_roots[i]->IsVisual() && static_cast<TdvVisualObject *>(m_roots[i])->Visible())
        static_cast<TdvVisualObject *>(m_roots[i])->PaintOn(*m_canvas);
    m_canvas->EndScene();
  }
  m_drawing = false;
}

int TdvTestScene::DrawPending() {
  int drawn = 0;
  while (m_pending && drawn < 10) {
    Draw();
    ++drawn;
  }
  return drawn;
}

TAMSEL_PUBLISH(TdvTestPhysics, b) {}
TAMSEL_PUBLISH(TdvTestScene, b) {}

TdvVisualObject *TdvTestScene::Focused() const { return m_focused.Get(); }

void TdvTestScene::SetFocused(TdvVisualObject *object) {
  TdvVisualObject *old = m_focused.Get();
  if (object == old)
    return;
  m_focused = object;
  const TWeakRef<TdvVisualObject> next(object);
  if (old)
    old->KillFocus();
  // KillFocus may have destroyed the new object or moved the focus on; EnterFocus is then skipped.
  if (next && m_focused == next)
    next.Get()->EnterFocus();
}
