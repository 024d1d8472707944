#pragma once
// Top-level windows, independent of the display system behind them. Input and state changes
// reach the window's handler as messages with the system's numbers (msg::Paint, msg::KeyDown,
// msg::MouseMove with plat::PackPoint coordinates, msg::Char with one UTF-16 unit, ...).

#include "platform/event_loop.h"
#include "platform/geometry.h"
#include "platform/pixels.h"
#include "rtl/wide_string.h"

#include <memory>
#include <string>
#include <vector>

namespace plat {

// A window of the display system, ours or another program's (an X window id); 0 is none.
using NativeWindow = uint64_t;

enum class WindowFlags : uint32_t {
  None = 0,
  Borderless = 1 << 0,   // no frame or title bar
  ToolWindow = 1 << 1,   // not shown in the taskbar
  TopMost = 1 << 2,      // stays above ordinary windows
  Layered = 1 << 3,      // shown from per-pixel-alpha pixels (present_layered)
  NoActivate = 1 << 4,   // does not take focus when shown
  ClickThrough = 1 << 5, // mouse input passes to what lies below
  BottomMost = 1 << 6,   // stays below ordinary windows (on the desktop)
};
constexpr WindowFlags operator|(WindowFlags a, WindowFlags b) {
  return static_cast<WindowFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr WindowFlags operator&(WindowFlags a, WindowFlags b) {
  return static_cast<WindowFlags>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr WindowFlags operator~(WindowFlags a) {
  return static_cast<WindowFlags>(~static_cast<uint32_t>(a));
}
constexpr bool HasFlag(WindowFlags set, WindowFlags flag) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

struct WindowOptions {
  std::string class_name; // findable by this name, as a window class is
  WideString title;
  IntRect bounds = IntRect::FromSize(0, 0, 640, 480); // screen pixels; the client area
  WindowFlags flags = WindowFlags::None;
};

class Window {
public:
  virtual ~Window();
  Window(const Window &) = delete;
  Window &operator=(const Window &) = delete;

  Handle handle() const { return m_handle; }
  EventLoop &loop() const { return m_loop; }
  WindowFlags flags() const { return m_flags; }

  // Client area in screen pixels.
  virtual IntRect bounds() const = 0;
  virtual void set_bounds(const IntRect &bounds) = 0;
  IntSize client_size() const { return {bounds().width(), bounds().height()}; }

  virtual void set_visible(bool visible) = 0;
  virtual bool visible() const = 0;
  virtual void set_title(WideStringView title) = 0;
  virtual void set_capture(bool capture) = 0;
  // Changes take effect at once: top-most, below, click-through, tool window, no-activate.
  // Layered is fixed when the window is created.
  virtual void set_flags(WindowFlags flags) { m_flags = flags; }
  // Raises the window and gives it the keyboard focus; true when it is then the foreground
  // window.
  virtual bool activate() { return false; }
  // The display system's id of this window.
  virtual NativeWindow native_id() const { return m_handle; }

  // The update region: invalidated rectangles in client pixels, drawn by one paint message.
  void invalidate();
  void invalidate(const IntRect &rect);
  const std::vector<IntRect> &update_rects() const { return m_update; }
  IntRect update_bounds() const;
  void validate();

  // Show an area of an opaque client-sized buffer.
  virtual void present(const PixelsView &pixels, const IntRect &area) = 0;
  // Show the whole window from per-pixel-alpha pixels, scaled by a constant alpha (0..255).
  virtual void present_layered(const PixelsView &pixels, uint8_t constant_alpha) = 0;

protected:
  Window(EventLoop &loop, const WindowOptions &options, MessageHandler handler);
  // Deliver a message to the handler now (the system's synchronous notifications).
  int64_t send(uint32_t id, uint64_t wparam = 0, int64_t lparam = 0) {
    return m_loop.send(m_handle, id, wparam, lparam);
  }

private:
  EventLoop &m_loop;
  Handle m_handle = 0;
  WindowFlags m_flags;
  std::vector<IntRect> m_update;
  uint64_t m_invalidations = 0;
};

struct Monitor {
  IntRect bounds;
  IntRect work_area;
  bool primary = false;
};

class WindowSystem {
public:
  virtual ~WindowSystem();
  virtual std::unique_ptr<Window> create_window(const WindowOptions &options,
                                                MessageHandler handler) = 0;
  virtual std::vector<Monitor> monitors() const = 0;
  // The key's state right now, whatever window has focus (virtual-key code).
  virtual bool is_key_down(int vk) const = 0;
  virtual IntPoint cursor_pos() const = 0;
  // What the screen shows in an area, as opaque pixels; false when it cannot be read.
  virtual bool grab_screen(const IntRect &area, PixelBuffer &out) const = 0;

  // The desktop: the window of the program that draws the desktop's wallpaper and icons, the
  // top-level window under the pointer, the one with the keyboard focus; 0 when there is none.
  virtual NativeWindow desktop_window() const { return 0; }
  virtual NativeWindow window_under_cursor() const { return 0; }
  virtual NativeWindow foreground_window() const { return 0; }
  // Whether a compositing manager draws the screen.
  virtual bool is_compositing() const { return false; }
  // The wallpaper the desktop set on the screen's background, screen-sized; false when none
  // is known.
  virtual bool grab_wallpaper(PixelBuffer & /*out*/) const { return false; }
};

// The window system the program runs on, for routines that ask about the whole desktop; null
// when there is none (no display). Set at start-up; cleared when that system is destroyed.
WindowSystem *ActiveWindowSystem();
void SetActiveWindowSystem(WindowSystem *system);

} // namespace plat
