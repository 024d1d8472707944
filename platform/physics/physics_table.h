#pragma once
// The rigid-body physics the 3D engine steps, as a table of plain functions over opaque handles,
// so that nothing above this layer sees the engine behind it. Two tables exist: the Bullet one,
// whose engine is loaded on the first call of bullet_physics_table(), and an inert one that
// stands for "no engine" (available false: nothing is made, matrices read as the identity).
//
// Matrices are 16 floats, row-major, for row vectors: rows 0..2 are the images of the X, Y and Z
// axes and row 3 is the translation. Worlds own their bodies; a body holds a reference to its
// shape, so a shape may be released as soon as its body is made. Every function accepts null
// handles and non-finite numbers and then does nothing (or makes nothing).

namespace plat::physics {

struct WorldRecord;
struct BodyRecord;
struct ShapeRecord;
struct JointRecord;
using World = WorldRecord *;
using Body = BodyRecord *;
using Shape = ShapeRecord *;
using Joint = JointRecord *;

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Contact {
  Vec3 point;  // in world coordinates, between the two surfaces
  Vec3 normal; // unit, pointing from the second shape toward the first
  float penetration = 0;
};

// Called once per step, before it, for each awake dynamic body that has one; set_force and
// set_matrix may be called on that body from inside.
using ForceCallback = void (*)(Body body);
// Called after a step when a body falls asleep (state 0) or wakes (state 1).
using ActiveCallback = void (*)(Body body, int state);
using BodyVisitor = void (*)(Body body, void *context);

struct Table {
  bool available = false;

  World (*create_world)();
  // Destroys the world's bodies too.
  void (*destroy_world)(World world);
  // One step of TimeStep seconds, clamped to 1 ms .. 1/30 s.
  void (*update)(World world, float time_step);
  // Engine tuning codes; an engine without such settings ignores them.
  void (*set_solver_model)(World world, int model);
  void (*set_platform_architecture)(World world, int mode);
  void (*set_friction_model)(World world, int model);
  // Bodies whose centre leaves the box take no part in the world until moved back into it.
  void (*set_world_size)(World world, Vec3 min, Vec3 max);
  // Visits each body of the world whose bounding box meets the box.
  void (*for_each_body_in_box)(World world, Vec3 min, Vec3 max, BodyVisitor visitor, void *context);

  // Shapes, centred on the body's origin: a box of full sizes; an ellipsoid of three radii; a
  // cone and a cylinder along the local X axis, of a radius and a full height.
  Shape (*create_box)(World world, float size_x, float size_y, float size_z);
  Shape (*create_sphere)(World world, float radius_x, float radius_y, float radius_z);
  Shape (*create_cone)(World world, float radius, float height);
  Shape (*create_cylinder)(World world, float radius, float height);
  void (*release_shape)(World world, Shape shape);

  // A body of mass 0 (it never moves) at the identity matrix.
  Body (*create_body)(World world, Shape shape);
  void (*destroy_body)(World world, Body body);
  void (*set_user_data)(Body body, void *data);
  void *(*user_data)(Body body);
  // The matrix's axes are made orthonormal (a scaled matrix keeps its rotation); a body moved
  // this way wakes up, and a resting body is found at its new place at once.
  void (*set_matrix)(Body body, const float *matrix);
  void (*get_matrix)(Body body, float *matrix);
  // Mass 0 makes a body that never moves; the inertia about the body's X, Y and Z axes.
  void (*set_mass_matrix)(Body body, float mass, float inertia_x, float inertia_y, float inertia_z);
  // The force of the coming step (not added to an earlier one); valid inside a ForceCallback.
  void (*set_force)(Body body, Vec3 force);
  void (*set_force_callback)(Body body, ForceCallback callback);
  // Whether the body may fall asleep when it stays slow; on by default.
  void (*set_auto_freeze)(Body body, int on);
  // Below these linear and angular speeds a body counts as resting.
  void (*set_freeze_threshold)(Body body, float speed, float omega, int frames);
  void (*set_auto_active_callback)(Body body, ActiveCallback callback);
  World (*body_world)(Body body);
  Shape (*body_shape)(Body body);
  void (*body_box)(Body body, Vec3 *min, Vec3 *max);

  // The contacts of two shapes at the given matrices, at most MaxContacts written; the count.
  int (*collide)(World world, int max_contacts, Shape a, const float *matrix_a, Shape b,
                 const float *matrix_b, Contact *contacts);
  // An impulse applied at a point given in world coordinates; wakes the body.
  void (*add_impulse)(Body body, Vec3 impulse, Vec3 point);
  // Keeps the body turning only about Pin; lives as long as the body.
  Joint (*create_up_vector)(World world, Vec3 pin, Body body);
};

// The inert table.
const Table &null_physics_table();
// The Bullet table; the inert one when the engine's module cannot be loaded.
const Table &bullet_physics_table();

} // namespace plat::physics
