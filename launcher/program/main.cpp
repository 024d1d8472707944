// tamsel: the launcher.
//
//   tamsel [needrestart | start | TEXT]   TEXT goes to the launcher that already runs
//   tamsel --version                      prints the version and ends

#include "launcher/program_start.h"
#include "util/version_utils.h"

#include <cstdio>
#include <string_view>

TAMSEL_VERSION_STAMP(TAMSEL_VERSION_MAJOR, TAMSEL_VERSION_MINOR, TAMSEL_VERSION_PATCH, 0);

int main(int argc, char **argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("Tamsel %d.%d.%d\n", TAMSEL_VERSION_MAJOR, TAMSEL_VERSION_MINOR,
                TAMSEL_VERSION_PATCH);
    return 0;
  }
  return TamselMain(argc, argv);
}
