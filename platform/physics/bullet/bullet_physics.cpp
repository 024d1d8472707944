// The physics table on Bullet, built as a module of its own (libtamsel_bullet_physics.so) that
// platform/physics/physics_table.cpp loads on first use.

#include "platform/physics/physics_table.h"

#include <BulletCollision/CollisionShapes/btMultiSphereShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

// The table's matrices are floats, and so are Bullet's numbers in this build of it.
static_assert(sizeof(btScalar) == sizeof(float), "Bullet must be the single-precision build");

namespace plat::physics {

struct ShapeRecord {
  std::unique_ptr<btCollisionShape> shape;
  int references = 1; // the creator's, and one per body
};

struct BodyRecord {
  BodyRecord(WorldRecord *owner, ShapeRecord *made_of)
      : world(owner), shape(made_of),
        body(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, made_of->shape.get())) {}
  WorldRecord *world;
  ShapeRecord *shape;
  btRigidBody body;
  void *user = nullptr;
  ForceCallback force_callback = nullptr;
  ActiveCallback active_callback = nullptr;
  int reported_state = -1;
  bool dynamic = false;
  bool in_world = false;
  bool placed = false; // false until first given a matrix or stepped
  size_t index = 0;    // in the world's body list
};

struct WorldRecord {
  WorldRecord() {
    // The callers set every force themselves: a default gravity would add to theirs.
    world.setGravity(btVector3(0, 0, 0));
  }
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<BodyRecord *> bodies; // in the simulation or out of the world's box
  bool bounded = false;
  btVector3 box_min{0, 0, 0}, box_max{0, 0, 0};
};

