#pragma once
// Choosing a folder with the desktop's folder chooser.

#include "platform/event_loop.h"
#include "rtl/wide_string.h"

#include <string>

// Shows the chooser with the title, starting in Initial (selected when it exists). True with
// the chosen folder and a trailing "/" (the root stays "/"); false with an empty text when
// cancelled or when no chooser is available. Root is accepted for the callers' sake; the
// desktop's chooser always offers the whole file system. UI thread.
bool BrowseForFolder(plat::Handle owner, WideStringView title, WideStringView root,
                     const std::string &initial_folder, WideString &folder);
