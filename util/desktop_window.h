#pragma once
// Window and desktop routines of the launcher: keeping windows above others, letting clicks
// pass through a window, bringing a window to the foreground, finding out whether the pointer
// is on the empty desktop, the wallpaper, compositing and memory trimming.
//
// The desktop questions go to the active window system (plat::active_window_system); without
// one (no display) every routine gives its neutral result: false, 0 or an empty text. The
// desktop's own window (the one a desktop program such as a file manager shows the wallpaper
// and icons in, of type _NET_WM_WINDOW_TYPE_DESKTOP) stands for the desktop's top window, its
// icon view and that view's parent alike. UI thread only.

#include "platform/window.h"
#include "rtl/wide_string.h"

#include <cstddef>
#include <cstdint>

// Found by FindDesktopListView (first called on the first desktop question); 0 when there is
// no desktop window.
extern plat::NativeWindow DesktopTopWindow;
extern plat::NativeWindow DesktopListView;
extern plat::NativeWindow DesktopDefView;
// Composition, peek exclusion and the other desktop-window-manager features are always here.
inline constexpr bool IsVistaFlag = true;

// Makes the window top-most or not; 1 when done, 0 for no window.
int SetWindowTopMost(bool on, plat::Window *window);
void SetFormTopMost(bool on, plat::Window *window);
// On: mouse input passes through the window (layered, click-through). Off: the window's
// extended style becomes exactly layered and tool window (top-most, bottom-most and the frame
// style stay as they are).
void SetClickThrough(bool on, plat::Window *window);
// The current wallpaper's picture file; empty when unknown.
WideString GetWallpaperPath();
// Raises the window and gives it the focus; true when it is then the foreground window.
bool ForceForegroundWindow(plat::Window *window);
void FindDesktopListView();
// The desktop is in front and the pointer is over it.
bool IsCursorOnDesktop();
// The pointer is over the desktop, whatever is in front.
bool IsCursorOverDesktopView();
// Desktop programs do not publish their icon selection: always 0.
int GetDesktopSelectedCount();
// There is no working-set limit to set: hands unused heap memory back to the system instead.
void SetWorkingSetSize(size_t bytes);
bool IsCompositionEnabled();
// Whether a compositing manager ran when the desktop routines first looked.
bool CompositionEnabledAtStart();
// There is no desktop peek to hide from: nothing to do.
void ExcludeFromPeek(plat::Window *window);
