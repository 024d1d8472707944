#pragma once
// Handing items to the desktop's shell: special folders, the properties dialog and context menu
// of an item, the trash, running a command line, the default web browser, ending the process.
// Every routine swallows its failures. Safe on any thread unless noted.

#include "platform/event_loop.h"
#include "rtl/types.h"
#include "rtl/wide_string.h"

#include <functional>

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

// The context menu of an item at a point of the owner window's client area. The menu belongs to
// the toolkit, which installs the handler at start-up; Item is the path, or the special
// folder's target for a special name. Without a handler the item is shown selected in its
// folder in the file manager, whose own menu then serves. UI thread.
using ShellContextMenuHandler =
    std::function<void(plat::Handle owner, const WideString &item, TPoint client_point)>;
void SetShellContextMenuHandler(ShellContextMenuHandler handler);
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
