/*
 * Looks for signs of a bus without connecting to one: a non-empty address variable is enough,
 * otherwise an entry named bus must exist in the runtime folder.
 */
#include "platform/shell/session_bus.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace plat::shell {

bool session_bus_running() {
  const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address)
    return true;
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0;
}

} // namespace plat::shell
