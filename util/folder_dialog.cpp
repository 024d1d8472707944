/*
 * Converts the title to UTF-8 for the platform's folder picker and the choice back to wide text; a
 * cancel, an empty choice and an exception all end with an empty folder.
 */
#include "util/folder_dialog.h"

#include "platform/dialogs/folder_picker.h"
#include "util/file_utils.h"

bool BrowseForFolder(plat::Handle, WideStringView title, WideStringView,
                     const std::string &initial_folder, WideString &folder) {
  folder.clear();
  try {
    const auto chosen = plat::CurrentFolderPicker().pick({WideToUtf8(title), initial_folder});
    if (!chosen || chosen->empty())
      return false;
    folder = IncludeTrailingSlash(Utf8ToWide(*chosen));
    return true;
  } catch (...) {
    folder.clear();
    return false;
  }
}
