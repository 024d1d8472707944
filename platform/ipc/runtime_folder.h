#pragma once
// The per-user folder that holds the sockets and lock files of running programs:
// $XDG_RUNTIME_DIR/tamsel, or $TMPDIR/tamsel-<uid> (else /tmp/tamsel-<uid>) when the runtime
// folder is missing or unsafe. A folder is used only when it is a real folder (not a link),
// owned by this user and closed to everyone else (mode 0700); it is created that way.

#include <string>
#include <string_view>

namespace plat::ipc {

// The folder without a trailing "/"; empty when no safe folder can be had.
std::string runtime_folder();
// The path of a named object (a socket or a lock) in the runtime folder: the name with every
// byte outside [A-Za-z0-9_.-] written as %XX, plus Suffix; names too long for a socket address
// are replaced by a hash. Empty when there is no runtime folder or the name is empty.
std::string runtime_path(std::string_view name, std::string_view suffix);

} // namespace plat::ipc
