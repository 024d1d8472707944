#include "util/number_utils.h"

#include "platform/random.h"

#include <random>

int RandomInt(int n) {
  if (n <= 0)
    return 0;
  // One generator seeded once from the system's entropy: re-seeding from the clock on every
  // call would hand out the same number to calls made within one clock tick.
  thread_local std::mt19937 generator{[] {
    uint32_t seed = 0;
    plat::fill_random({reinterpret_cast<uint8_t *>(&seed), sizeof seed});
    return seed;
  }()};
  return std::uniform_int_distribution<int>(0, n - 1)(generator);
}

int IntMax(int a, int b) { return a > b ? a : b; }
int IntMin(int a, int b) { return a < b ? a : b; }
float FloatMax(float a, float b) { return a > b ? a : b; }
