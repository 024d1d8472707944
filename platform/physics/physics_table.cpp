/*
 * Hands out the two physics tables: an inert one whose entries do nothing, and the Bullet one,
 * which belongs to a shared module opened at run time. The first request for the Bullet table
 * tries each candidate path in turn and settles on the inert table when none works. Callers
 * therefore get a filled table either way and can read its available field to tell them apart.
 */
#include "platform/physics/physics_table.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace plat::physics {
namespace {

// The inert engine: makes nothing, so every other call meets null handles.
void IdentityMatrix(Body, float *matrix) {
  if (!matrix)
    return;
  // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix.
  for (int i = 0; i < 16; ++i)
    matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

// Every function pointer gets a target, so callers can call through the table without testing
// entries; a function added to Table needs a line here too.
Table MakeNullTable() {
  Table t;
  t.available = false;
  t.create_world = [] { return World{}; };
  t.destroy_world = [](World) {};
  t.update = [](World, float) {};
  t.set_solver_model = [](World, int) {};
  t.set_platform_architecture = [](World, int) {};
  t.set_friction_model = [](World, int) {};
  t.set_world_size = [](World, Vec3, Vec3) {};
  t.for_each_body_in_box = [](World, Vec3, Vec3, BodyVisitor, void *) {};
  t.create_box = [](World, float, float, float) { return Shape{}; };
  t.create_sphere = [](World, float, float, float) { return Shape{}; };
  t.create_cone = [](World, float, float) { return Shape{}; };
  t.create_cylinder = [](World, float, float) { return Shape{}; };
  t.release_shape = [](World, Shape) {};
  t.create_body = [](World, Shape) { return Body{}; };
  t.destroy_body = [](World, Body) {};
  t.set_user_data = [](Body, void *) {};
  // The return type is spelled out because a lambda returning nullptr would otherwise deduce
  // nullptr_t and not convert to this pointer type.
  t.user_data = [](Body) -> void * { return nullptr; };
  t.set_matrix = [](Body, const float *) {};
  t.get_matrix = &IdentityMatrix;
  t.set_mass_matrix = [](Body, float, float, float, float) {};
  t.set_force = [](Body, Vec3) {};
  t.set_force_callback = [](Body, ForceCallback) {};
  t.set_auto_freeze = [](Body, int) {};
  t.set_freeze_threshold = [](Body, float, float, int) {};
  t.set_auto_active_callback = [](Body, ActiveCallback) {};
  t.body_world = [](Body) { return World{}; };
  t.body_shape = [](Body) { return Shape{}; };
  t.body_box = [](Body, Vec3 *min, Vec3 *max) {
    if (min)
      *min = {};
    if (max)
      *max = {};
  };
  t.collide = [](World, int, Shape, const float *, Shape, const float *, Contact *) { return 0; };
  t.add_impulse = [](Body, Vec3, Vec3) {};
  t.create_up_vector = [](World, Vec3, Body) { return Joint{}; };
  return t;
}

constexpr const char *kModuleName = "libtamsel_bullet_physics.so";
constexpr const char *kEntryName = "tamsel_bullet_physics_table";

std::string ExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0)
    return {};
  const std::string exe(path, static_cast<size_t>(length));
  const size_t slash = exe.rfind('/');
  // The slash is kept so a file name can be appended directly: "/opt/app/run" gives "/opt/app/".
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

// The Bullet engine lives in a module of its own, loaded with its libraries on first use, so a
// program that makes no physics neither maps nor relocates them at start-up. It is looked for
// beside the program, then where the build put it.
const Table *LoadBulletTable() {
  std::string candidates[] = {ExecutableFolder() + kModuleName,
#ifdef TAMSEL_BULLET_MODULE
                              TAMSEL_BULLET_MODULE
#endif
  };
  for (const std::string &path : candidates) {
    // With no known program folder the first candidate is the bare module name, which dlopen would
    // look up in the system's library search path.
    if (path.empty() || path == kModuleName)
      continue;
    // RTLD_NOW makes unresolved functions fail here, where the next candidate can still be tried,
    // not in the middle of a later call.
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
      continue;
    using Entry = const Table *(*)();
    if (auto entry = reinterpret_cast<Entry>(dlsym(module, kEntryName)))
      if (const Table *table = entry(); table && table->available)
        return table; // the module stays loaded for the process's life
    dlclose(module);
  }
  return nullptr;
}

} // namespace

const Table &null_physics_table() {
  static const Table table = MakeNullTable();
  return table;
}

const Table &bullet_physics_table() {
  // The static is initialised once, even with several threads calling, and a failed load is
  // remembered as null, so later calls don't search again.
  static const Table *loaded = LoadBulletTable();
  return loaded ? *loaded : null_physics_table();
}

} // namespace plat::physics
