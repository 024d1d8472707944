#pragma once
// A shell that can only start programs, for a small program that starts another and ends (the
// starter): it loads none of the desktop libraries the GIO shell needs, so such a program starts
// as fast as a plain one. Every other operation fails (false, or an empty text).
//
// A started program runs on by itself in a session of its own, with the default signal
// dispositions and an empty signal mask. This process does not reap it: when this process ends,
// the system's reaper takes it over, so a long-running caller should use the GIO shell instead.

#include "platform/shell/shell.h"

#include <memory>

namespace plat::shell {

std::unique_ptr<Shell> make_spawn_shell();

} // namespace plat::shell
