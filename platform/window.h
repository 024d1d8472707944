#pragma once
// Windows, independent of the display system behind them. Input and state changes reach the
// window's handler as messages with the system's numbers (msg::Paint, msg::KeyDown,
// msg::MouseMove with plat::PackPoint coordinates, msg::Char with one UTF-16 unit, ...).

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/geometry.h"
#include "platform/gpu/surface.h"
#include "platform/pixels.h"
#include "platform/tray_icon.h"
#include "rtl/wide_string.h"

#include <functional>
#include <memory>
#include <optional>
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
  // Covers its monitor, panels included: a window manager stacks it over them and sizes it to
  // the monitor it lies on. Without one the window keeps the bounds it is given.
  FullScreen = 1 << 7,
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

enum class WindowKind : uint8_t {
  TopLevel, // an ordinary window of the desktop
  Child,    // lies inside its parent's client area, clipped to it, and moves with it
  Popup,    // borderless and top-most; never activated, shown or clicked; while it shows, the
            // keys its owner receives come to it (menus, drop-down lists)
};

struct WindowOptions {
  std::string class_name; // findable by this name, as a window class is
  WideString title;
  // The client area: screen pixels, or for a child window its parent's client pixels.
  IntRect bounds = IntRect::FromSize(0, 0, 640, 480);
  WindowFlags flags = WindowFlags::None;
  WindowKind kind = WindowKind::TopLevel;
  Handle parent = 0; // a child window's parent: one of our windows (required for Child)
  // The window a top-level or popup window stays above: one of ours (owner), or another
  // program's such as the desktop's (foreign_owner). A popup takes the keys of its owner.
  Handle owner = 0;
  NativeWindow foreign_owner = 0;
};

// Mouse pointer shapes. Hidden shows no pointer over the window.
enum class PointerShape : uint8_t {
  Arrow,
  IBeam,
  Wait,
  Cross,
  UpArrow,
  SizeNWSE,
  SizeNESW,
  SizeWE,
  SizeNS,
  SizeAll,
  No,
  Hand,
  AppStarting,
  Help,
  HSplit,
  VSplit,
  Drag,
  MultiDrag,
  NoDrop,
  Hidden,
};

// What a drop from another program would do; the values are the system's drop effects.
enum class DropEffect : uint32_t { NoEffect = 0, Copy = 1, Move = 2, Link = 4 };

// What another program drags over a window, cleaned and capped (platform/foreign_text.h).
struct DropData {
  std::vector<WideString> files; // full paths of dropped files and folders, in their order
  WideString text;               // the dragged text when no files come
  bool empty() const { return files.empty() && text.empty(); }
};

// Receives drags from other programs over a window. Points are in screen pixels, key states
// mk:: flags. A drag whose data holds neither files nor text never reaches the target. The
// window owns its target; a target that refers to an object which may go away first holds a
// weak reference to it.
class DropTarget {
public:
  virtual ~DropTarget() = default;
  virtual DropEffect drag_enter(const DropData &data, IntPoint screen, uint32_t key_state) = 0;
  virtual DropEffect drag_over(const DropData &data, IntPoint screen, uint32_t key_state) = 0;
  virtual void drag_leave() = 0;
  virtual void drop(const DropData &data, IntPoint screen, uint32_t key_state) = 0;
};

// One step of a layered window: the picture with per-pixel alpha is the whole window (the
// window takes its size), scaled by a constant alpha.
struct LayeredUpdate {
  uint8_t constant_alpha = 255;     // 0 hides the window until a later step shows it again
  IntRect area;                     // the part of the picture that changed; empty for all of it
  std::optional<IntPoint> position; // a new screen position, applied in the same step
};

// The font the input method composes in. An empty family leaves the method's default font.
struct ImeFont {
  std::string family;   // UTF-8
  int pixel_height = 0; // the characters' height; 0 for the default size
  bool bold = false;
  bool italic = false;
  friend bool operator==(const ImeFont &, const ImeFont &) = default;
};

// Where the input method shows the text being composed, in client pixels: at Spot (the caret of
// the control with the focus), kept inside Area (empty: anywhere), in Font.
struct ImePlacement {
  IntPoint spot;
  IntRect area;
  ImeFont font;
  friend bool operator==(const ImePlacement &, const ImePlacement &) = default;
};

class Window {
public:
  virtual ~Window();
  Window(const Window &) = delete;
  Window &operator=(const Window &) = delete;

