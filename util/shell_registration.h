#pragma once
// Registration of the launcher with the desktop, for the current user only: autorun at
// session start (an XDG autostart entry, which stands for the Run value), a verb on the
// desktop background that starts the starter program, and a verb on files, folders and links
// that passes the clicked item to the launcher (both verbs are kept in the registry store
// under "Software\Classes"). Program paths in commands are always quoted, in the quoting of
// desktop entry Exec lines, so a path with blanks cannot be read as another program.
// Failures are swallowed.

#include "rtl/wide_string.h"

#include <string_view>

// On: the autostart entry Name (the executable's name without extension when empty) runs the
// launcher's executable with Arguments; written only when its command differs from the one
// there (compared trimmed, case ignored). Off: the entry is removed.
void SetAutoRun(bool on, WideStringView name, WideStringView arguments);

// Adds or removes the desktop-background verb Name (the executable's name without extension
// when empty): caption, "Position", "icon", "HasLUAShield" = "0" and the command Program plus
// Arguments.
void SetDesktopMenuItem(bool add, WideStringView program, WideStringView name,
                        WideStringView caption, WideStringView arguments, WideStringView icon,
                        std::string_view position);

// Adds or removes the verb Name for every file ("*"), file-system object, folder, web shortcut
// and shortcut; its command is the launcher's executable plus Arguments. Removing leaves the
// "shell" keys in place.
void SetFileMenuItem(bool add, WideStringView name, WideStringView caption,
                     WideStringView arguments, WideStringView icon, std::string_view position);

// The command line of a verb or autorun entry: the quoted program, then a blank and the
// arguments when there are any.
WideString VerbCommand(WideStringView program, WideStringView arguments);
