#pragma once
// In-memory windows for tests and for running without a display. A window keeps the last
// image presented to it; input is injected and arrives as the messages real input would send,
// posted to the window under the pointer (or the capturing window, or the focused window for
// keys).

#include "platform/window.h"

#include <array>
#include <memory>

namespace plat {

class HeadlessWindow;

class HeadlessWindowSystem final : public WindowSystem {
public:
  explicit HeadlessWindowSystem(EventLoop &loop, IntSize screen = {1920, 1080});
  ~HeadlessWindowSystem() override;

  std::unique_ptr<Window> create_window(const WindowOptions &options,
                                        MessageHandler handler) override;
  std::vector<Monitor> monitors() const override { return m_monitors; }
  bool is_key_down(int vk) const override;
  IntPoint cursor_pos() const override { return m_cursor; }
  bool grab_screen(const IntRect &area, PixelBuffer &out) const override;
  NativeWindow desktop_window() const override { return m_desktop; }
  NativeWindow window_under_cursor() const override;
  NativeWindow foreground_window() const override;
  bool is_compositing() const override { return m_compositing; }
  bool grab_wallpaper(PixelBuffer &out) const override;

  void set_monitors(std::vector<Monitor> monitors) { m_monitors = std::move(monitors); }
  // The desktop as tests stage it: its window (one of ours, say), compositing, the wallpaper.
  void set_desktop_window(NativeWindow window) { m_desktop = window; }
  void set_compositing(bool on) { m_compositing = on; }
  void set_wallpaper(PixelBuffer wallpaper) { m_wallpaper = std::move(wallpaper); }

  // Input, in screen pixels. Buttons: 0 left, 1 right, 2 middle.
  void move_mouse(IntPoint screen);
  void press_mouse(int button, IntPoint screen);
  void release_mouse(int button, IntPoint screen);
  void double_click(int button, IntPoint screen);
  void wheel(int delta, IntPoint screen);
  // Key transitions go to the focused window and update the global key state; Char sends
  // each UTF-16 unit of the text as one character message.
  void key_down(int vk);
  void key_up(int vk);
  void type_text(WideStringView text);

  HeadlessWindow *focused() const { return m_focus; }
  void set_focus(HeadlessWindow *window);

private:
  friend class HeadlessWindow;
  // The visible window that takes the pointer there: top-most windows first, then ordinary
  // ones, then those kept below, each group from the top.
  HeadlessWindow *window_at(IntPoint screen) const;
  void raise(HeadlessWindow *window);
  HeadlessWindow *mouse_target(IntPoint screen) const;
  uint32_t mouse_flags() const;
  void post_mouse(uint32_t id, IntPoint screen, uint64_t extra_wparam = 0);
  void forget(HeadlessWindow *window);

  EventLoop &m_loop;
  std::vector<Monitor> m_monitors;
  std::vector<HeadlessWindow *> m_windows; // bottom to top
  HeadlessWindow *m_focus = nullptr;
  HeadlessWindow *m_capture = nullptr;
  IntPoint m_cursor;
  std::array<bool, 256> m_keys{};
  NativeWindow m_desktop = 0;
  bool m_compositing = false;
  PixelBuffer m_wallpaper;
};

class HeadlessWindow final : public Window {
public:
  HeadlessWindow(HeadlessWindowSystem &system, EventLoop &loop, const WindowOptions &options,
                 MessageHandler handler);
  ~HeadlessWindow() override;

  IntRect bounds() const override { return m_bounds; }
  void set_bounds(const IntRect &bounds) override;
  void set_visible(bool visible) override;
  bool visible() const override { return m_visible; }
  void set_title(WideStringView title) override { m_title = WideString(title); }
  void set_capture(bool capture) override;
  bool activate() override;
  void present(const PixelsView &pixels, const IntRect &area) override;
  void present_layered(const PixelsView &pixels, uint8_t constant_alpha) override;

  const WideString &title() const { return m_title; }
  // What the window shows: the last presented pixels, client-sized.
  const PixelBuffer &presented() const { return m_presented; }
  int present_count() const { return m_present_count; }
  uint8_t constant_alpha() const { return m_constant_alpha; }

private:
  friend class HeadlessWindowSystem;
  HeadlessWindowSystem *m_system;
  IntRect m_bounds;
  bool m_visible = false;
  WideString m_title;
  PixelBuffer m_presented;
  int m_present_count = 0;
  uint8_t m_constant_alpha = 255;
};

} // namespace plat
