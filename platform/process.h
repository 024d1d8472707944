#pragma once
// Facts about the running process, and ending it at once.

#include <string>

namespace plat {

// The full path of the running executable; empty when it cannot be found.
std::string executable_path();

// Ends the process at once with the exit code: no destructors, no handlers, as a terminated
// process would end. Output buffers are flushed first.
[[noreturn]] void terminate_process_now(int exit_code);

} // namespace plat