namespace {

bool Finite(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

btVector3 ToBullet(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBullet(const btVector3 &v) { return {v.x(), v.y(), v.z()}; }

// A rigid transform from a matrix whose axes may be scaled or skewed: the X axis keeps its
// direction, Y is made perpendicular to it, Z completes a right-handed frame. False for
// non-finite matrices.
btVector3 Perpendicular(const btVector3 &v) {
  btVector3 p, q;
  btPlaneSpace1(v, p, q);
  return p;
}

bool ToTransform(const float *m, btTransform &out) {
  if (!m)
    return false;
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(m[i]))
      return false;
  btVector3 x(m[0], m[1], m[2]), y(m[4], m[5], m[6]);
  constexpr btScalar kTiny = 1e-12f;
  if (x.length2() < kTiny)
    x = y.length2() >= kTiny ? Perpendicular(y) : btVector3(1, 0, 0);
  x.normalize();
  y -= x * x.dot(y);
  if (y.length2() < kTiny)
    y = Perpendicular(x);
  y.normalize();
  const btVector3 z = x.cross(y);
  out.setBasis(btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z()));
  out.setOrigin(btVector3(m[12], m[13], m[14]));
  return true;
}

bool SameTransform(const btTransform &a, const btTransform &b) {
  constexpr btScalar kTolerance = 1e-5f;
  if ((a.getOrigin() - b.getOrigin()).length() > kTolerance * (1 + a.getOrigin().length()))
    return false;
  for (int i = 0; i < 3; ++i)
    if ((a.getBasis()[i] - b.getBasis()[i]).length() > kTolerance)
      return false;
  return true;
}

bool InsideBox(const WorldRecord &w, const btVector3 &p) {
  if (!w.bounded)
    return true;
  for (int i = 0; i < 3; ++i)
    if (p[i] < w.box_min[i] || p[i] > w.box_max[i])
      return false;
  return true;
}

// A body whose centre is outside its world's box takes no part in the simulation, the
// collisions or the box queries until it is moved back.
void PlaceInWorld(BodyRecord *b) {
  b->placed = true;
  const bool inside = InsideBox(*b->world, b->body.getWorldTransform().getOrigin());
  if (inside && !b->in_world)
    b->world->world.addRigidBody(&b->body);
  else if (!inside && b->in_world)
    b->world->world.removeRigidBody(&b->body);
  b->in_world = inside;
}

void ReleaseShape(World, Shape shape) {
  if (shape && --shape->references == 0)
    delete shape;
}

Shape NewShape(btCollisionShape *shape) {
  auto *record = new ShapeRecord;
  record->shape.reset(shape);
  return record;
}

void DropBody(BodyRecord *b) {
  WorldRecord *w = b->world;
  if (b->in_world)
    w->world.removeRigidBody(&b->body);
  BodyRecord *last = w->bodies.back();
  w->bodies[b->index] = last;
  last->index = b->index;
  w->bodies.pop_back();
  ReleaseShape(w, b->shape);
  delete b;
}

// --- worlds --------------------------------------------------------------------------------

// A new body joins its world when it is first given a place (or at the next step or query): made
// at the identity, a thousand bodies would first all overlap at the origin.
void PlaceNewBodies(WorldRecord *w) {
  for (size_t i = 0; i < w->bodies.size(); ++i)
    if (!w->bodies[i]->placed)
      PlaceInWorld(w->bodies[i]);
}

World CreateWorld() { return new WorldRecord; }

void DestroyWorld(World w) {
  if (!w)
    return;
  while (!w->bodies.empty())
    DropBody(w->bodies.back());
  delete w;
}

void Update(World w, float time_step) {
  if (!w)
    return;
  // One step of exactly the frame's time: Bullet's fixed 1/60 s substeps would move nothing in
  // frames of a millisecond.
  time_step = time_step >= 0.001f ? std::min(time_step, 1.0f / 30) : 0.001f;
  PlaceNewBodies(w);
  for (size_t i = 0; i < w->bodies.size(); ++i) {
    BodyRecord *b = w->bodies[i];
    if (b->force_callback && b->dynamic && b->in_world && b->body.isActive())
      b->force_callback(b);
  }
  w->world.stepSimulation(time_step, 0);
  for (size_t i = 0; i < w->bodies.size(); ++i) {
    BodyRecord *b = w->bodies[i];
    if (b->dynamic && b->in_world)
      PlaceInWorld(b);
    if (b->active_callback) {
      const int state = b->in_world && b->body.isActive() ? 1 : 0;
      if (state != b->reported_state) {
        b->reported_state = state;
        b->active_callback(b, state);
      }
    }
  }
}

// Bullet has one solver, one friction model and no platform modes: nothing to choose.
void SetWorldTuning(World, int) {}

void SetWorldSize(World w, Vec3 min, Vec3 max) {
  if (!w || !Finite({min.x, min.y, min.z, max.x, max.y, max.z}))
    return;
  w->bounded = true;
  w->box_min = ToBullet(min);
  w->box_max = ToBullet(max);
  for (size_t i = w->bodies.size(); i-- > 0;)
    if (w->bodies[i]->placed)
      PlaceInWorld(w->bodies[i]);
}

struct BoxCollector : btBroadphaseAabbCallback {
  std::vector<BodyRecord *> found;
  bool process(const btBroadphaseProxy *proxy) override {
    const auto *object = static_cast<const btCollisionObject *>(proxy->m_clientObject);
    if (auto *b = static_cast<BodyRecord *>(object->getUserPointer()))
      found.push_back(b);
    return true;
  }
};

void ForEachBodyInBox(World w, Vec3 min, Vec3 max, BodyVisitor visitor, void *context) {
  if (!w || !visitor || !Finite({min.x, min.y, min.z, max.x, max.y, max.z}))
    return;
  const btVector3 lo = ToBullet(min), hi = ToBullet(max);
  PlaceNewBodies(w);
  BoxCollector collector;
  w->broadphase.aabbTest(lo, hi, collector);
  // The broadphase keeps enlarged boxes: only bodies whose own box meets the query count. The
  // visitor runs after the walk, so it may move or wake bodies.
  for (BodyRecord *b : collector.found) {
    btVector3 body_min, body_max;
    b->body.getAabb(body_min, body_max);
    if (TestAabbAgainstAabb2(lo, hi, body_min, body_max))
      visitor(b, context);
  }
}

// --- shapes --------------------------------------------------------------------------------

Shape CreateBox(World w, float x, float y, float z) {
  if (!w || !Finite({x, y, z}))
    return nullptr;
  return NewShape(new btBoxShape(btVector3(std::fabs(x), std::fabs(y), std::fabs(z)) * 0.5f));
}

Shape CreateSphere(World w, float rx, float ry, float rz) {
  if (!w || !Finite({rx, ry, rz}))
    return nullptr;
  // A unit sphere scaled per axis: Bullet's plain sphere ignores uneven scaling.
  const btVector3 centre(0, 0, 0);
  const btScalar radius = 1;
  auto *shape = new btMultiSphereShape(&centre, &radius, 1);
  shape->setLocalScaling(btVector3(std::fabs(rx), std::fabs(ry), std::fabs(rz)));
  return NewShape(shape);
}

Shape CreateCone(World w, float radius, float height) {
  if (!w || !Finite({radius, height}))
    return nullptr;
  return NewShape(new btConeShapeX(std::fabs(radius), std::fabs(height)));
}

Shape CreateCylinder(World w, float radius, float height) {
  if (!w || !Finite({radius, height}))
    return nullptr;
  const float r = std::fabs(radius);
  return NewShape(new btCylinderShapeX(btVector3(std::fabs(height) / 2, r, r)));
}

// --- bodies --------------------------------------------------------------------------------

Body CreateBody(World w, Shape shape) {
  if (!w || !shape)
    return nullptr;
  auto *b = new BodyRecord(w, shape);
  ++shape->references;
  b->body.setUserPointer(b);
  b->index = w->bodies.size();
  w->bodies.push_back(b);
  return b;
}

void DestroyBody(World, Body b) {
  if (b)
    DropBody(b);
}

void SetUserData(Body b, void *data) {
  if (b)
    b->user = data;
}

void *UserData(Body b) { return b ? b->user : nullptr; }

void SetMatrix(Body b, const float *matrix) {
  btTransform t;
  if (!b || !ToTransform(matrix, t))
    return;
  const bool moved = !SameTransform(b->body.getWorldTransform(), t);
  b->body.setWorldTransform(t);
  b->body.setInterpolationWorldTransform(t);
  PlaceInWorld(b);
  // Only a real move wakes the body and refiles it: a matrix handed back unchanged every step
  // would keep it from ever falling asleep.
  if (!b->in_world || !moved)
    return;
  if (b->dynamic)
    b->body.activate(true);
  b->world->world.updateSingleAabb(&b->body);
}

void GetMatrix(Body b, float *matrix) {
  if (!matrix)
    return;
  if (b) {
    b->body.getWorldTransform().getOpenGLMatrix(matrix);
    return;
  }
  for (int i = 0; i < 16; ++i)
    matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

void SetMassMatrix(Body b, float mass, float ix, float iy, float iz) {
  if (!b || !Finite({mass, ix, iy, iz}) || mass < 0)
    return;
  // The broadphase files bodies as static or moving when they enter the world.
  const bool was_in = b->in_world;
  if (was_in)
    b->world->world.removeRigidBody(&b->body);
  b->body.setMassProps(mass, btVector3(std::fabs(ix), std::fabs(iy), std::fabs(iz)));
  b->body.updateInertiaTensor();
  b->dynamic = mass > 0;
  if (was_in)
    b->world->world.addRigidBody(&b->body);
  if (b->dynamic)
    b->body.activate(true);
}

void SetForce(Body b, Vec3 force) {
  if (!b || !Finite({force.x, force.y, force.z}))
    return;
  b->body.clearForces();
  b->body.applyCentralForce(ToBullet(force));
}

void SetForceCallback(Body b, ForceCallback callback) {
  if (b)
    b->force_callback = callback;
}

void SetAutoFreeze(Body b, int on) {
  if (!b)
    return;
  if (!on)
    b->body.forceActivationState(DISABLE_DEACTIVATION);
  else if (b->body.getActivationState() == DISABLE_DEACTIVATION)
    b->body.forceActivationState(ACTIVE_TAG);
}

// Bullet counts resting time in seconds, for every body alike: the frame count has no place.
void SetFreezeThreshold(Body b, float speed, float omega, int) {
  if (b && Finite({speed, omega}))
    b->body.setSleepingThresholds(std::fabs(speed), std::fabs(omega));
}

void SetAutoActiveCallback(Body b, ActiveCallback callback) {
  if (b)
    b->active_callback = callback;
}

World BodyWorld(Body b) { return b ? b->world : nullptr; }
Shape BodyShape(Body b) { return b ? b->shape : nullptr; }

void BodyBox(Body b, Vec3 *min, Vec3 *max) {
  btVector3 lo(0, 0, 0), hi(0, 0, 0);
  if (b)
    b->body.getAabb(lo, hi);
  if (min)
    *min = FromBullet(lo);
  if (max)
    *max = FromBullet(hi);
}

// --- contacts and impulses -----------------------------------------------------------------

struct DeepestContact : btCollisionWorld::ContactResultCallback {
  explicit DeepestContact(const btCollisionObject *first) : m_first(first) {}
  btScalar addSingleResult(btManifoldPoint &point, const btCollisionObjectWrapper *wrap0, int, int,
                           const btCollisionObjectWrapper *, int, int) override {
    const btScalar distance = point.getDistance();
    if (distance > 0 || (found && -distance <= contact.penetration))
      return 0;
    found = true;
    // The normal points from the second object toward the first.
    btVector3 normal = point.m_normalWorldOnB;
    if (wrap0->getCollisionObject() != m_first)
      normal = -normal;
    contact.point = FromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
    contact.normal = FromBullet(normal);
    contact.penetration = -distance;
    return 0;
  }
  bool found = false;
  Contact contact;

private:
  const btCollisionObject *m_first;
};

// A direct test of the pair where they stand: the world's own contact lists skip pairs of
// resting bodies, and a world with nothing moving is never stepped.
int Collide(World w, int max_contacts, Shape a, const float *matrix_a, Shape b,
            const float *matrix_b, Contact *contacts) {
  btTransform ta, tb;
  if (!w || !a || !b || !contacts || max_contacts < 1 || !ToTransform(matrix_a, ta) ||
      !ToTransform(matrix_b, tb))
    return 0;
  btCollisionObject first, second;
  first.setCollisionShape(a->shape.get());
  first.setWorldTransform(ta);
  second.setCollisionShape(b->shape.get());
  second.setWorldTransform(tb);
  DeepestContact result(&first);
  w->world.contactPairTest(&first, &second, result);
  if (!result.found)
    return 0;
  contacts[0] = result.contact;
  return 1;
}

void AddImpulse(Body b, Vec3 impulse, Vec3 point) {
  if (b && !b->placed)
    PlaceInWorld(b);
  if (!b || !b->dynamic || !b->in_world ||
      !Finite({impulse.x, impulse.y, impulse.z, point.x, point.y, point.z}))
    return;
  // A sleeping body would drop the impulse: it wakes first.
  b->body.activate(true);
  b->body.applyImpulse(ToBullet(impulse), ToBullet(point) - b->body.getCenterOfMassPosition());
}

Joint CreateUpVector(World, Vec3 pin, Body b) {
  if (!b || !Finite({pin.x, pin.y, pin.z}))
    return nullptr;
  // Turning is kept to the pin's axis.
  b->body.setAngularFactor(btVector3(std::fabs(pin.x), std::fabs(pin.y), std::fabs(pin.z)));
  return reinterpret_cast<Joint>(b);
}

Table MakeTable() {
  Table t;
  t.available = true;
  t.create_world = &CreateWorld;
  t.destroy_world = &DestroyWorld;
  t.update = &Update;
  t.set_solver_model = &SetWorldTuning;
  t.set_platform_architecture = &SetWorldTuning;
  t.set_friction_model = &SetWorldTuning;
  t.set_world_size = &SetWorldSize;
  t.for_each_body_in_box = &ForEachBodyInBox;
  t.create_box = &CreateBox;
  t.create_sphere = &CreateSphere;
  t.create_cone = &CreateCone;
  t.create_cylinder = &CreateCylinder;
  t.release_shape = &ReleaseShape;
  t.create_body = &CreateBody;
  t.destroy_body = &DestroyBody;
  t.set_user_data = &SetUserData;
  t.user_data = &UserData;
  t.set_matrix = &SetMatrix;
  t.get_matrix = &GetMatrix;
  t.set_mass_matrix = &SetMassMatrix;
  t.set_force = &SetForce;
  t.set_force_callback = &SetForceCallback;
  t.set_auto_freeze = &SetAutoFreeze;
  t.set_freeze_threshold = &SetFreezeThreshold;
  t.set_auto_active_callback = &SetAutoActiveCallback;
  t.body_world = &BodyWorld;
  t.body_shape = &BodyShape;
  t.body_box = &BodyBox;
  t.collide = &Collide;
  t.add_impulse = &AddImpulse;
  t.create_up_vector = &CreateUpVector;
  return t;
}

} // namespace
} // namespace plat::physics

extern "C" __attribute__((visibility("default"))) const plat::physics::Table *
tamsel_bullet_physics_table() {
  static const plat::physics::Table table = plat::physics::MakeTable();
  return &table;
}
