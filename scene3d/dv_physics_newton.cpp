/*
 * Runs a scene's rigid bodies through a table of engine functions, with one world for 3D objects
 * and one for screen-pixel objects, each made when its first body is. The Create methods build a
 * shape and pass it to FinishBody, which makes the body and lists it; handles that come back later
 * are checked against that list. Freeing only parks and queues a body, and the queue is emptied at
 * the end of StepWorld or in the destructor. During a step the engine calls back into free
 * functions here, which find the table through a global.
 */
#include "scene3d/dv_physics_newton.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_visual_object.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace physics = plat::physics;

TAMSEL_PUBLISH(TdvNewtonPhysics, b) {}

namespace {

// One box query collects at most this many bodies.
constexpr size_t kCollectedBodies = 1001;
// Where a freed body waits for its end: outside both worlds, so it leaves the simulation.
constexpr float kParked = 16777215.0f;

// The table whose world is being stepped: the force and activity callbacks run inside its step.
const physics::Table *g_stepping = nullptr;
// One count for all engines in the program, changed by the AutoActive callback.
int g_active_bodies = 0;

TdvPhysicsHandle Handle(const void *pointer) {
  return static_cast<TdvPhysicsHandle>(reinterpret_cast<intptr_t>(pointer));
}
// Handles are plain pointers stored as integers, so 0 and null turn into each other. Nothing here
// checks the type; callers that take a body from outside go through Live.
template <class T> T *FromHandle(TdvPhysicsHandle handle) {
  return reinterpret_cast<T *>(static_cast<intptr_t>(handle));
}

// Bodies keep their object's id, never its address: an object freed without its body being
// freed first is simply not found.
void *UserDataOf(TdvVisualObject *object) {
  return reinterpret_cast<void *>(static_cast<uintptr_t>(object->Id()));
}
// Null for a body whose user data is empty, as FreeBody leaves it, for an id that no longer
// resolves, and for an object of another class.
TdvVisualObject *ObjectOf(const physics::Table &table, physics::Body body) {
  const auto id = static_cast<TObjectId>(reinterpret_cast<uintptr_t>(table.user_data(body)));
  return id ? dynamic_cast<TdvVisualObject *>(TObject::FromId(id)) : nullptr;
}

bool Finite(const TdvVector &v) {
  return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}
// Walks the matrix as 16 floats in a row. The last row, m[3], holds the translation used
// throughout this code.
bool Finite(const TdvMatrix &m) {
  return std::all_of(&m.m[0][0], &m.m[0][0] + 16, [](float v) { return std::isfinite(v); });
}

physics::Vec3 Vec(const TdvVector &v) { return {v.X, v.Y, v.Z}; }

// Screen-pixel bodies are pulled down the window and stay in the plane Z = 0; 3D bodies fall
// along -Z.
void ForceAndTorque(physics::Body body) {
  // The callback is given only the body, so the table comes from g_stepping, which StepWorld sets
  // around the update. Outside a step it is null.
  const physics::Table &t = *g_stepping;
  TdvMatrix m;
  t.get_matrix(body, &m.m[0][0]);
  if (TdvVisualObject *object = ObjectOf(t, body)) {
    physics::Vec3 force{0, 0, -8.9f};
    if (object->ScreenPixel()) {
      // Any drift off the window plane is taken out here, and the matrix is written back below.
      m.m[3][2] = 0;
      force = {0, 49, 0};
    }
    t.set_force(body, force);
  }
  t.set_matrix(body, &m.m[0][0]);
}

// State 1 adds one and any other state takes one off: two bodies waking and one falling asleep
// leave a count one higher.
void AutoActive(physics::Body, int state) { g_active_bodies += state == 1 ? 1 : -1; }

// Bodies are gathered during the box query and worked on after it, so impulses and collision
// handlers never run inside the engine's own walk.
struct Collected {
  std::vector<physics::Body> bodies;
};
void Collect(physics::Body body, void *context) {
  auto &collected = static_cast<Collected *>(context)->bodies;
  // Bodies past the limit are dropped quietly while the query runs on.
  if (collected.size() < kCollectedBodies)
    collected.push_back(body);
}

} // namespace

