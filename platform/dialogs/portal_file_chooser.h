#pragma once
// The one client of the xdg-desktop-portal FileChooser that the folder picker and the open-file
// dialog share: one OpenFile request, answered by the desktop's own chooser.

#include <optional>
#include <string>
#include <vector>

namespace plat::portal {

struct ChooserRequest {
  std::string title;                 // UTF-8
  std::string initial_folder;        // when it exists
  bool directory = false;            // choose a folder instead of a file
  std::string filter_name;           // shown for Patterns
  std::vector<std::string> patterns; // glob patterns ("*.png"); none: every file
};

// The chosen path, or nullopt when cancelled or without a session bus. Keeps the calling
// thread's event loop running while it waits.
std::optional<std::string> open_file(const ChooserRequest &request);

} // namespace plat::portal
