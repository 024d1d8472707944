#pragma once
// TkpFrame: a visual object that shows, inside itself, the root object of another scene window
// (SceneObject). It borrows the root while it shows it and gives it back to that scene when
// SceneObject changes or the frame is freed; the scene draws nothing of its own meanwhile. A
// second frame given a scene that a first frame already shows makes a new instance of the
// scene's form (through the application's form creation) at its next paint and shows that
// instance's scene. A frame never shows the scene it lives in. The scene is held weakly.

#include "vector/core/kp_visual_object.h"

class TkpCustomScene;

class TkpFrame : public TkpVisualObject {
  TAMSEL_CLASS(TkpFrame, TkpVisualObject)
public:
  explicit TkpFrame(TComponent *owner);
  void BeforeDestruction() override;
  // The hosted root is never streamed with the frame.
  void GetChildren(const TGetChildProc &, TComponent *) override {}
  void Paint() override;

  TkpCustomScene *SceneObject() const;
  void SetSceneObject(TkpCustomScene *value);
  // A new form instance is to be made at the next paint.
  bool PendingInstance() const { return m_pending_instance; }

private:
  // Gives the borrowed root back to Scene and lets Scene go.
  void GiveBack(TkpCustomScene *scene);
  // Moves Scene's root in here.
  void Host(TkpCustomScene *scene);

  TWeakRef<TkpCustomScene> m_scene;
  bool m_pending_instance = false;
};
