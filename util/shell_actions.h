#pragma once
// Handing items to the desktop's shell: special folders, the properties dialog and context menu
// of an item, the trash, running a command line, the default web browser, ending the process.
// Every routine swallows its failures. Safe on any thread unless noted.

#include "platform/event_loop.h"
#include "platform/service_slot.h"
#include "rtl/types.h"
#include "rtl/wide_string.h"

// The special folders the launcher opens, by their system numbers.
inline constexpr int CSIDL_DESKTOP = 0;
inline constexpr int CSIDL_CONTROLS = 3;
inline constexpr int CSIDL_PERSONAL = 5;
inline constexpr int CSIDL_BITBUCKET = 10;
inline constexpr int CSIDL_MYMUSIC = 13;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 16;
inline constexpr int CSIDL_DRIVES = 17;
inline constexpr int CSIDL_NETWORK = 18;
inline constexpr int CSIDL_MYPICTURES = 39;

// What the shell shows for a special folder: a folder path ("/" for the computer) or a place
// ("trash:///", "network:///"); empty for one the desktop does not have (the control panel).
WideString SpecialFolderTarget(int csidl);
// The special folder a context-menu name stands for (the six class names and "desktop", any
// case, blanks ignored), as SpecialFolderTarget gives it; empty for any other text.
WideString SpecialNameTarget(WideStringView name);

// Opens the special folder in the file manager.
void OpenSpecialFolder(int csidl, plat::Handle owner = 0);
// The file manager's properties dialog of a file or folder.
void ShowFileProperties(WideStringView path);

// The context menu of an item. The menu belongs to a higher layer, which installs its
// implementation once at start-up (ShellContextMenuSlot::install).
class ShellContextMenu {
public:
  virtual ~ShellContextMenu() = default;
  // Shows the menu of Item (a path, or a special folder's target) at a point of the owner
  // window's client area.
  virtual void Show(plat::Handle owner, const WideString &item, TPoint client_point) = 0;
};
// What is in use before one is installed: no menu of our own (see ShowShellContextMenu).
ShellContextMenu &NoShellContextMenu();
using ShellContextMenuSlot = plat::ServiceSlot<ShellContextMenu, NoShellContextMenu>;
using ScopedShellContextMenu = ShellContextMenuSlot::Scoped;
// The context menu of the item at Path (or of the special folder a special name stands for)
// through the installed menu. Without one the item is shown selected in its folder in the file
// manager (a special folder or a drive root is opened), whose own menu then serves. UI thread.
void ShowShellContextMenu(plat::Handle owner, WideStringView path, TPoint client_point);

// Empties the user's trash without asking.
void EmptyRecycleBin();
// Runs a command line: split into arguments by the desktop's quoting rules and started
// directly (no shell program sees it). A lone address, folder or document opens with its
// default program.
void ShellRun(WideStringView command_line);
// Ends this process at once (exit code 0) when the window is one of its own; nothing for a
// null handle.
void KillWindowProcess(plat::Handle window);
// The default web browser's command: the http handler's command line without double quotes,
// cut before its first '%', trimmed; its program is a full path. Empty when there is none.
WideString GetDefaultBrowser();
