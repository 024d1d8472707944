/*
 * Builds a grid of box columns on a static floor in a Bullet world of its own, pushes the awake
 * boxes down before each step and sums their final heights. The bodies are only borrowed by the
 * world, so they are taken out before they are destroyed.
 */
#include "platform/physics/bench/direct_bullet.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace plat::physics::bench {

float step_box_stack_directly(const BoxStack &stack) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  // No gravity: force_z is the only downward pull.
  world.setGravity(btVector3(0, 0, 0));

  btBoxShape floor_shape(btVector3(50, 50, 0.5f));
  btRigidBody floor(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &floor_shape));
  // Half a unit thick each way, so the floor's top lies at z = 0.
  floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, -0.5f)));
  world.addRigidBody(&floor);

  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> boxes;
  for (int i = 0; i < stack.columns * stack.columns * stack.levels; ++i) {
    // With 10 levels and 10 columns per side, box 123 is level 3 of column 12, at (4, 2, 3.5).
    const int column = i / stack.levels, level = i % stack.levels;
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
    auto body = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0, nullptr, shapes.back().get()));
    body->setWorldTransform(btTransform(
        btQuaternion::getIdentity(),
        btVector3(2.0f * (column % stack.columns), 2.0f * (column / stack.columns), 0.5f + level)));
    // The body was constructed static with mass 0; it needs its mass before addRigidBody, which
    // sorts static and moving bodies differently.
    body->setMassProps(1, btVector3(1, 1, 10));
    body->updateInertiaTensor();
    body->setSleepingThresholds(0.05f, 0.05f);
    world.addRigidBody(body.get());
    boxes.push_back(std::move(body));
  }

  for (int step = 0; step < stack.steps; ++step) {
    for (auto &body : boxes)
      if (body->isActive()) {
        body->clearForces();
        body->applyCentralForce(btVector3(0, 0, stack.force_z));
      }
    // Zero substeps makes Bullet advance once by exactly time_step, without interpolation.
    world.stepSimulation(stack.time_step, 0);
  }

  float heights = 0;
  for (auto &body : boxes) {
    heights += body->getWorldTransform().getOrigin().z();
    world.removeRigidBody(body.get());
  }
  world.removeRigidBody(&floor);
  return heights;
}

} // namespace plat::physics::bench
