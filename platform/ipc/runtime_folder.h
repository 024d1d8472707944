#pragma once
// The per-user folder that holds the sockets and lock files of running programs: the private
// runtime folder of platform/private_folder.h ($XDG_RUNTIME_DIR/tamsel, else a folder in the
// user's cache folder; never a shared temporary folder another user could create first).

#include <string>
#include <string_view>

namespace plat::ipc {

// The folder without a trailing "/"; empty when no safe folder can be had.
std::string runtime_folder();
// The path of a named object (a socket or a lock) in the runtime folder: the name with every
// byte outside [A-Za-z0-9_.-] written as %XX, plus Suffix; names too long for a socket address
// are replaced by a hash. Empty when there is no runtime folder, the name is empty, or the
// folder's own path is too long for a socket address.
std::string runtime_path(std::string_view name, std::string_view suffix);

} // namespace plat::ipc