TdvNewtonPhysics::TdvNewtonPhysics(IdvScene *scene)
    : TdvNewtonPhysics(scene, physics::bullet_physics_table()) {}

// Only the table's address is kept, so the table must outlive this engine.
TdvNewtonPhysics::TdvNewtonPhysics(IdvScene *scene, const physics::Table &table)
    : TdvPhysics(scene), m_table(&table) {}

TdvNewtonPhysics::~TdvNewtonPhysics() {
  // Bodies go before worlds, because DestroyBody asks each body for its world. The loop ends since
  // every call takes its entry out of m_bodies.
  DestroyQueued();
  while (!m_bodies.empty())
    DestroyBody(Handle(m_bodies.back().body));
  DestroyWorld(World());
  DestroyWorld(ScreenWorld());
}

int TdvNewtonPhysics::ActiveBodyCount() { return g_active_bodies; }

// --- worlds --------------------------------------------------------------------------------

TdvPhysicsHandle TdvNewtonPhysics::CreateWorld() {
  if (!Available())
    return 0;
  physics::World world = m_table->create_world();
  m_table->set_solver_model(world, 8);
  m_table->set_platform_architecture(world, 2);
  m_table->set_friction_model(world, 1);
  return Handle(world);
}

void TdvNewtonPhysics::DestroyWorld(TdvPhysicsHandle world) {
  // Only this engine's two worlds are accepted, so a stale or foreign handle does nothing.
  if (!Available() || !world || (world != World() && world != ScreenWorld()))
    return;
  // The world takes its bodies along: none of them may stay listed.
  auto *w = FromHandle<physics::WorldRecord>(world);
  // The lists are cleared while the bodies still exist, since body_world has to read them;
  // destroy_world comes after. Taking them out of m_made as well makes Live refuse handles that
  // objects still hold.
  std::erase_if(m_queue, [&](Body b) { return m_table->body_world(b) == w; });
  std::erase_if(m_bodies, [&](const Entry &e) {
    if (m_table->body_world(e.body) != w)
      return false;
    m_made.erase(e.body);
    return true;
  });
  m_table->destroy_world(w);
  if (world == World())
    SetWorld(0);
  else
    SetScreenWorld(0);
}

// The world is made on first use and kept, so later objects of the same kind share it.
TdvPhysicsHandle TdvNewtonPhysics::WorldOf(TdvVisualObject *object) {
  if (!Available() || !object)
    return 0;
  const bool screen = object->ScreenPixel();
  TdvPhysicsHandle world = screen ? ScreenWorld() : World();
  if (world)
    return world;
  world = CreateWorld();
  if (screen) {
    // Thin in Z, from -10 to 10, which is enough because ForceAndTorque holds screen-pixel bodies
    // at Z = 0.
    m_table->set_world_size(FromHandle<physics::WorldRecord>(world), {-1000, -1000, -10},
                            {2000, 2000, 10});
    SetScreenWorld(world);
  } else {
    m_table->set_world_size(FromHandle<physics::WorldRecord>(world), {-1000, -1000, -1000},
                            {1000, 1000, 1000});
    SetWorld(world);
  }
  return world;
}

void TdvNewtonPhysics::StepWorld(TdvPhysicsHandle world, float time_step) {
  if (Available() && m_has_dynamic && world && (world == World() || world == ScreenWorld())) {
    // The previous table is put back afterwards, so a step started from within another engine's
    // step leaves the outer callbacks with their own table.
    const physics::Table *outer = g_stepping;
    g_stepping = m_table;
    m_table->update(FromHandle<physics::WorldRecord>(world), time_step);
    g_stepping = outer;
  }
  // Also without anything dynamic: freed static bodies would otherwise wait for ever.
  DestroyQueued();
}

// --- bodies --------------------------------------------------------------------------------

