#pragma once
// Whether the user's D-Bus session bus is running. Callers ask first, so that a call never
// starts a bus of its own (which GLib would otherwise try).

namespace plat::shell {

bool session_bus_running();

} // namespace plat::shell
