/*
 * Trims the glibc heap, asking for no spare room at its top.
 */
#include "platform/memory.h"

#include <malloc.h>

namespace plat {

void trim_memory() { malloc_trim(0); }

} // namespace plat