bool TdvNewtonPhysics::CanMakeBody(TdvVisualObject *object, const TdvVector &size) const {
  // An object that already has a body gets no second one. NaN or infinite sizes are refused here,
  // before a world or shape is made.
  if (!Available() || !object || object->Body() || !Finite(size))
    return false;
  // Only the object's own position is tested here; FinishBody tests the whole absolute matrix,
  // which parents can spoil too.
  const TdvPosition *at = object->Position();
  return std::isfinite(at->X()) && std::isfinite(at->Y()) && std::isfinite(at->Z());
}

TdvPhysicsHandle TdvNewtonPhysics::CreateBoxBody(TdvVisualObject *object, const TdvVector &size) {
  if (!CanMakeBody(object, size))
    return 0;
  auto *world = FromHandle<physics::WorldRecord>(WorldOf(object));
  // The box takes full side lengths, while the round shapes below take halves.
  return FinishBody(object, size, m_table->create_box(world, size.X, size.Y, size.Z), world);
}

TdvPhysicsHandle TdvNewtonPhysics::CreateSphereBody(TdvVisualObject *object,
                                                    const TdvVector &size) {
  if (!CanMakeBody(object, size))
    return 0;
  auto *world = FromHandle<physics::WorldRecord>(WorldOf(object));
  // Three radii, so unequal sides give an ellipsoid: a size of 4, 4, 2 becomes 2, 2, 1.
  return FinishBody(object, size, m_table->create_sphere(world, size.X / 2, size.Y / 2, size.Z / 2),
                    world);
}

TdvPhysicsHandle TdvNewtonPhysics::CreateConeBody(TdvVisualObject *object, const TdvVector &size) {
  if (!CanMakeBody(object, size))
    return 0;
  auto *world = FromHandle<physics::WorldRecord>(WorldOf(object));
  // The radius comes from the width alone and the length from Z; size.Y plays no part in the
  // shape. The cylinder does the same.
  return FinishBody(object, size, m_table->create_cone(world, size.X / 2, size.Z), world);
}

TdvPhysicsHandle TdvNewtonPhysics::CreateCylinderBody(TdvVisualObject *object,
                                                      const TdvVector &size) {
  if (!CanMakeBody(object, size))
    return 0;
  auto *world = FromHandle<physics::WorldRecord>(WorldOf(object));
  return FinishBody(object, size, m_table->create_cylinder(world, size.X / 2, size.Z), world);
}

TdvPhysicsHandle TdvNewtonPhysics::FinishBody(TdvVisualObject *object, const TdvVector &size,
                                              physics::Shape shape, physics::World world) {
  // Shared end of the four Create methods. A matrix that is not finite yields no body, and the
  // shape is released on that path as well, so a refusal leaves nothing behind.
  const TdvMatrix at = object->GetAbsoluteMatrix();
  Body body = Finite(at) ? m_table->create_body(world, shape) : nullptr;
  m_table->release_shape(world, shape); // the body holds it
  if (!body)
    return 0;
  // Set before the callbacks, which find their object through it.
  m_table->set_user_data(body, UserDataOf(object));
  m_table->set_matrix(body, &at.m[0][0]);
  const bool dynamic = object->Dynamic();
  // Zero mass makes a body that others hit but that does not move itself. All four values scale
  // with it: a dynamic body with Y = 4 and Z = 2 passes 1, 2, 4, 10, a static one four zeros.
  const float mass = dynamic ? 1.0f : 0.0f;
  m_table->set_mass_matrix(body, mass, mass * size.Z, mass * size.Y, mass * 10);
  physics::Joint joint = nullptr;
  if (dynamic) {
    // From now on StepWorld really updates the worlds; until a dynamic body exists it only empties
    // the queue.
    m_has_dynamic = true;
    m_table->set_force_callback(body, &ForceAndTorque);
    m_table->set_auto_freeze(body, 1);
    m_table->set_auto_active_callback(body, &AutoActive);
    if (object->ScreenPixel()) {
      m_table->set_freeze_threshold(body, 1, 1, 5);
      // Holds the body's axis along Z, so a screen-pixel body can turn only within the window
      // plane.
      joint = m_table->create_up_vector(world, {0, 0, 1}, body);
    } else {
      m_table->set_freeze_threshold(body, 0.05f, 0.05f, 5);
    }
  }
  // The two containers must change together: m_bodies is what the destructor walks, m_made is what
  // Live looks up.
  m_bodies.push_back({body, joint});
  m_made.insert(body);
  return Handle(body);
}

