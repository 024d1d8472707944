#pragma once
// Shortcut files and program discovery. The launcher fills its first pages from the programs
// the user already has: the shortcuts on the desktop, in the programs menus and autostart
// folders, and the programs listed by their uninstallers, the ones run most put first.
//
// Shortcuts are desktop entries (.desktop) and Windows shell links (.lnk). The folders of the
// Windows desktop map to the XDG ones: the Start menu and the program lists are the
// applications folders, the Startup folders the autostart folders. Paths use "/".

#include "rtl/wide_string.h"
#include "util/shell_registry.h"

#include <cstdint>
#include <vector>

struct TXShortcut {
  WideString Name;       // the shortcut's display name (an uninstaller entry's display name)
  WideString Path;       // the target program
  WideString Arguments;  // command-line arguments, quoted as in a desktop entry's Exec line
  WideString Spare;      // always empty
  WideString WorkingDir; // working folder
  WideString Description;
  uint16_t HotKey = 0; // virtual key in the low byte, modifier flags in the high byte
  int32_t ShowCmd = 1; // 1 normal window
  // Where the shortcut takes its icon from: a file or an icon theme name, and the index of
  // the icon within a file that holds several.
  WideString IconLocation;
  int32_t IconIndex = 0;
  bool Terminal = false; // a console program, started in a terminal window (Terminal=true)
  // The shortcut file the record was read from; empty for records found another way.
  WideString SourceFile;
};
using TXShortcutList = std::vector<TXShortcut>;

// Mode 0: the user's programs (desktop, menus, autostart, uninstallers), the programs from the
// run history first. Mode 1: the accessory tools (menu entries in the Utility, Accessibility
// and System categories). Appends to List.
void CollectShortcuts(TXShortcutList &list, int mode);
// The same without the run-history ordering.
void ScanShortcuts(TXShortcutList &list, int mode);

// Fills Record from a .desktop or .lnk file. A file that cannot be read changes nothing.
void ReadShortcut(WideStringView path, TXShortcut &record);
// Starts the record's program with its arguments in its working folder, inside a terminal
// window when it wants one (terminal_command in platform/desktop/terminal.h). False when
// nothing could be started, also when it wants a terminal and none is installed.
bool StartShortcut(const TXShortcut &record);
// The program a shortcut file points to; the path itself when it is no readable shortcut.
WideString GetShortcutTarget(WideStringView path);
// The name a file manager shows: a desktop entry's Name, a shell link's file name without
// ".lnk", any other file's name. Empty for an empty path.
WideString GetShellDisplayName(WideStringView path);

// Adds the entries of Folder (not its subfolders) whose names end in "." + Ext (case ignored),
// sorted by name, with or without the folder in front. Nothing when List is null.
void ListFilesWithExt(WideStringView folder, std::vector<WideString> *list, WideStringView ext,
                      bool with_folder);

// CSIDL numbers of the special folders this system knows.
namespace csidl {
inline constexpr int Desktop = 0, Programs = 2, Personal = 5, Startup = 7, StartMenu = 11,
                     MyMusic = 13, MyVideo = 14, DesktopDirectory = 16, Templates = 21,
                     CommonPrograms = 23, CommonStartup = 24, CommonDesktopDirectory = 25,
                     AppData = 26, LocalAppData = 28, MyPictures = 39;
}
// The special folder's path with a trailing "/"; empty for folders this system lacks (the
// all-users desktop) or does not know. Common folders give the first of their XDG folders.
WideString GetFolderPath(int csidl);
// The folder of that name in Explorer's "Shell Folders" naming ("Desktop", "Personal",
// "My Music", "My Pictures", "My Video", "AppData", "Local AppData", "Start Menu",
// "Programs", "Startup", "Templates"), with a trailing "/"; empty for other names.
WideString ShellFolderValue(WideStringView name);

// A program: not blank, an existing regular file the user may execute, and not a shell host
// (explorer.exe, rundll32.exe).
bool IsProgramPath(WideStringView path);
// Some record's Path, trimmed, equals Path trimmed, case ignored.
bool IsPathListed(const TXShortcutList &list, WideStringView path);

// Adds the programs that the uninstaller entries under Root (the registry store's
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall") name by their DisplayIcon.
void ScanUninstallKeys(TXShortcutList &list, RegRoot root);

// The run history: program paths, oldest first as the store lists them, that name existing
// files. Empty on a fresh system.
std::vector<WideString> ReadUserAssist();
// Moves the records of programs in History to the front, in history order.
void MoveHistoryFirst(TXShortcutList &list, const std::vector<WideString> &history);
// ROT13 of the ASCII letters; other characters unchanged.
WideString Rot13(WideStringView text);
