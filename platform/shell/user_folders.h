#pragma once
// The user's folders as the desktop names them: home, temporary folder and the XDG user
// folders (documents, desktop, pictures, ...). Paths are UTF-8 without a trailing "/".
// Read from the environment and user-dirs.dirs once per process.

#include <string>

namespace plat::shell {

enum class UserFolder {
  Desktop,
  Documents,
  Download,
  Music,
  Pictures,
  Videos,
  Templates,
  PublicShare
};

// $HOME (the password database when unset); empty when neither names a folder.
std::string home_folder();
// $TMPDIR, else /tmp.
std::string temp_folder();
// The folder the user's configuration names for this kind, whether or not it exists; empty
// when none is configured (the desktop folder defaults to ~/Desktop).
std::string user_folder(UserFolder kind);
// $XDG_CONFIG_HOME, else ~/.config.
std::string config_folder();
// $XDG_DATA_HOME, else ~/.local/share.
std::string data_folder();

} // namespace plat::shell
