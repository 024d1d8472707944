/*
 * Moves another scene's root object into the frame and back again. Assigning a scene first returns
 * the old root, then hosts the new one at once, or sets a pending flag for Paint if another frame
 * holds it. The scene's frame link records which frame has the root. At design time only the weak
 * reference changes and no object is moved.
 */
#include "vector/core/kp_frame.h"

#include "rtl/class_builder.h"

#include "forms/application.h"
#include "forms/form.h"
#include "vector/core/kp_custom_scene.h"

TkpFrame::TkpFrame(TComponent *owner) : TkpVisualObject(owner) {}

TkpCustomScene *TkpFrame::SceneObject() const { return m_scene.Get(); }

void TkpFrame::BeforeDestruction() {
  TkpCustomScene *scene = SceneObject();
  if (scene && !(Scene() && Scene()->GetDesignTime()))
    GiveBack(scene);
  m_scene.Reset();
  Super::BeforeDestruction();
}

void TkpFrame::GiveBack(TkpCustomScene *scene) {
  if (ChildrenCount() > 0)
    scene->AddObject(Children(0));
  if (scene->FrameLink() == this)
    scene->SetFrameLink(nullptr);
  // Freeing the form takes the scene it owns along, so the link is cleared first, and a scene
  // already being destroyed leaves its form alone.
  if (TCustomForm *form = scene->FrameForm(); form && !scene->HasState(csDestroying)) {
    scene->SetFrameForm(nullptr);
    form->Free();
  }
}

void TkpFrame::Host(TkpCustomScene *scene) {
  TkpObject *root = scene->Root();
  if (!root)
    return;
  scene->SetFrameLink(this);
  root->SetParent(this);
  if (TkpVisualObject *visual = AsVisual(root)) {
    visual->SetAlign(vaClient);
    Realign();
  }
}

void TkpFrame::SetSceneObject(TkpCustomScene *value) {
  TkpCustomScene *old = SceneObject();
  if (value == old || (value && Scene() && Scene()->GetComponent() == value))
    return;
  const bool design = Scene() && Scene()->GetDesignTime();
  // While an instance is pending, the old scene is linked to another frame, whose root and form
  // must stay untouched.
  if (!design && old && old->FrameLink() == this)
    GiveBack(old);
  m_scene = TWeakRef<TkpCustomScene>(value);
  if (!design && value) {
    if (value->FrameLink() && value->FrameLink() != this) {
      m_pending_instance = true;
      Repaint();
    } else {
      Host(value);
    }
  }
  if (design)
    Repaint();
}

void TkpFrame::Paint() {
  if (!m_pending_instance)
    return;
  // Cleared before the attempt, so a form that cannot be created is not tried again at every
  // paint.
  m_pending_instance = false;
  if (Scene() && Scene()->GetDesignTime())
    return;
  TkpCustomScene *scene = SceneObject();
  if (scene && scene->FrameLink() && scene->FrameLink() != this) {
    // Another frame shows that scene: a new instance of its form gives this frame its own.
    TCustomForm *form = nullptr;
    if (auto *owner = dynamic_cast<TCustomForm *>(scene->Owner()); owner && Application)
      form = Application->CreateForm(owner->ClassInfo());
    TkpCustomScene *copy = nullptr;
    if (form)
      copy = dynamic_cast<TkpCustomScene *>(form->FindComponent(scene->Name()));
    m_scene = TWeakRef<TkpCustomScene>(copy);
    if (copy)
      copy->SetFrameForm(form);
    else if (form)
      form->Free();
    scene = copy;
  }
  if (scene && !scene->FrameLink() && scene->Root())
    Host(scene);
}

TAMSEL_PUBLISH(TkpFrame, b) { b.Object("SceneObject", &Self::SceneObject, &Self::SetSceneObject); }
