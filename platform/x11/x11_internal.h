#pragma once
// The X11 back end's classes, shared by its source files (x11_window_system.cpp: windows and
// input; x11_window_state.cpp: stacking, focus and input shape; x11_desktop.cpp: monitors and
// the desktop). Included only under platform/x11/.

#include "platform/window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unordered_map>

namespace plat::x11 {

class X11WindowSystem;

class X11Window final : public Window {
public:
  X11Window(X11WindowSystem &system, EventLoop &loop, const WindowOptions &options,
            MessageHandler handler);
  ~X11Window() override;

  IntRect bounds() const override { return m_bounds; }
  void set_bounds(const IntRect &bounds) override;
  void set_visible(bool visible) override;
  bool visible() const override { return m_visible; }
  void set_title(WideStringView title) override;
  void set_capture(bool capture) override;
  void set_flags(WindowFlags flags) override;
  bool activate() override;
  NativeWindow native_id() const override { return m_xid; }
  void present(const PixelsView &pixels, const IntRect &area) override;
  void present_layered(const PixelsView &pixels, uint8_t constant_alpha) override;

  ::Window xid() const { return m_xid; }
  void handle_event(const XEvent &event);
  // Applies the state flags (above, below, skip taskbar, input shape, focus hint) to the X
  // window; Changed holds the flags that differ from what was applied before.
  void apply_flags(WindowFlags changed);

private:
  void put_pixels(const PixelsView &pixels, const IntRect &area);
  void post_button(const XButtonEvent &event, bool down);
  uint32_t mouse_flags(unsigned int state) const;

  X11WindowSystem &m_system;
  ::Window m_xid = 0;
  GC m_gc = nullptr;
  int m_depth = 24;
  IntRect m_bounds;
  bool m_visible = false;
  // Double clicks are recognised here, as the system does for windows that want them.
  unsigned int m_last_button = 0;
  ::Time m_last_press = 0;
  IntPoint m_last_press_at;
};

class X11WindowSystem final : public WindowSystem {
public:
  X11WindowSystem(EventLoop &loop, Display *display);
  ~X11WindowSystem() override;

  std::unique_ptr<Window> create_window(const WindowOptions &options,
                                        MessageHandler handler) override;
  std::vector<Monitor> monitors() const override;
  bool is_key_down(int vk) const override;
  IntPoint cursor_pos() const override;
  bool grab_screen(const IntRect &area, PixelBuffer &out) const override;
  NativeWindow desktop_window() const override;
  NativeWindow window_under_cursor() const override;
  NativeWindow foreground_window() const override;
  bool is_compositing() const override;
  bool grab_wallpaper(PixelBuffer &out) const override;

  Display *display() const { return m_display; }
  ::Window root() const { return RootWindow(m_display, m_screen); }
  // A window manager that follows the EWMH is running.
  bool has_window_manager() const;
  // Keeps our top-most windows above our others where no window manager does it.
  void restack_topmost();
  int screen() const { return m_screen; }
  const XVisualInfo *argb_visual() const { return m_has_argb ? &m_argb : nullptr; }
  Atom atom(const char *name) const { return XInternAtom(m_display, name, False); }
  void add(X11Window *window) { m_windows[window->xid()] = window; }
  void remove(X11Window *window) { m_windows.erase(window->xid()); }

private:
  bool drain_events();
  // The top-level window (a child of the root) that holds Window.
  ::Window top_level_of(::Window window) const;

  EventLoop &m_loop;
  Display *m_display;
  int m_screen;
  XVisualInfo m_argb{};
  bool m_has_argb = false;
  uint64_t m_fd_watch = 0;
  uint64_t m_prepare_hook = 0;
  std::unordered_map<::Window, X11Window *> m_windows;
};

// Copies an image of the screen's visual into opaque pixels.
void ImageToPixels(const XImage &image, PixelBuffer &out);

} // namespace plat::x11
