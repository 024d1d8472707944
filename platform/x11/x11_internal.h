#pragma once
// The X11 back end's classes, shared by its source files, one concern each:
//   x11_window_system.cpp  connection, event dispatch, global queries
//   x11_window.cpp         native windows: creation, re-creation, children, owners, geometry
//   x11_window_state.cpp   stacking, flags, focus and activation reports
//   x11_input.cpp          keys (through the input method) and the mouse; keys for popups
//   x11_input_method.cpp   XIM/XIC: pre-edit and committed text
//   x11_ime_font.cpp       font sets the input method composes in
//   x11_present.cpp        pictures to the screen: XShm or XPutImage, layered steps
//   x11_cursor.cpp         pointer shapes from the cursor font
//   x11_selection.cpp      the CLIPBOARD selection, both ways, and reading any selection
//   x11_dnd.cpp            drops from other programs (XDND)
//   x11_desktop.cpp        monitors and the desktop
//   x11_tray_icon.cpp      the tray icon (XEmbed system tray client)
// Included only under platform/x11/.

#include "platform/window.h"
#include "platform/x11/x11_atoms.h"
#include "platform/x11/x11_ime_font.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat::x11 {

class X11WindowSystem;
class X11Selections;
class X11DropReceiver;
class X11Window;

// The composition of one window while the input method tells it piece by piece.
struct Preedit {
  X11Window *window = nullptr;
  std::u32string text;
};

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
  std::unique_ptr<gpu::Surface> create_gpu_surface() override; // x11_gpu_surface.cpp
  bool grab_pixels(PixelBuffer &out) const override;

  ::Window xid() const { return m_xid; }
  int depth() const { return m_depth; }
  bool uses_shared_memory() const { return m_shm.image != nullptr; }
  // Mapped on the screen (visible, and not faded out to a constant alpha of 0).
  bool mapped() const { return m_visible && !m_alpha_hidden; }
  // Which popup opened last, for keys routed to popups.
  uint64_t shown_at() const { return m_shown_at; }
  // The client area in screen pixels (a child's placed through its parents).
  IntRect screen_bounds() const;

  void handle_event(XEvent &event);
  // The input method kept a key press: a composition is under way.
  void note_filtered_key();
  // The input method changed the text being composed (on-the-spot style).
  void set_composition_from_server(WideString text);
  // Applies the state flags (above, below, skip taskbar, input shape, focus hint, border) to
  // the X window; Changed holds the flags that differ from what was applied before.
  void apply_flags(WindowFlags changed);
  // Owner links: the X window this one is transient for.
  void apply_owner();
  // The server is done reading the shared image for the oldest put still under way.
  void shm_completed() {
    if (!m_shm_in_flight.empty())
      m_shm_in_flight.pop_front();
  }
  // The window's parent went away: it lies nowhere now (unmapped, under the root).
  void orphan();
  // A compositing manager came or went: a layered window takes its whole area back, or is
  // cut to its visible pixels again.
  void compositing_changed();

  // The window's input context, made when the input method opens after the window; Focus gives
  // it the keyboard focus the window already holds.
  void create_input_context();
  void focus_input_context();

protected:
  void on_present(const PixelsView &pixels, IntPoint origin, const IntRect &area) override;
  void on_present_layered(const PixelsView &pixels, const LayeredUpdate &update) override;
  bool on_recreate(const WindowOptions &options) override;
  void on_cursor_changed() override;
  void on_ime_placement_changed() override;
  void on_opacity_changed() override;
  void on_drop_target_changed() override;

