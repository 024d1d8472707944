#pragma once
// Random bytes from the operating system's entropy source, for identifiers and seeds.

#include <cstdint>
#include <span>

namespace plat {

// Fills Out with random bytes (getrandom; the standard library's random device where that is
// not available). Safe on any thread.
void fill_random(std::span<uint8_t> out);

} // namespace plat
