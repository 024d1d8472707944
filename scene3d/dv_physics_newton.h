#pragma once
// TdvNewtonPhysics: the scene's physics on the platform's physics table, the Bullet one unless a
// table is given (the inert table stands for "no engine": nothing is made, matrices read as the
// identity, stepping does nothing). Two worlds are made on first use: the 3D one of ordinary
// objects and the one of screen-pixel objects. Bodies carry their object as a weak reference, so
// a freed object is never reached through its body.
//
// A freed body leaves the simulation at once and is destroyed after the next step (or with the
// physics), never while a step or a collision report runs. The worlds go with the physics.

#include "platform/physics/physics_table.h"
#include "rtl/object.h"
#include "scene3d/dv_physics.h"

#include <unordered_set>
#include <vector>

class TdvNewtonPhysics : public TdvPhysics {
  TAMSEL_CLASS(TdvNewtonPhysics, TdvPhysics)
public:
  explicit TdvNewtonPhysics(IdvScene *scene);
  TdvNewtonPhysics(IdvScene *scene, const plat::physics::Table &table);
  ~TdvNewtonPhysics() override;

  // Whether an engine stands behind the table.
  bool Available() const { return m_table->available; }

  TdvPhysicsHandle CreateWorld() override;
  void DestroyWorld(TdvPhysicsHandle world) override;
  // Steps one of this physics' worlds once something dynamic exists; then destroys the freed
  // bodies in any case.
  void StepWorld(TdvPhysicsHandle world, float time_step) override;
  void TrackCollisions(TdvVisualObject *object, std::vector<TdvVisualObject *> &list) override;
  void FindContacts(TdvVisualObject *object, std::vector<TdvVisualObject *> &list) override;
  // Null for a body freed, unknown, or whose object is gone.
  TdvVisualObject *BodyObject(TdvPhysicsHandle body) override;
  // 0 without an engine, when Object has a body already, or when a size or Object's place is
  // not finite.
  TdvPhysicsHandle CreateBoxBody(TdvVisualObject *object, const TdvVector &size) override;
  TdvPhysicsHandle CreateSphereBody(TdvVisualObject *object, const TdvVector &size) override;
  TdvPhysicsHandle CreateConeBody(TdvVisualObject *object, const TdvVector &size) override;
  TdvPhysicsHandle CreateCylinderBody(TdvVisualObject *object, const TdvVector &size) override;
  // Queues the body once (a second call only clears the caller's handle).
  void FreeBody(TdvPhysicsHandle &body) override;
  // Handles this physics did not make, and non-finite matrices, are ignored.
  void SetBodyMatrix(TdvPhysicsHandle body, const TdvMatrix &matrix) override;
  void GetBodyMatrix(TdvPhysicsHandle body, TdvMatrix &matrix) override;
  void AddImpulse(TdvVisualObject *object, const TdvVector &impulse) override;
  void AddExplosion(TdvPhysicsHandle world, const TdvVector &centre, float radius,
                    float strength) override;

  // The world an object's body lives in, made on first use; 0 without an engine.
  TdvPhysicsHandle WorldOf(TdvVisualObject *object);
  // Destroys a body at once (the queue's end of FreeBody).
  void DestroyBody(TdvPhysicsHandle body);

  bool HasDynamic() const { return m_has_dynamic; }
  size_t BodyCount() const { return m_bodies.size(); }
  size_t QueuedCount() const { return m_queue.size(); }
  // The bodies whose engine reports them awake, over every TdvNewtonPhysics.
  static int ActiveBodyCount();

private:
  using Body = plat::physics::Body;
  struct Entry {
    Body body;
    plat::physics::Joint joint; // the up-vector joint of a dynamic screen-pixel body
  };
  TdvPhysicsHandle FinishBody(TdvVisualObject *object, const TdvVector &size,
                              plat::physics::Shape shape, plat::physics::World world);
  bool CanMakeBody(TdvVisualObject *object, const TdvVector &size) const;
  // The body behind a handle when this physics made it and it is not queued; else null.
  Body Live(TdvPhysicsHandle handle) const;
  bool Queued(Body body) const;
  void Contacts(TdvVisualObject *object, std::vector<TdvVisualObject *> &list, bool report);
  void DestroyQueued();

  const plat::physics::Table *m_table;
  bool m_has_dynamic = false;
  std::vector<Body> m_queue;
  std::vector<Entry> m_bodies;     // in creation order
  std::unordered_set<Body> m_made; // the bodies of m_bodies, for checking handles
};

// The scene's physics factory: a TdvNewtonPhysics on the Bullet table.
TOwned<TdvPhysics> dvNewNewtonPhysics(IdvScene *scene);
