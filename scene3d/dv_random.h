#pragma once
// The 3D engine's one pseudo-random generator (the colours of new shapes, ...). It is seeded once
// from the system's entropy when first used; tests call dvRandomSeed so that a run repeats.
// UI thread only.

#include "scene3d/dv_types.h"

#include <cstdint>

// Starts the generator's sequence again from Seed.
void dvRandomSeed(uint32_t seed);
// A whole number in 0 .. N - 1; 0 when N is 0.
uint32_t dvRandom(uint32_t n);
// Alpha 255 and three random colour channels.
TdvColor dvRandomOpaqueColor();