private:
  struct SharedImage {
    XImage *image = nullptr;
    XShmSegmentInfo info{};
  };

  // Makes the X window for these options; 0 on failure. Fills depth, visual and colormap.
  ::Window create_native(const WindowOptions &options);
  void destroy_native();
  void map_now();
  void unmap_now();

  // Input (x11_input.cpp).
  void handle_key(XKeyEvent &event);
  void post_button(const XButtonEvent &event, bool down);

  // Input method (x11_input_method.cpp).
  void destroy_input_context();
  // Hands the placement to the input context (over the spot only).
  void update_ime_placement();

  // Presentation (x11_present.cpp).
  void put_area(const PixelsView &pixels, IntPoint origin, const IntRect &area, bool opaque);
  bool ensure_shared_image();
  void release_shared_image();
  // Waits until the server no longer reads the part of the shared image we are about to write
  // (all of it when Area is null); areas still on their way elsewhere are not waited for.
  void wait_for_shared_image(const IntRect *area);
  void put_shared_image(const IntRect &area);
  void apply_opacity(uint8_t constant_alpha);
  // Cuts a layered window to the pixels of its picture that are not wholly transparent, where
  // no compositing manager blends it (the screen would show them black); Area is the part that
  // changed.
  void update_shape(const PixelsView &pixels, const IntRect &area);
  void clear_shape();
  // Shows an exposed area again from the shared image when it holds the whole picture (as the
  // system keeps a layered window's picture); false when the application must paint it.
  bool show_from_shared_image(const IntRect &area);

  // Sends Move/Size for a change of bounds that already happened.
  void report_bounds_change(const IntRect &old_bounds, bool now);

  X11WindowSystem &m_system;
  ::Window m_xid = 0;
  GC m_gc = nullptr;
  int m_depth = 24;
  Visual *m_visual = nullptr;
  Colormap m_colormap = 0; // ours to free (ARGB windows)
  IntRect m_bounds;
  bool m_visible = false;
  bool m_alpha_hidden = false; // a layered step with constant alpha 0 unmapped it
  int m_opacity = -1;          // the opacity property as last set; -1 unknown
  uint64_t m_shown_at = 0;
  // Double clicks are recognised here, as the system does for windows that want them.
  unsigned int m_last_button = 0;
  ::Time m_last_press = 0;
  IntPoint m_last_press_at;
  // Input method.
  XIC m_ic = nullptr;
  bool m_composing = false;
  std::unique_ptr<Preedit> m_preedit;
  XIMCallback m_preedit_callbacks[4] = {};
  // Shared-memory picture of the client size.
  SharedImage m_shm;
  std::deque<IntRect> m_shm_in_flight; // areas put whose completion has not come yet
  bool m_shm_filled = false;           // the image holds a whole picture
  // The bounding shape of a layered window without a compositing manager: one byte per pixel,
  // 1 where it shows; empty while the window has its whole area.
  std::vector<uint8_t> m_shape_mask;
  IntSize m_shape_size;
};

// The tray icon: a window docked into the system tray's host, made when the icon shows and a
// host runs, and again for each new host.
class X11TrayIcon final : public TrayIcon {
public:
  X11TrayIcon(X11WindowSystem &system, Handle target);
  ~X11TrayIcon() override;
  void set_picture(const PixelBuffer &picture) override;
  void set_visible(bool visible) override;
  bool visible() const override { return m_visible; }
  bool docked() const override { return m_docked; }
  // True when the event was the icon window's own.
  bool handle_event(const XEvent &event);
  ::Window icon_window() const { return m_icon; }

private:
  void dock();
  void undock();
  void paint();
  void post_mouse(uint32_t id, unsigned int state, int x_root, int y_root);

  X11WindowSystem &m_system;
  Handle m_target;
  Atom m_selection;
  ::Window m_manager = 0;
  ::Window m_icon = 0;
  Colormap m_colormap = 0;
  Visual *m_visual = nullptr;
  int m_depth = 0;
  IntSize m_size;
  PixelBuffer m_picture;
  bool m_visible = false;
  bool m_docked = false;
};

class X11WindowSystem final : public WindowSystem {
public:
  struct Options {
    bool shared_memory = true;
    Duration transfer_limit = kForeignTransferLimit;
  };
  X11WindowSystem(EventLoop &loop, Display *display, const Options &options);
  ~X11WindowSystem() override;

  std::unique_ptr<Window> create_window(const WindowOptions &options,
                                        MessageHandler handler) override;
  Window *find_window(NativeWindow native) const override;
  std::vector<Monitor> monitors() const override;
  bool is_key_down(int vk) const override;
  IntPoint cursor_pos() const override;
  bool grab_screen(const IntRect &area, PixelBuffer &out) const override;
  NativeWindow desktop_window() const override;
  NativeWindow window_under_cursor() const override;
  NativeWindow foreground_window() const override;
  bool is_compositing() const override;
  // The same as last learnt, without a round trip (followed through XFixes where the server
  // has it).
  bool compositing() const { return m_compositing; }
  int pixels_per_inch() const override;
  bool grab_wallpaper(PixelBuffer &out) const override;
  uint64_t wallpaper_id() const override;
  std::unique_ptr<TrayIcon> create_tray_icon(Handle target) override;
  void remove_tray_icon(X11TrayIcon *icon) { std::erase(m_tray_icons, icon); }
  void set_clipboard_text(WideStringView text) override;
  bool clipboard_has_text() const override;
  void request_clipboard_text(ClipboardReply reply) override;

