/*
 * Linux calls that locate the running program, test whether a file may be run, and end the process
 * without exit handlers.
 */
#include "platform/process.h"

#include <climits>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

std::string executable_path() {
  char buffer[PATH_MAX + 1];
  // readlink writes no terminating null, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0)
    return {};
  return std::string(buffer, static_cast<size_t>(n));
}

bool is_executable_file(const std::string &path) {
  struct stat info {};
  return !path.empty() && path.find('\0') == std::string::npos &&
         ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

void terminate_process_now(int exit_code) {
  std::fflush(nullptr);
  _exit(exit_code);
}

} // namespace plat
