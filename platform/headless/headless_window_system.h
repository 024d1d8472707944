#pragma once
// In-memory windows for tests and for running without a display. A window keeps the last
// image presented to it and a log of what the last presents sent out; input is injected and
// arrives as the messages real input would send, posted to the window under the pointer (or
// the capturing window, or for keys the focused window, or the popup open over it). Drags from
// other programs, the input method and the clipboard of other programs are injected too.

#include "platform/window.h"

#include <array>
#include <memory>

namespace plat {

class HeadlessWindow;
class HeadlessWindowSystem;

// A tray icon as a test sees it: what it shows, and whether a staged host docked it.
class HeadlessTrayIcon final : public TrayIcon {
public:
  HeadlessTrayIcon(HeadlessWindowSystem &system, Handle target);
  ~HeadlessTrayIcon() override;
  void set_picture(const PixelBuffer &picture) override { m_picture = picture; }
  void set_visible(bool visible) override { m_visible = visible; }
  bool visible() const override { return m_visible; }
  bool docked() const override;
  const PixelBuffer &picture() const { return m_picture; }
  Handle target() const { return m_target; }

private:
  friend class HeadlessWindowSystem;
  HeadlessWindowSystem *m_system;
  Handle m_target;
  PixelBuffer m_picture;
  bool m_visible = false;
};

class HeadlessWindowSystem final : public WindowSystem {
public:
  explicit HeadlessWindowSystem(EventLoop &loop, IntSize screen = {1920, 1080});
  ~HeadlessWindowSystem() override;

  std::unique_ptr<Window> create_window(const WindowOptions &options,
                                        MessageHandler handler) override;
  Window *find_window(NativeWindow native) const override;
  std::vector<Monitor> monitors() const override { return m_monitors; }
  bool is_key_down(int vk) const override;
  IntPoint cursor_pos() const override { return m_cursor; }
  bool grab_screen(const IntRect &area, PixelBuffer &out) const override;
  NativeWindow desktop_window() const override { return m_desktop; }
  NativeWindow window_under_cursor() const override;
  NativeWindow foreground_window() const override;
  bool is_compositing() const override { return m_compositing; }
  int pixels_per_inch() const override { return m_pixels_per_inch; }
  bool grab_wallpaper(PixelBuffer &out) const override;
  uint64_t wallpaper_id() const override { return m_wallpaper_id; }
  std::unique_ptr<TrayIcon> create_tray_icon(Handle target) override;
  void set_clipboard_text(WideStringView text) override;
  bool clipboard_has_text() const override;
  void request_clipboard_text(ClipboardReply reply) override;

  void set_monitors(std::vector<Monitor> monitors) { m_monitors = std::move(monitors); }
  // The desktop as tests stage it: its window (one of ours, say), compositing, the wallpaper.
  void set_desktop_window(NativeWindow window) { m_desktop = window; }
  void set_compositing(bool on) { m_compositing = on; }
  void set_pixels_per_inch(int value) { m_pixels_per_inch = value; }
  // Every call stages a new wallpaper (a new wallpaper_id); an empty one takes it away.
  void set_wallpaper(PixelBuffer wallpaper) {
    m_wallpaper = std::move(wallpaper);
    m_wallpaper_id = m_wallpaper.empty() ? 0 : ++m_last_wallpaper_id;
  }

  // Input, in screen pixels. Buttons: 0 left, 1 right, 2 middle.
  void move_mouse(IntPoint screen);
  void press_mouse(int button, IntPoint screen);
  void release_mouse(int button, IntPoint screen);
  void double_click(int button, IntPoint screen);
  void wheel(int delta, IntPoint screen);
  // Key transitions go to the focused window (or the popup its window has open) and update the
  // global key state; Char sends each UTF-16 unit of the text as one character message.
  void key_down(int vk);
  void key_up(int vk);
  void type_text(WideStringView text);

  // The input method, as a server would drive it for the window that takes keys: a pre-edit
  // starts, its text changes, and text is committed (which ends the pre-edit).
  void ime_start();
  void ime_compose(WideStringView text);
  void ime_commit(WideStringView text);

  // A drag from another program. The data is cleaned as the display's would be; the target is
  // the window under the point that accepts drops (a child, else its parents). Enter and over
  // answer the effect the target chose (None when no target takes the drag).
  DropEffect drag_enter(const DropData &data, IntPoint screen);
  DropEffect drag_over(IntPoint screen);
  void drag_leave();
  // Drops at the point; false when nothing took the drop.
  bool drop(IntPoint screen);

  // Another program on the clipboard: its text (nothing: it offers no text), or an owner that
  // never answers. Setting our own text takes the clipboard back.
  void set_foreign_clipboard(std::optional<WideString> text);
  void stall_clipboard_owner() { m_clipboard_stalled = true; }

  // The notification area: whether a host runs (none at first), the icons made, and the
  // pointer over the icon of Index: pressed, released, moved or gone (posted to its target
  // while it is docked).
  void set_tray_host(bool running) { m_tray_host = running; }
  bool tray_host() const { return m_tray_host; }
  const std::vector<HeadlessTrayIcon *> &tray_icons() const { return m_tray_icons; }
  void tray_mouse(size_t index, uint32_t id, IntPoint screen);