  Handle handle() const { return m_handle; }
  EventLoop &loop() const { return m_loop; }
  WindowFlags flags() const { return m_flags; }
  WindowKind kind() const { return m_kind; }
  Handle parent() const { return m_parent; }
  Handle owner() const { return m_owner; }
  NativeWindow foreign_owner() const { return m_foreign_owner; }

  // Client area: screen pixels, or for a child window its parent's client pixels.
  virtual IntRect bounds() const = 0;
  virtual void set_bounds(const IntRect &bounds) = 0;
  IntSize client_size() const { return {bounds().width(), bounds().height()}; }

  virtual void set_visible(bool visible) = 0;
  virtual bool visible() const = 0;
  virtual void set_title(WideStringView title) = 0;
  virtual void set_capture(bool capture) = 0;
  // Changes take effect at once: top-most, below, click-through, tool window, no-activate,
  // border. Layered needs a new native window (recreate).
  virtual void set_flags(WindowFlags flags) { m_flags = flags; }
  // Raises the window and gives it the keyboard focus; true when it is then the foreground
  // window.
  virtual bool activate() { return false; }
  // The display system's id of this window; it changes when the window is re-created.
  virtual NativeWindow native_id() const { return m_handle; }

  // Makes the native window anew from new options (kind, flags, parent, owner, bounds, title;
  // the class name stays). The handle, the handler, child windows, the drop target, the cursor
  // and the visibility stay; the focus comes back when the window had it. False when the
  // options cannot be met (a child without a live parent); the window is then unchanged.
  bool recreate(const WindowOptions &options);

  // The pointer's shape while it is over the window.
  void set_cursor(PointerShape shape);
  PointerShape cursor() const { return m_cursor; }

  // Input method: where and in what font the composition shows, and the text being composed.
  // Pre-edit sends msg::ImeStartComposition, then msg::ImeComposition with lParam ime::CompStr
  // when the composed text changes; the committed text arrives as msg::Char units followed by
  // msg::ImeEndComposition.
  void set_ime_placement(const ImePlacement &placement);
  const ImePlacement &ime_placement() const { return m_ime_placement; }
  const WideString &ime_composition() const { return m_ime_composition; }

  // Drags from other programs: null stops accepting them.
  void set_drop_target(std::unique_ptr<DropTarget> target);
  DropTarget *drop_target() const { return m_drop_target.get(); }
  // Shared, so a target that replaces itself while it is being called stays alive until the
  // call returns.
  std::shared_ptr<DropTarget> drop_target_ref() const { return m_drop_target; }

  // The update region: invalidated rectangles in client pixels, drawn by one paint message.
  void invalidate();
  void invalidate(const IntRect &rect);
  const std::vector<IntRect> &update_rects() const { return m_update; }
  IntRect update_bounds() const;
  void validate();

  // Shows an area (client pixels) of an opaque picture. The picture is client-sized, or lies
  // with its top-left corner at Origin (a control's own buffer); what lies outside it or the
  // client area is left alone.
  void present(const PixelsView &pixels, const IntRect &area) { present_at(pixels, {}, area); }
  void present_at(const PixelsView &pixels, IntPoint origin, const IntRect &area);
  // Shows the window from per-pixel-alpha pixels (premultiplied). Without a compositing
  // manager the desktop shows such a window opaque.
  void present_layered(const PixelsView &pixels, const LayeredUpdate &update);
  void present_layered(const PixelsView &pixels, uint8_t constant_alpha) {
    present_layered(pixels, LayeredUpdate{constant_alpha, {}, std::nullopt});
  }
  // The whole window's opacity without a new picture (a form's alpha blending); 0 hides the
  // window until the opacity rises again. Set on the display only when it changes.
  void set_opacity(uint8_t constant_alpha);
  uint8_t opacity() const { return m_opacity; }

  // What the display holds of the window's client area now, with the alpha of a layered
  // window (premultiplied); false when it cannot be read.
  virtual bool grab_pixels(PixelBuffer & /*out*/) const { return false; }

  // A surface the GPU device can show frames on, matching the window's visual; null when the
  // window system has none for this window (the device then presents read-back pixels). The
  // surface must be released before the window.
  virtual std::unique_ptr<gpu::Surface> create_gpu_surface() { return nullptr; }

protected:
  Window(EventLoop &loop, const WindowOptions &options, MessageHandler handler);
  // Deliver a message to the handler now (the system's synchronous notifications).
  int64_t send(uint32_t id, uint64_t wparam = 0, int64_t lparam = 0) {
    return m_loop.send(m_handle, id, wparam, lparam);
  }
  void set_ime_composition(WideString text) { m_ime_composition = std::move(text); }
  // A child window whose parent went away lies nowhere until it is re-created.
  void detach_from_parent() { m_parent = 0; }

