#pragma once
// TdvPhysics: the physics engine of one scene, abstract. A scene creates one on demand through
// the physics class a physics unit installs, and steps its worlds once per RealTime frame; the
// visual objects create, move, read back and free their bodies through it. Worlds and bodies are
// opaque handles, 0 for none.

#include "rtl/persistent.h"
#include "scene3d/dv_types.h"

#include <cstdint>
#include <vector>

class IdvScene;
class TdvVisualObject;

using TdvPhysicsHandle = intptr_t;

class TdvPhysics : public TPersistent {
  TAMSEL_CLASS(TdvPhysics, TPersistent)
public:
  explicit TdvPhysics(IdvScene *scene) : m_scene(scene) {}

  IdvScene *Scene() const { return m_scene; }
  // The world of ordinary objects and the world of screen-pixel objects; 0 until made.
  TdvPhysicsHandle World() const { return m_world; }
  TdvPhysicsHandle ScreenWorld() const { return m_screen_world; }

  virtual TdvPhysicsHandle CreateWorld() = 0;
  virtual void DestroyWorld(TdvPhysicsHandle world) = 0;
  virtual void StepWorld(TdvPhysicsHandle world, float time_step) = 0;
  // Reports Object's contacts through their objects' DoCollision; List collects the objects met.
  virtual void TrackCollisions(TdvVisualObject *object, std::vector<TdvVisualObject *> &list) = 0;
  // As TrackCollisions, without reporting; Object joins List.
  virtual void FindContacts(TdvVisualObject *object, std::vector<TdvVisualObject *> &list) = 0;
  virtual TdvVisualObject *BodyObject(TdvPhysicsHandle body) = 0;
  // Bodies of Size (Width, Height, Depth, 1); 0 when none could be made or Object has one.
  virtual TdvPhysicsHandle CreateBoxBody(TdvVisualObject *object, const TdvVector &size) = 0;
  virtual TdvPhysicsHandle CreateSphereBody(TdvVisualObject *object, const TdvVector &size) = 0;
  virtual TdvPhysicsHandle CreateConeBody(TdvVisualObject *object, const TdvVector &size) = 0;
  virtual TdvPhysicsHandle CreateCylinderBody(TdvVisualObject *object, const TdvVector &size) = 0;
  // Body becomes 0.
  virtual void FreeBody(TdvPhysicsHandle &body) = 0;
  virtual void SetBodyMatrix(TdvPhysicsHandle body, const TdvMatrix &matrix) = 0;
  virtual void GetBodyMatrix(TdvPhysicsHandle body, TdvMatrix &matrix) = 0;
  virtual void AddImpulse(TdvVisualObject *object, const TdvVector &impulse) = 0;
  virtual void AddExplosion(TdvPhysicsHandle world, const TdvVector &centre, float radius,
                            float strength) = 0;
  // Told that Object's body left the simulation for good (its object is being freed); an
  // engine that keeps per-object state drops it here. Nothing by default.
  virtual void ForgetObject(TdvVisualObject *) {}

protected:
  void SetWorld(TdvPhysicsHandle world) { m_world = world; }
  void SetScreenWorld(TdvPhysicsHandle world) { m_screen_world = world; }

private:
  IdvScene *m_scene = nullptr;
  TdvPhysicsHandle m_world = 0;
  TdvPhysicsHandle m_screen_world = 0;
};