  // Another program's window takes the keyboard focus.
  void activate_foreign(NativeWindow window);

  HeadlessWindow *focused() const { return m_focus; }
  void set_focus(HeadlessWindow *window, uint32_t how = wa::Active);
  // What the pointer shows at its position: the cursor of the window under it.
  PointerShape cursor_shape() const;
  // Visible windows from the bottom to the top, children after their parent.
  std::vector<const HeadlessWindow *> stacking_order() const;

private:
  friend class HeadlessWindow;
  friend class HeadlessTrayIcon;
  // The visible window that takes the pointer there: top-most windows first, then ordinary
  // ones, then those kept below, each group from the top; then the child under the point.
  HeadlessWindow *window_at(IntPoint screen) const;
  HeadlessWindow *child_at(HeadlessWindow *parent, IntPoint screen) const;
  HeadlessWindow *drop_window_at(IntPoint screen) const;
  HeadlessWindow *key_target() const;
  HeadlessWindow *by_handle(Handle handle) const;
  HeadlessWindow *top_level_of(HeadlessWindow *window) const;
  // Raises a window with its owners: the owner, what it owns, then this window and what it owns.
  void raise(HeadlessWindow *window);
  // Puts a window at the top of its group with the windows it owns above it.
  void raise_group(HeadlessWindow *window);
  HeadlessWindow *mouse_target(IntPoint screen) const;
  uint32_t mouse_flags() const;
  void post_mouse(uint32_t id, IntPoint screen, uint64_t extra_wparam = 0);
  void forget(HeadlessWindow *window);
  // The focus lies on Window or on a child inside it.
  bool holds_focus(const HeadlessWindow *window) const;
  NativeWindow next_native() { return ++m_last_native; }

  EventLoop &m_loop;
  std::vector<Monitor> m_monitors;
  std::vector<HeadlessWindow *> m_windows;  // top-level and popup windows, bottom to top
  std::vector<HeadlessWindow *> m_children; // child windows, bottom to top within a parent
  HeadlessWindow *m_focus = nullptr;
  NativeWindow m_foreign_focus = 0;
  HeadlessWindow *m_capture = nullptr;
  IntPoint m_cursor;
  std::array<bool, 256> m_keys{};
  NativeWindow m_desktop = 0;
  bool m_compositing = false;
  int m_pixels_per_inch = 96;
  PixelBuffer m_wallpaper;
  uint64_t m_wallpaper_id = 0;
  bool m_tray_host = false;
  std::vector<HeadlessTrayIcon *> m_tray_icons;
  uint64_t m_last_wallpaper_id = 0;
  NativeWindow m_last_native = 0x100000; // apart from loop handles, as another system's ids are
  uint64_t m_show_serial = 0;

  // Drag from another program.
  DropData m_drag_data;
  Handle m_drag_target = 0;
  bool m_dragging = false;

  // Clipboard: ours, or another program's.
  bool m_clipboard_ours = false;
  WideString m_clipboard;
  std::optional<WideString> m_foreign_clipboard;
  bool m_clipboard_stalled = false;
};

// What one present sent to the screen.
struct PresentRecord {
  IntRect area;         // client pixels sent
  bool layered = false; // through present_layered
  uint8_t constant_alpha = 255;
  IntRect bounds; // the window's bounds once the present was done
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
  NativeWindow native_id() const override { return m_native; }

  const WideString &title() const { return m_title; }
  // What the window shows: the last presented pixels, client-sized.
  const PixelBuffer &presented() const { return m_presented; }
  // Presents since the window was made, and the last of them (at most kPresentLog, oldest
  // first): the log keeps its room, so a warm window presents without allocating.
  static constexpr size_t kPresentLog = 64;
  int present_count() const { return m_present_count; }
  const std::vector<PresentRecord> &presents() const { return m_presents; }
  uint8_t constant_alpha() const { return opacity(); }
  // Visible and not faded out to a constant alpha of 0.
  bool shown() const { return m_visible && opacity() != 0; }
  // The client area in screen pixels (a child's placed through its parents).
  IntRect screen_bounds() const;
  int recreate_count() const { return m_recreate_count; }

protected:
  void on_present(const PixelsView &pixels, IntPoint origin, const IntRect &area) override;
  void on_present_layered(const PixelsView &pixels, const LayeredUpdate &update) override;
  bool on_recreate(const WindowOptions &options) override;

private:
  friend class HeadlessWindowSystem;
  void resize_picture();
  void log_present(const PresentRecord &record);

  HeadlessWindowSystem *m_system;
  NativeWindow m_native = 0;
  IntRect m_bounds;
  bool m_visible = false;
  uint64_t m_shown_at = 0; // popups: which opened last
  WideString m_title;
  PixelBuffer m_presented;
  std::vector<PresentRecord> m_presents;
  int m_present_count = 0;
  int m_recreate_count = 0;
};

} // namespace plat
