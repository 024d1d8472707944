/*
 * Draws numbers and colours from one shared Mersenne Twister, built on first use, so reseeding
 * affects every later draw.
 */
#include "scene3d/dv_random.h"

#include "platform/random.h"

#include <random>

namespace {

std::mt19937 &Generator() {
  static std::mt19937 generator{[] {
    uint32_t seed = 0;
    plat::fill_random({reinterpret_cast<uint8_t *>(&seed), sizeof seed});
    return seed;
  }()};
  return generator;
}

} // namespace

void dvRandomSeed(uint32_t seed) { Generator().seed(seed); }

uint32_t dvRandom(uint32_t n) {
  // Without this, n - 1 would wrap to 4294967295.
  if (n == 0)
    return 0;
  return std::uniform_int_distribution<uint32_t>(0, n - 1)(Generator());
}

TdvColor dvRandomOpaqueColor() { return 0xFF000000u | dvRandom(0x1000000u); }
