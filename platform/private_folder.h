#pragma once
// Folders that only this user can enter, for files other users must neither read nor plant:
// sockets and lock files of running programs, data handed over for the session (font data).
// A folder in a shared place can be created first by someone else, or be a symbolic link to
// somewhere else; every folder used here is checked before use.

#include <string>
#include <string_view>

namespace plat {

enum class PrivateFolder {
  Ready,        // a real folder, ours, mode 0700
  NotAFolder,   // a file, a symbolic link or anything else that is not a plain folder
  NotOurs,      // another user's folder
  OpenToOthers, // ours, but others may write into it (they could have planted anything)
  Failed,       // could not be created or checked
};

// Makes Path such a folder: created with mode 0700 when missing (its parent must exist); a
// folder of ours that others may only read and enter is closed to them. Refuses the rest.
PrivateFolder make_private_folder(const std::string &path);

// The per-user folder of run-time files, without a trailing "/": $XDG_RUNTIME_DIR/tamsel when
// the runtime folder is set and private, else tamsel/run-<host name> in the user's cache
// folder ($XDG_CACHE_HOME, else ~/.cache), which no other user can create first. Never a
// shared temporary folder. Empty when no private folder can be had. Any thread.
std::string private_runtime_folder();

// Writes Bytes as Folder/Name, replacing an older file of that name: through a new temporary
// file in Folder (created with O_EXCL and O_NOFOLLOW, mode 0600) renamed over the name, so no
// symbolic link is followed and readers never see half a file. Folder should be private.
bool write_private_file(const std::string &folder, std::string_view name, std::string_view bytes);

} // namespace plat
