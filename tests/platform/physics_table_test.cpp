// The physics tables: the inert one, and the Bullet one called directly (worlds, shapes, the
// step and its force, queries, contacts, impulses, the world's box, bad input).

#include "platform/physics/physics_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace physics = plat::physics;

namespace {

using Matrix = std::array<float, 16>;
// The force callback receives nothing but the body, so its calls are counted in a global.
int g_force_calls = 0;

// An unrotated matrix with the position in elements 12 to 14, which is why the tests read x at
// [12] and z at [14].
Matrix At(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

// Gives each test a fresh world in the Bullet table. Bodies feel no gravity: they move only
// through forces, impulses and contacts, so tests can compare resting positions exactly.
class BulletTable : public testing::Test {
protected:
  BulletTable() {
    // Without Bullet the world stays null, and the destructor passes that null to destroy_world.
    if (!t.available)
      return;
    world = t.create_world();
  }
  ~BulletTable() override { t.destroy_world(world); }

  // A box body of the sizes at (x, y, z), dynamic (mass 1) or static.
  physics::Body Box(float x, float y, float z, bool dynamic, physics::Vec3 size = {1, 1, 1}) {
    physics::Shape shape = t.create_box(world, size.x, size.y, size.z);
    physics::Body body = t.create_body(world, shape);
    t.release_shape(world, shape); // the body keeps it
    const Matrix m = At(x, y, z);
    t.set_matrix(body, m.data());
    // A body is static until it gets a mass. The last three numbers are its inertia about X, Y and
    // Z; the turning test below depends on the 10 for Z.
    if (dynamic)
      t.set_mass_matrix(body, 1, 1, 1, 10);
    return body;
  }
  Matrix MatrixOf(physics::Body body) {
    Matrix m{};
    t.get_matrix(body, m.data());
    return m;
  }
  int FoundIn(physics::Vec3 min, physics::Vec3 max) {
    int found = 0;
    // The callback is a plain function without captures, so the counter travels through the user
    // pointer.
    t.for_each_body_in_box(
        world, min, max, [](physics::Body, void *count) { ++*static_cast<int *>(count); }, &found);
    return found;
  }

  const physics::Table &t = physics::bullet_physics_table();
  physics::World world = nullptr;
};

} // namespace

TEST(NullPhysicsTable, MakesNothingAndReadsTheIdentity) {
  const physics::Table &t = physics::null_physics_table();
  EXPECT_FALSE(t.available);
  physics::World world = t.create_world();
  EXPECT_EQ(world, nullptr);
  EXPECT_EQ(t.create_box(world, 1, 1, 1), nullptr);
  EXPECT_EQ(t.create_body(world, nullptr), nullptr);
  Matrix m{};
  // Filled with another value first, so the identity found afterwards must have been written by
  // get_matrix.
  m.fill(7);
  t.get_matrix(nullptr, m.data());
  EXPECT_EQ(m, At(0, 0, 0));
  t.update(world, 0.01f);
  t.destroy_world(world);
}

TEST_F(BulletTable, IsLoadedOnFirstUse) { EXPECT_TRUE(t.available); }

TEST_F(BulletTable, TheForceOfTheCallbackMovesADynamicBodyOncePerStep) {
  physics::Body body = Box(0, 0, 0, true);
  t.set_force_callback(body, [](physics::Body b) {
    g_force_calls++;
    physics::bullet_physics_table().set_force(b, {0, 0, -8.9f});
  });
  // Reset here because the global outlives a single run of the test.
  g_force_calls = 0;
  for (int i = 0; i < 10; ++i)
    t.update(world, 0.001f);
  EXPECT_EQ(g_force_calls, 10);
  // Ten steps of 1 ms from rest: v grows by a dt each step and the body moves by v dt.
  EXPECT_NEAR(MatrixOf(body)[14], -8.9f * 1e-6f * 55, 1e-6f);
  EXPECT_FLOAT_EQ(MatrixOf(body)[12], 0);

  // A step is cut to 1/30 s: a long pause in the frames does not throw the body away.
  const float before = MatrixOf(body)[14];
  t.update(world, 5.0f);
  // Speed after ten steps of 1 ms and one cut step: 8.9 × 0.0433 = 0.386. The cut step then moves
  // the body by 0.386 / 30 = 0.0129.
  const float velocity = 8.9f * (0.010f + 1.0f / 30);
  EXPECT_NEAR(MatrixOf(body)[14], before - velocity / 30, 1e-4f);
}

TEST_F(BulletTable, AStaticBodyNeverMovesAndAMovedOneIsFoundAtItsNewPlace) {
  physics::Body body = Box(0, 0, 0, false);
  t.set_force_callback(body, [](physics::Body b) {
    physics::bullet_physics_table().set_force(b, {0, 0, -100});
  });
  t.update(world, 0.02f);
  EXPECT_EQ(MatrixOf(body), At(0, 0, 0));
  EXPECT_EQ(FoundIn({-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}), 1);

  const Matrix there = At(10, 0, 0);
  // No update follows, so the queries below show that set_matrix alone moves the body in the
  // search structure. At x = 10 the unit box spans 9.5 to 10.5.
  t.set_matrix(body, there.data());
  EXPECT_EQ(FoundIn({-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}), 0);
  EXPECT_EQ(FoundIn({9.9f, -0.1f, -0.1f}, {10.1f, 0.1f, 0.1f}), 1);
}

enum class ShapeKind { Box, Ellipsoid, Cone, Cylinder };
struct ShapeCase {
  ShapeKind kind;
  physics::Vec3 half; // the half extents of its box at the identity
};

class BulletShapes : public BulletTable, public testing::WithParamInterface<ShapeCase> {};

TEST_P(BulletShapes, TakeTheSizesAsGivenAlongTheirAxes) {
  physics::Shape shape = nullptr;
  // The sizes are picked to make the axes differ. Box sides 2, 4, 6 give half extents 1, 2, 3,
  // while a cone or cylinder of radius 1 and length 4 reaches 2 along X and 1 across.
  switch (GetParam().kind) {
  case ShapeKind::Box:
    shape = t.create_box(world, 2, 4, 6);
    break;
  case ShapeKind::Ellipsoid:
    shape = t.create_sphere(world, 1, 2, 3);
    break;
  case ShapeKind::Cone:
    shape = t.create_cone(world, 1, 4);
    break;
  case ShapeKind::Cylinder:
    shape = t.create_cylinder(world, 1, 4);
    break;
  }
  ASSERT_NE(shape, nullptr);
  physics::Body body = t.create_body(world, shape);
  t.release_shape(world, shape);
  // The body still reports the same shape after the caller has released it.
  EXPECT_EQ(t.body_shape(body), shape);
  EXPECT_EQ(t.body_world(body), world);
  physics::Vec3 min, max;
  t.body_box(body, &min, &max);
  const physics::Vec3 h = GetParam().half;
  EXPECT_NEAR(max.x, h.x, 0.1f); // Bullet adds its collision margin
  EXPECT_NEAR(max.y, h.y, 0.1f);
  EXPECT_NEAR(max.z, h.z, 0.1f);
  EXPECT_NEAR(min.x, -h.x, 0.1f);
}

// Boxes take full sizes, ellipsoids radii; cones and cylinders run along X.
INSTANTIATE_TEST_SUITE_P(Kinds, BulletShapes,
                         testing::Values(ShapeCase{ShapeKind::Box, {1, 2, 3}},
                                         ShapeCase{ShapeKind::Ellipsoid, {1, 2, 3}},
                                         ShapeCase{ShapeKind::Cone, {2, 1, 1}},
                                         ShapeCase{ShapeKind::Cylinder, {2, 1, 1}}));

TEST_F(BulletTable, CollideGivesOneContactForTouchingShapesWhereTheyStand) {
  physics::Shape a = t.create_box(world, 1, 1, 1), b = t.create_box(world, 1, 1, 1);
  physics::Contact contact;
  // Box a spans -0.5 to 0.5 on X and b, at 0.9, spans 0.4 to 1.4. They overlap by 0.1 around 0.45,
  // and the tolerance on the point allows for either face.
  const Matrix origin = At(0, 0, 0), overlapping = At(0.9f, 0, 0), apart = At(3, 0, 0);
  // Shapes are tested directly at the given matrices; no body is created for this.
  ASSERT_EQ(t.collide(world, 1, a, origin.data(), b, overlapping.data(), &contact), 1);
  EXPECT_NEAR(contact.normal.x, -1, 1e-4f); // from the second toward the first
  EXPECT_NEAR(contact.point.x, 0.45f, 0.06f);
  EXPECT_NEAR(contact.penetration, 0.1f, 0.01f);
  EXPECT_EQ(t.collide(world, 1, a, origin.data(), b, apart.data(), &contact), 0);
  // With 0 as the second argument even the overlapping pair gives no contact.
  EXPECT_EQ(t.collide(world, 0, a, origin.data(), b, overlapping.data(), &contact), 0);
  t.release_shape(world, a);
  t.release_shape(world, b);
}

TEST_F(BulletTable, AnImpulseWakesASleepingBody) {
  physics::Body body = Box(0, 0, 0, true);
  t.set_freeze_threshold(body, 0.05f, 0.05f, 5);
  // Static, so that the callback can write it without a capture. It is set again on the next line
  // because a static is initialized only once, and -1 means that no state has been reported yet.
  static int last_state;
  last_state = -1;
  t.set_auto_active_callback(body, [](physics::Body, int state) { last_state = state; });
  // State 0 is asleep and 1 is awake. The loop gives up after 90 steps of 1/30 s, which is 3
  // seconds.
  for (int i = 0; i < 90 && last_state != 0; ++i)
    t.update(world, 1.0f / 30);
  ASSERT_EQ(last_state, 0) << "the resting body never fell asleep";

  // With mass 1 this gives a speed of 2 along X, so the 0.01 s step moves the body by 0.02.
  t.add_impulse(body, {2, 0, 0}, {0, 0, 0});
  t.update(world, 0.01f);
  EXPECT_EQ(last_state, 1);
  EXPECT_NEAR(MatrixOf(body)[12], 0.02f, 1e-4f);
}

TEST_F(BulletTable, TheUpVectorKeepsTurningToItsAxis) {
  physics::Body body = Box(0, 0, 0, true);
  EXPECT_NE(t.create_up_vector(world, {0, 0, 1}, body), nullptr);
  // The arm (1, 0, 0) crossed with the push (0, 10, 10) gives a turning impulse of (0, -10, 10).
  // The up vector has to cancel the part about Y and leave the part about Z.
  t.add_impulse(body, {0, 10, 10}, {1, 0, 0}); // off the centre: would turn about Y and Z
  for (int i = 0; i < 10; ++i)
    t.update(world, 0.01f);
  const Matrix m = MatrixOf(body);
  EXPECT_NEAR(m[10], 1, 1e-5f) << "the Z axis stays put";
  // An impulse of 10 on an inertia of 10 turns the body at about 1 radian per second. After 0.1 s
  // m[0] is near cos 0.1 = 0.995.
  EXPECT_LT(m[0], 0.999f) << "the body turned about Z";
}

TEST_F(BulletTable, AScaledMatrixKeepsItsRotationAndPlace) {
  physics::Body body = Box(0, 0, 0, false);
  // The axes have lengths 3, 2 and 5 and are turned a quarter about Z. Each is brought back to
  // length 1, while the position 1, 2, 3 is kept.
  const Matrix scaled = {0, 3, 0, 0, -2, 0, 0, 0, 0, 0, 5, 0, 1, 2, 3, 1};
  t.set_matrix(body, scaled.data());
  EXPECT_EQ(MatrixOf(body), (Matrix{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
}

TEST_F(BulletTable, ABodyOutsideTheWorldsBoxTakesNoPart) {
  t.set_world_size(world, {-10, -10, -10}, {10, 10, 10});
  physics::Body parked = Box(0, 0, 0, true);
  physics::Body other = Box(0, 0, 0, true); // overlapping: would push the first away
  // 16777215 is 2^24 - 1, which a float holds exactly, so the matrix can be compared for equality
  // below.
  const Matrix far = At(16777215, 16777215, 16777215);
  t.set_matrix(parked, far.data());
  t.update(world, 0.02f);
  EXPECT_EQ(MatrixOf(parked), far);
  EXPECT_EQ(MatrixOf(other), At(0, 0, 0));
  // The query box is wide enough to contain the parked body too, so a count of 1 shows that it has
  // left the search.
  EXPECT_EQ(FoundIn({-1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, 1e9f}), 1);
  t.destroy_body(world, parked);

  // A body that falls out of the box stops there.
  t.set_force_callback(other, [](physics::Body b) {
    physics::bullet_physics_table().set_force(b, {0, 0, -3000});
  });
  // The force adds 100 to the speed per step, so the body covers 3.3, then 6.7, then 10 units and
  // is past -10 after a few steps.
  for (int i = 0; i < 10; ++i)
    t.update(world, 1.0f / 30);
  const float out = MatrixOf(other)[14];
  EXPECT_LT(out, -10);
  // The force callback is still set, yet a further step leaves the position exactly as it was.
  t.update(world, 1.0f / 30);
  EXPECT_EQ(MatrixOf(other)[14], out);
}

TEST_F(BulletTable, NonFiniteInputMakesNothingAndMovesNothing) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(t.create_box(world, nan, 1, 1), nullptr);
  EXPECT_EQ(t.create_sphere(world, 1, inf, 1), nullptr);
  EXPECT_EQ(t.create_cone(world, 1, nan), nullptr);
  EXPECT_EQ(t.create_cylinder(world, -inf, 1), nullptr);
  EXPECT_EQ(t.create_body(world, nullptr), nullptr);

  physics::Body body = Box(1, 2, 3, true);
  Matrix bad = At(nan, 0, 0);
  // The bad matrix is refused as a whole, so the position 1, 2, 3 remains. The calls after it each
  // carry one non-finite value, and the NaN time step must not advance the world.
  t.set_matrix(body, bad.data());
  t.set_mass_matrix(body, inf, 1, 1, 1);
  t.set_force(body, {nan, 0, 0});
  t.add_impulse(body, {0, 0, 0}, {nan, 0, 0});
  t.update(world, nan);
  EXPECT_EQ(MatrixOf(body), At(1, 2, 3));
}