// The handle is only compared with known bodies and not followed, so an outdated one gives null. A
// queued body counts as gone although it still exists.
TdvNewtonPhysics::Body TdvNewtonPhysics::Live(TdvPhysicsHandle handle) const {
  Body body = FromHandle<physics::BodyRecord>(handle);
  return body && m_made.contains(body) && !Queued(body) ? body : nullptr;
}

bool TdvNewtonPhysics::Queued(Body body) const {
  return std::find(m_queue.begin(), m_queue.end(), body) != m_queue.end();
}

// The body is not destroyed at once, because the caller may be inside a step or a collision
// handler whose loop still holds it. A second call finds it queued and only zeroes the handle.
void TdvNewtonPhysics::FreeBody(TdvPhysicsHandle &body) {
  if (Body b = Live(body)) {
    TdvMatrix parked;
    parked.m[3][0] = parked.m[3][1] = parked.m[3][2] = kParked;
    m_table->set_matrix(b, &parked.m[0][0]);
    m_table->set_user_data(b, nullptr); // the object may be gone before the body
    m_queue.push_back(b);
  }
  body = 0;
}

void TdvNewtonPhysics::DestroyBody(TdvPhysicsHandle handle) {
  Body body = FromHandle<physics::BodyRecord>(handle);
  // Erasing from m_made doubles as the test: a body already destroyed, or never made here, ends
  // the call before the engine is touched.
  if (!body || !m_made.erase(body))
    return;
  std::erase(m_queue, body);
  std::erase_if(m_bodies, [&](const Entry &e) { return e.body == body; });
  m_table->destroy_body(m_table->body_world(body), body);
}

void TdvNewtonPhysics::DestroyQueued() {
  // The queue is taken first: destroying may not meet a queue that changes under it.
  std::vector<Body> queue;
  queue.swap(m_queue);
  // The last body freed is destroyed first.
  for (auto it = queue.rbegin(); it != queue.rend(); ++it)
    DestroyBody(Handle(*it));
}

TdvVisualObject *TdvNewtonPhysics::BodyObject(TdvPhysicsHandle body) {
  Body b = Live(body);
  return b ? ObjectOf(*m_table, b) : nullptr;
}

void TdvNewtonPhysics::SetBodyMatrix(TdvPhysicsHandle body, const TdvMatrix &matrix) {
  // A matrix with NaN or infinity is ignored and the body keeps its place.
  if (Body b = Live(body); b && Finite(matrix))
    m_table->set_matrix(b, &matrix.m[0][0]);
}

void TdvNewtonPhysics::GetBodyMatrix(TdvPhysicsHandle body, TdvMatrix &matrix) {
  // Set first, so the caller has a usable matrix even when the handle is dead.
  matrix = dvIdentityMatrix;
  if (Body b = Live(body))
    m_table->get_matrix(b, &matrix.m[0][0]);
}

// --- impulses ------------------------------------------------------------------------------

void TdvNewtonPhysics::AddImpulse(TdvVisualObject *object, const TdvVector &impulse) {
  if (!object || !object->Visible() || !Finite(impulse))
    return;
  if (Body b = Live(object->Body())) {
    // The impulse acts at the object's absolute origin, taken from the translation row.
    const TdvMatrix at = object->GetAbsoluteMatrix();
    m_table->add_impulse(b, Vec(impulse), {at.m[3][0], at.m[3][1], at.m[3][2]});
  }
}

