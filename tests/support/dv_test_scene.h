#pragma once
// A 3D scene for tests of the object tree: it keeps the root list, counts repaint requests and
// draws frames on a canvas the test gives it (usually a TdvRecordingCanvas), so that a test sees
// how many frames a change costs. TdvTestPhysics records what the objects ask of physics.

#include "rtl/component.h"
#include "scene3d/dv_physics.h"
#include "scene3d/dv_scene.h"

#include <string>
#include <vector>

class TdvCamera;

class TdvTestPhysics : public TdvPhysics {
  TAMSEL_CLASS(TdvTestPhysics, TdvPhysics)
public:
  using TdvPhysics::TdvPhysics;
  // The operations called, by name, in order ("CreateBoxBody", "SetBodyMatrix", ...).
  std::vector<std::string> calls;
  TdvMatrix body_matrix; // what GetBodyMatrix answers

  TdvPhysicsHandle CreateWorld() override { return Call("CreateWorld"), 0; }
  void DestroyWorld(TdvPhysicsHandle) override { Call("DestroyWorld"); }
  void StepWorld(TdvPhysicsHandle, float) override { Call("StepWorld"); }
  void TrackCollisions(TdvVisualObject *, std::vector<TdvVisualObject *> &) override {
    Call("TrackCollisions");
  }
  void FindContacts(TdvVisualObject *, std::vector<TdvVisualObject *> &) override {
    Call("FindContacts");
  }
  TdvVisualObject *BodyObject(TdvPhysicsHandle) override { return Call("BodyObject"), nullptr; }
  TdvPhysicsHandle CreateBoxBody(TdvVisualObject *, const TdvVector &size) override {
    last_size = size;
    return Call("CreateBoxBody"), ++m_next;
  }
  TdvPhysicsHandle CreateSphereBody(TdvVisualObject *, const TdvVector &) override {
    return Call("CreateSphereBody"), ++m_next;
  }
  TdvPhysicsHandle CreateConeBody(TdvVisualObject *, const TdvVector &) override {
    return Call("CreateConeBody"), ++m_next;
  }
  TdvPhysicsHandle CreateCylinderBody(TdvVisualObject *, const TdvVector &) override {
    return Call("CreateCylinderBody"), ++m_next;
  }
  void FreeBody(TdvPhysicsHandle &body) override {
    Call("FreeBody");
    body = 0;
  }
  void SetBodyMatrix(TdvPhysicsHandle, const TdvMatrix &) override { Call("SetBodyMatrix"); }
  void GetBodyMatrix(TdvPhysicsHandle, TdvMatrix &matrix) override {
    Call("GetBodyMatrix");
    matrix = body_matrix;
  }
  void AddImpulse(TdvVisualObject *, const TdvVector &) override { Call("AddImpulse"); }
  void AddExplosion(TdvPhysicsHandle, const TdvVector &, float, float) override {
    Call("AddExplosion");
  }
  TdvVector last_size;

private:
  void Call(const char *name) { calls.emplace_back(name); }
  TdvPhysicsHandle m_next = 0;
};

class TdvTestScene : public TComponent, public IdvScene {
  TAMSEL_CLASS(TdvTestScene, TComponent)
public:
  explicit TdvTestScene(TComponent *owner = nullptr, int width = 800, int height = 600);
  ~TdvTestScene() override;
  // Frees the roots (those the scene does not own leave its list when they go).
  void BeforeDestruction() override;

  // --- IdvScene ---
  void InvalidateScene() override {
    ++invalidations;
    m_pending = true;
  }
  void AddObject(TdvObject *object) override;
  void RemoveObject(TdvObject *object) override;
  bool IsDesigning() const override { return designing; }
  bool IsLoading() const override { return loading; }
  bool RealTime() const override { return real_time; }
  bool InvisibleAtRuntime() const override { return invisible_at_runtime; }
  bool IsDrawing() const override { return m_drawing; }
  // Makes a TdvTestPhysics when allowed (with_physics).
  void CreatePhysics() override;
  TdvPhysics *Physics() const override { return m_physics.get(); }
  TdvTestPhysics *TestPhysics() const { return m_physics.get(); }
  TdvVisualObject *Captured() const override { return m_captured; }
  void SetCaptured(TdvVisualObject *object) override { m_captured = object; }
  TdvVisualObject *Focused() const override;
  void SetFocused(TdvVisualObject *object) override;
  int SceneWidth() const override { return m_width; }
  int SceneHeight() const override { return m_height; }
  TdvCanvas *Canvas() const override { return m_canvas; }

  void SetCanvas(TdvCanvas *canvas) { m_canvas = canvas; }
  const std::vector<TdvObject *> &Roots() const { return m_roots; }

  // One frame: the canvas reset, the camera and the lights of the visible roots, then the
  // visible roots drawn. Nothing without a canvas.
  void Draw();
  // Draws while a repaint is pending (at most 10 frames); the number of frames drawn.
  int DrawPending();

  bool designing = false, loading = false, real_time = false, invisible_at_runtime = false;
  bool with_physics = true;
  TdvCamera *camera = nullptr;
  int invalidations = 0;
  int frames = 0;

private:
  std::vector<TdvObject *> m_roots;
  TdvCanvas *m_canvas = nullptr;
  TOwned<TdvTestPhysics> m_physics;
  TdvVisualObject *m_captured = nullptr;
  TWeakRef<TdvVisualObject> m_focused;
  int m_width, m_height;
  bool m_pending = false;
  bool m_drawing = false;
};
