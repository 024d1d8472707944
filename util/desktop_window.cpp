/*
 * Changes window flags and answers questions about the desktop through the active window system.
 * The pointer queries first go through Started, which looks up the desktop window and records the
 * compositor state once; the three desktop handles it fills are then compared with what the window
 * system reports. The handles and that record are shared without locking.
 */
#include "util/desktop_window.h"

#include "platform/desktop/wallpaper.h"
#include "platform/memory.h"

plat::NativeWindow DesktopTopWindow = 0;
plat::NativeWindow DesktopListView = 0;
plat::NativeWindow DesktopDefView = 0;

namespace {

using plat::WindowFlags;

struct StartState {
  bool composition = false;
};

// What the routines find the first time they are used with a window system: the desktop
// window, unless one is known already, and whether a compositor runs.
const StartState &Started() {
  static bool done = false;
  static StartState state;
  // While there is no window system, done stays false, so a later call looks again; once one is
  // found, the recorded state no longer changes.
  if (!done) {
    if (plat::WindowSystem *ws = plat::active_window_system()) {
      done = true;
      if (DesktopTopWindow == 0)
        FindDesktopListView();
      state.composition = ws->is_compositing();
    }
  }
  return state;
}

} // namespace

int SetWindowTopMost(bool on, plat::Window *window) {
  if (!window)
    return 0;
  const WindowFlags flags = window->flags();
  // Only the top-most bit changes; the window's other flags are written back as read.
  window->set_flags(on ? (flags | WindowFlags::TopMost) : (flags & ~WindowFlags::TopMost));
  return 1;
}

void SetFormTopMost(bool on, plat::Window *window) { SetWindowTopMost(on, window); }

void SetClickThrough(bool on, plat::Window *window) {
  if (!window)
    return;
  const WindowFlags flags = window->flags();
  if (on) {
    window->set_flags(flags | WindowFlags::Layered | WindowFlags::ClickThrough);
    return;
  }
  // The z-order and the frame are not part of the extended style.
  const WindowFlags kept =
      flags & (WindowFlags::TopMost | WindowFlags::BottomMost | WindowFlags::Borderless);
  // The flags are rebuilt from the kept ones, not just cleared of ClickThrough: TopMost, Layered
  // and ClickThrough become TopMost, Layered and ToolWindow.
  window->set_flags(kept | WindowFlags::Layered | WindowFlags::ToolWindow);
}

WideString GetWallpaperPath() { return Utf8ToWide(plat::wallpaper_file()); }

bool ForceForegroundWindow(plat::Window *window) { return window && window->activate(); }

void FindDesktopListView() {
  plat::WindowSystem *ws = plat::active_window_system();
  const plat::NativeWindow desktop = ws ? ws->desktop_window() : 0;
  // All three handles get the same value, and a failed lookup resets them to 0.
  DesktopTopWindow = DesktopListView = DesktopDefView = desktop;
}

bool IsCursorOverDesktopView() {
  Started();
  plat::WindowSystem *ws = plat::active_window_system();
  if (!ws || DesktopListView == 0)
    return false;
  const plat::NativeWindow under = ws->window_under_cursor();
  // Both sides must be nonzero, otherwise "no window under the pointer" would match an unknown
  // handle.
  return under != 0 && (under == DesktopListView || under == DesktopDefView);
}

bool IsCursorOnDesktop() {
  Started();
  plat::WindowSystem *ws = plat::active_window_system();
  // An unknown desktop window is rejected first, so it cannot equal a foreground window of 0.
  if (!ws || DesktopTopWindow == 0 || ws->foreground_window() != DesktopTopWindow)
    return false;
  return IsCursorOverDesktopView();
}

int GetDesktopSelectedCount() { return 0; }

void SetWorkingSetSize(size_t) { plat::trim_memory(); }

// Asks anew on each call, unlike CompositionEnabledAtStart, which returns the recorded answer.
bool IsCompositionEnabled() {
  plat::WindowSystem *ws = plat::active_window_system();
  return ws && ws->is_compositing();
}

bool CompositionEnabledAtStart() { return Started().composition; }

// The window is ignored, but this call can be the one that records the start state.
void ExcludeFromPeek(plat::Window *) { Started(); }
