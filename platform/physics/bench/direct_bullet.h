#pragma once
// A stack of boxes built and stepped with Bullet directly, as a program without our physics
// table would do it: the yardstick the table's benchmark is measured against. Not for use
// outside benchmarks.

namespace plat::physics::bench {

// What both ways of stepping the stack share.
struct BoxStack {
  int columns = 10; // columns per side of the square grid of columns
  int levels = 10;  // boxes per column, resting on each other
  int steps = 100;  // steps of Time_step seconds
  float time_step = 1.0f / 60;
  float force_z = -8.9f; // the force set on every awake box before each step
};

// Builds a static floor and the stack of unit boxes of mass 1, steps it, frees it; returns the
// sum of the boxes' heights at the end (so that nothing is optimised away).
float step_box_stack_directly(const BoxStack &stack);

} // namespace plat::physics::bench
