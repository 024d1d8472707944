// Exec lines come from desktop entries anyone can install: any line splits into arguments or is
// refused, and arguments written back as an Exec line split into the same arguments.

#include "platform/desktop/exec_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view input(reinterpret_cast<const char *>(data), size);
  // The first line is the entry's name, the second its icon, the rest the Exec line.
  auto take_line = [&input] {
    const size_t end = std::min(input.find('\n'), input.size());
    const std::string line(input.substr(0, end));
    input.remove_prefix(std::min(end + 1, input.size()));
    return line;
  };
  plat::ExecFields fields;
  fields.name = take_line();
  fields.icon = take_line();
  fields.location = "/usr/share/applications/app.desktop";
  std::vector<std::string> argv;
  if (!plat::split_exec_line(input, fields, argv))
    return 0;
  std::vector<std::string> again;
  if (!plat::split_exec_line(plat::join_exec_arguments(argv), fields, again) || again != argv)
    std::abort();
  return 0;
}