  Display *display() const { return m_display; }
  ::Window root() const { return RootWindow(m_display, m_screen); }
  int screen() const { return m_screen; }
  const Atoms &atoms() const { return m_atoms; }
  const Options &options() const { return m_options; }
  Atom atom(const char *name) const { return XInternAtom(m_display, name, False); }
  const XVisualInfo *argb_visual() const { return m_has_argb ? &m_argb : nullptr; }
  bool shared_memory() const { return m_shm; }
  void disable_shared_memory() { m_shm = false; }
  int shm_completion_event() const { return m_shm_completion; }
  // The server time of the latest event with one, for selection requests; CurrentTime when
  // none was seen yet.
  ::Time last_time() const { return m_last_time; }
  // A server timestamp got now with a round trip (for taking a selection).
  ::Time server_time();
  // A hidden window of our own for selections and server timestamps.
  ::Window helper() const { return m_helper; }
  XIM input_method() const { return m_im; }
  // Opens the input method once, on the first key or the first text placing its composition,
  // and gives every window its context: opening reads the locale's compose tables, the largest
  // cost of start-up on the X11 side, which a program that shows a frame first need not pay.
  void ensure_input_method();
  XIMStyle input_style() const { return m_im_style; }
  // The font set to compose in for a font (over the spot only; null otherwise).
  XFontSet ime_font_set(const ImeFont &font) {
    return m_font_sets ? m_font_sets->get(font) : nullptr;
  }

  // A window manager that follows the EWMH is running.
  bool has_window_manager() const;
  // Keeps our top-most windows and popups above our others, and owned windows above their
  // owners, where no window manager does it.
  void restack();
  // Raises a window together with the owners above which it stays.
  void raise_with_owners(X11Window *window);
  void add(X11Window *window) { m_windows[window->xid()] = window; }
  void remove(X11Window *window);
  void rekey(::Window old_xid, X11Window *window);
  X11Window *by_handle(Handle handle) const;
  X11Window *by_xid(::Window xid) const;
  X11Window *top_level_of(X11Window *window) const;
  // The window that takes a key arriving for Window: the popup opened last over its top-level
  // window (and over that popup, ...), else Window itself.
  X11Window *key_target(X11Window *window) const;
  uint64_t next_show_serial() { return ++m_show_serial; }
  // Windows that have Window as parent, or as owner.
  std::vector<X11Window *> children_of(const X11Window *window) const;
  std::vector<X11Window *> owned_by(const X11Window *window) const;
  // The focus lies on Window or a child inside it.
  bool holds_focus(const X11Window *window) const;
  // Recomputes which top-level window is active and reports a change (x11_window_state.cpp).
  void update_activation(bool by_click = false);
  // Marks XDND awareness on the top-level windows whose tree holds a drop target.
  void update_drop_awareness(X11Window *window);
  X11DropReceiver &drops() { return *m_drops; }
  // Asks for events of another program's window (selection transfers, drag sources); the
  // masks of several interests add up.
  void listen(::Window window, long mask);
  void unlisten(::Window window, long mask);
  const std::unordered_map<::Window, X11Window *> &windows() const { return m_windows; }

  Cursor cursor(PointerShape shape);

private:
  bool drain_events();
  void dispatch(XEvent &event);
  void note_time(const XEvent &event);
  void open_input_method();
  // The top-level window (a child of the root) that holds Window (x11_desktop.cpp).
  ::Window top_level_of(::Window window) const;

  EventLoop &m_loop;
  Display *m_display;
  Options m_options;
  int m_screen;
  Atoms m_atoms;
  XVisualInfo m_argb{};
  bool m_has_argb = false;
  bool m_shm = false;
  int m_shm_completion = -1;
  int m_xfixes_event = -1;
  Atom m_cm_selection = None; // _NET_WM_CM_S<screen>
  bool m_compositing = false;
  uint64_t m_fd_watch = 0;
  uint64_t m_prepare_hook = 0;
  ::Window m_helper = 0;
  ::Time m_last_time = CurrentTime;
  std::unordered_map<::Window, X11Window *> m_windows;
  std::unordered_map<::Window, std::unordered_map<long, int>> m_listening; // mask -> count
  uint64_t m_show_serial = 0;
  NativeWindow m_active = 0; // the top-level window last reported active
  bool m_im_tried = false;
  XIM m_im = nullptr;
  XIMStyle m_im_style = 0;
  std::unique_ptr<ImeFontSets> m_font_sets; // over the spot only
  std::array<Cursor, static_cast<size_t>(PointerShape::Hidden) + 1> m_cursors{};
  std::unique_ptr<X11Selections> m_selections;
  std::unique_ptr<X11DropReceiver> m_drops;
  std::vector<X11TrayIcon *> m_tray_icons;
};

// Ends the EGL display made on this connection for GPU surfaces, if any (x11_gpu_surface.cpp);
// called before the connection closes.
void release_gpu_display(Display *display);

// Copies an image of the screen's visual into opaque pixels.
void image_to_pixels(const XImage &image, PixelBuffer &out);

// The mouse-message flags (buttons held, Shift, Control) of an X event's state.
uint32_t mouse_flags(unsigned int state);

// Counts the protocol errors of the requests made while it lives (the process-wide handler
// ignores them otherwise); Failed() syncs and tells whether any came.
class ErrorTrap {
public:
  explicit ErrorTrap(Display *display);
  ~ErrorTrap();
  bool failed();

private:
  Display *m_display;
  unsigned long m_first_serial;
};

} // namespace plat::x11
