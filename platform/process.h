#pragma once
// Facts about the running process, what it may run, and ending it at once.

#include <string>

namespace plat {

// The full path of the running executable; empty when it cannot be found.
std::string executable_path();

// Whether Path names a regular file (symbolic links followed) that this process may execute.
// False for folders, missing files and files without execute permission.
bool is_executable_file(const std::string &path);

// Ends the process at once with the exit code: no destructors, no handlers, as a terminated
// process would end. Output buffers are flushed first.
[[noreturn]] void terminate_process_now(int exit_code);

} // namespace plat
