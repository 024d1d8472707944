#pragma once
// XDG autostart entries: a desktop entry named <name>.desktop in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart) starts its Exec line when the user's session starts. Entries
// written here carry the key kAutoRunKey (desktop_entry.h), so that program discovery can tell
// them apart from the user's own.

#include <string>
#include <string_view>

namespace plat {

// The user's autostart folder.
std::string autostart_dir();
// A name that can be a file name in that folder: not empty, no '/', not "." or "..".
bool is_valid_autostart_name(std::string_view name);
// The Exec line of the entry (the command line, key-file escapes undone); false when there is
// no such readable entry.
bool read_autostart_exec(std::string_view name, std::string &exec);
// Writes the entry atomically (temporary file, then rename), creating the folder.
bool write_autostart_entry(std::string_view name, std::string_view exec);
// True when the entry existed and was removed.
bool remove_autostart_entry(std::string_view name);

} // namespace plat
