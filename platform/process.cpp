#include "platform/process.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace plat {

std::string executable_path() {
  char buffer[PATH_MAX + 1];
  const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0)
    return {};
  return std::string(buffer, static_cast<size_t>(n));
}

void terminate_process_now(int exit_code) {
  std::fflush(nullptr);
  _exit(exit_code);
}

} // namespace plat