  // Back-end hooks, called with checked arguments: Area is non-empty and lies inside both the
  // client area and the picture placed at Origin.
  virtual void on_present(const PixelsView &pixels, IntPoint origin, const IntRect &area) = 0;
  // Pixels is not empty; Update.area is clipped to the picture (empty for all of it);
  // opacity() already gives Update.constant_alpha.
  virtual void on_present_layered(const PixelsView &pixels, const LayeredUpdate &update) = 0;
  // The options are checked (a child names a parent other than itself) and already stored
  // (kind(), flags(), parent(), owner() give the new values); false puts the old ones back.
  virtual bool on_recreate(const WindowOptions &options) = 0;
  virtual void on_opacity_changed() {}
  virtual void on_cursor_changed() {}
  virtual void on_ime_placement_changed() {}
  virtual void on_drop_target_changed() {}

private:
  EventLoop &m_loop;
  Handle m_handle = 0;
  WindowFlags m_flags;
  WindowKind m_kind;
  Handle m_parent;
  Handle m_owner;
  NativeWindow m_foreign_owner;
  PointerShape m_cursor = PointerShape::Arrow;
  uint8_t m_opacity = 255;
  ImePlacement m_ime_placement;
  WideString m_ime_composition;
  std::shared_ptr<DropTarget> m_drop_target;
  std::vector<IntRect> m_update;
  uint64_t m_invalidations = 0;
};

struct Monitor {
  IntRect bounds;
  IntRect work_area;
  bool primary = false;
};

// The text another program offers on the clipboard, or nothing (no text, no owner, or the
// owner did not answer in time).
using ClipboardReply = std::function<void(std::optional<WideString>)>;

class WindowSystem {
public:
  virtual ~WindowSystem();
  EventLoop &loop() const { return m_loop; }

  virtual std::unique_ptr<Window> create_window(const WindowOptions &options,
                                                MessageHandler handler) = 0;
  // Our window with this native id (top-level, child or popup); nullptr for another program's.
  virtual Window *find_window(NativeWindow native) const = 0;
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
  // The screen's logical resolution in pixels per inch: what the desktop sets for its fonts.
  virtual int pixels_per_inch() const { return 96; }
  // The wallpaper the desktop set on the screen's background, screen-sized; false when none
  // is known.
  virtual bool grab_wallpaper(PixelBuffer & /*out*/) const { return false; }
  // An icon in the notification area whose pointer input goes to Target (a loop target);
  // null when the desktop has no such area at all.
  virtual std::unique_ptr<TrayIcon> create_tray_icon(Handle /*target*/) { return nullptr; }
  // Names the wallpaper grab_wallpaper would read (the pixmap the desktop published); a new
  // value means a new picture. 0 when none is known.
  virtual uint64_t wallpaper_id() const { return 0; }

  // The clipboard's text. Setting it makes the program the clipboard's owner, serving the
  // text to other programs until another owner takes over. Texts from other programs are
  // cleaned and capped (platform/foreign_text.h); a request that the owner does not answer
  // in time gives nothing. Replies come on the loop, never inside the call.
  virtual void set_clipboard_text(WideStringView text) = 0;
  // Whether the clipboard offers text, as last learnt (asking never blocks).
  virtual bool clipboard_has_text() const = 0;
  virtual void request_clipboard_text(ClipboardReply reply) = 0;
  // The same, waiting for the reply while serving the loop (as process_messages does);
  // nothing when the loop is asked to quit meanwhile.
  std::optional<WideString> clipboard_text();

protected:
  explicit WindowSystem(EventLoop &loop) : m_loop(loop) {}

private:
  EventLoop &m_loop;
};

// How long another program may take to answer a clipboard or drag-data request.
inline constexpr Duration kForeignReplyTimeout = Millis(2000);
// How long one whole transfer from another program may take, however it is paced; and the
// least it must bring per second once it has run for a reply time-out.
inline constexpr Duration kForeignTransferLimit = 10 * kForeignReplyTimeout;
inline constexpr size_t kForeignTransferMinRate = 16 * 1024;

// The window system the program runs on, for routines that ask about the whole desktop; null
// when there is none (no display). Set at start-up; cleared when that system is destroyed.
WindowSystem *active_window_system();
void set_active_window_system(WindowSystem *system);

} // namespace plat