void TdvNewtonPhysics::AddExplosion(TdvPhysicsHandle world, const TdvVector &centre, float radius,
                                    float strength) {
  if (!Available() || !world || (world != World() && world != ScreenWorld()) || !Finite(centre) ||
      !std::isfinite(radius) || !std::isfinite(strength))
    return;
  Collected found;
  // The search area is a box, not a ball: with a radius of 10, a body offset by 9 in both X and Y
  // is found although it is about 12.7 away.
  m_table->for_each_body_in_box(FromHandle<physics::WorldRecord>(world),
                                {centre.X - radius, centre.Y - radius, centre.Z - radius},
                                {centre.X + radius, centre.Y + radius, centre.Z + radius}, &Collect,
                                &found);
  for (Body body : found.bodies) {
    TdvMatrix m;
    m_table->get_matrix(body, &m.m[0][0]);
    const TdvVector away{m.m[3][0] - centre.X, m.m[3][1] - centre.Y, m.m[3][2] - centre.Z, 0};
    // A body at the very centre has no direction to go.
    if (std::fabs(away.X) <= 1e-10f && std::fabs(away.Y) <= 1e-10f && std::fabs(away.Z) <= 1e-10f)
      continue;
    // Dividing by the length leaves only the direction, so each body gets the full strength
    // whatever its distance. An offset of (3, 0, 4) has length 5, and strength 10 then gives (6,
    // 0, 8).
    const float length = std::sqrt(away.X * away.X + away.Y * away.Y + away.Z * away.Z);
    m_table->add_impulse(
        body, {away.X / length * strength, away.Y / length * strength, away.Z / length * strength},
        {m.m[3][0], m.m[3][1], m.m[3][2]});
  }
}

// --- collisions ----------------------------------------------------------------------------

void TdvNewtonPhysics::TrackCollisions(TdvVisualObject *object,
                                       std::vector<TdvVisualObject *> &list) {
  Contacts(object, list, true);
}

void TdvNewtonPhysics::FindContacts(TdvVisualObject *object, std::vector<TdvVisualObject *> &list) {
  if (object)
    list.push_back(object);
  Contacts(object, list, false);
}

void TdvNewtonPhysics::Contacts(TdvVisualObject *object, std::vector<TdvVisualObject *> &list,
                                bool report) {
  // The list test applies only when reporting, since FindContacts has just put the object in the
  // list itself.
  if (!object || !object->Visible() || (report && std::count(list.begin(), list.end(), object)))
    return;
  // Reading the matrix brings a moved collider's body to where the object stands now.
  object->GetAbsoluteMatrix();
  const TdvPhysicsHandle handle = object->Body();
  Body own = Live(handle);
  if (!own)
    return;
  physics::World world = m_table->body_world(own);
  physics::Vec3 min, max;
  // The bounding box only narrows the candidates; collide below decides whether the shapes really
  // touch.
  m_table->body_box(own, &min, &max);
  Collected found;
  m_table->for_each_body_in_box(world, min, max, &Collect, &found);

  const TWeakRef<TdvVisualObject> self(object);
  for (Body other_body : found.bodies) {
    // A handler earlier in this loop may have freed this body. It is then queued but not yet
    // destroyed, so it can still be recognised and passed over.
    if (other_body == own || Queued(other_body))
      continue;
    TdvVisualObject *other = ObjectOf(*m_table, other_body);
    if (!other || !other->Visible())
      continue;
    // Brings the other body up to date as well, before both matrices are read. They are read anew
    // each round because a handler may have moved either object.
    other->GetAbsoluteMatrix();
    TdvMatrix mine, theirs;
    m_table->get_matrix(own, &mine.m[0][0]);
    m_table->get_matrix(other_body, &theirs.m[0][0]);
    physics::Contact contact;
    // One contact is asked for, so each touching pair is reported once per call however many
    // points meet.
    if (m_table->collide(world, 1, m_table->body_shape(own), &mine.m[0][0],
                         m_table->body_shape(other_body), &theirs.m[0][0], &contact) <= 0 ||
        !report)
      continue;
    object->DoCollision(other, {contact.point.x, contact.point.y, contact.point.z, 1},
                        {contact.normal.x, contact.normal.y, contact.normal.z, 1});
    // The handler may have freed the object, or given it another body: this report is over.
    if (!self || object->Body() != handle)
      return;
  }
}

// Uses the one-argument constructor, and so the Bullet table.
TOwned<TdvPhysics> dvNewNewtonPhysics(IdvScene *scene) {
  return MakeOwned<TdvNewtonPhysics>(scene);
}
