// The physics table: a 3D world of 1,000 dynamic unit boxes stacked in 100 columns on a static
// floor, built and stepped 100 times through the table (each box's force set by a callback that
// reads and writes its matrix, as the scene's physics does), against the same world built and
// stepped with Bullet directly, with the same force set on each awake box and the same variable
// step.

#include "bench/ratio.h"
#include "platform/physics/bench/direct_bullet.h"
#include "platform/physics/physics_table.h"

#include <vector>

namespace physics = plat::physics;

namespace {

const physics::Table &Table() { return physics::bullet_physics_table(); }

void SetForce(physics::Body body) {
  float m[16];
  Table().get_matrix(body, m);
  Table().set_force(body, {0, 0, -8.9f});
  Table().set_matrix(body, m);
}

float StepBoxStackThroughTheTable(const physics::bench::BoxStack &stack) {
  const physics::Table &t = Table();
  physics::World world = t.create_world();
  t.set_world_size(world, {-1000, -1000, -1000}, {1000, 1000, 1000});
  physics::Shape floor_shape = t.create_box(world, 100, 100, 1);
  physics::Body floor = t.create_body(world, floor_shape);
  t.release_shape(world, floor_shape);
  const float floor_at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -0.5f, 1};
  t.set_matrix(floor, floor_at);

  std::vector<physics::Body> boxes;
  for (int i = 0; i < stack.columns * stack.columns * stack.levels; ++i) {
    const int column = i / stack.levels, level = i % stack.levels;
    physics::Shape shape = t.create_box(world, 1, 1, 1);
    physics::Body body = t.create_body(world, shape);
    t.release_shape(world, shape);
    const float at[16] = {1,
                          0,
                          0,
                          0,
                          0,
                          1,
                          0,
                          0,
                          0,
                          0,
                          1,
                          0,
                          2.0f * (column % stack.columns),
                          2.0f * (column / stack.columns),
                          0.5f + level,
                          1};
    t.set_matrix(body, at);
    t.set_mass_matrix(body, 1, 1, 1, 10);
    t.set_force_callback(body, &SetForce);
    t.set_auto_freeze(body, 1);
    t.set_freeze_threshold(body, 0.05f, 0.05f, 5);
    boxes.push_back(body);
  }

  for (int step = 0; step < stack.steps; ++step)
    t.update(world, stack.time_step);

  float heights = 0;
  for (physics::Body body : boxes) {
    float m[16];
    t.get_matrix(body, m);
    heights += m[14];
  }
  t.destroy_world(world);
  return heights;
}

void BM_BoxStackThroughTheTable(benchmark::State &state) {
  if (!Table().available) {
    state.SkipWithError("the Bullet module did not load");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(StepBoxStackThroughTheTable({}));
}
BENCHMARK(BM_BoxStackThroughTheTable)->Unit(benchmark::kMillisecond);

void BM_BoxStackWithBulletDirectly(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(physics::bench::step_box_stack_directly({}));
}
BENCHMARK(BM_BoxStackWithBulletDirectly)->Unit(benchmark::kMillisecond);

} // namespace

TAMSEL_BENCH_RATIO("BM_BoxStackThroughTheTable", "BM_BoxStackWithBulletDirectly", 1.2);
