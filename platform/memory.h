#pragma once
// The process's memory.

namespace plat {

// Hands memory the allocator keeps but does not use back to the system.
void trim_memory();

} // namespace plat
