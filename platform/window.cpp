/*
 * Holds the parts of windows that do not depend on the display system. Window checks and clips its
 * arguments, stores the new state and then calls a back-end hook, so a hook can read the current
 * values from the window. Invalidated rectangles gather in an update region and ask the loop for a
 * paint; the message wrapper clears the region after the handler has drawn. WindowSystem adds a
 * waiting clipboard read and the process-wide pointer to the active system.
 */
#include "platform/window.h"

#include <atomic>

namespace plat {
namespace {
constexpr size_t kMaxUpdateRects = 32; // beyond this the region collapses to its bounds
std::atomic<WindowSystem *> g_active_system{nullptr};
} // namespace

// The exchange clears the pointer only when it still names this system, so destroying one system
// leaves another active one registered.
WindowSystem::~WindowSystem() {
  WindowSystem *self = this;
  g_active_system.compare_exchange_strong(self, nullptr);
}

WindowSystem *active_window_system() { return g_active_system.load(); }
void set_active_window_system(WindowSystem *system) { g_active_system.store(system); }

std::optional<WideString> WindowSystem::clipboard_text() {
  struct Wait {
    bool done = false;
    std::optional<WideString> text;
  };
  // The callback shares ownership of this state. When the loop quits first, this function returns
  // while the request may still be pending, and a late reply then writes to live memory.
  auto wait = std::make_shared<Wait>();
  request_clipboard_text([wait](std::optional<WideString> text) {
    wait->done = true;
    wait->text = std::move(text);
  });
  // The request times out on the loop's clock, so this ends even when the owner never answers.
  while (!wait->done && !m_loop.quit_requested())
    m_loop.run_for(Millis(5));
  return wait->done ? std::move(wait->text) : std::nullopt;
}

Window::Window(EventLoop &loop, const WindowOptions &options, MessageHandler handler)
    : m_loop(loop), m_flags(options.flags), m_kind(options.kind), m_parent(options.parent),
      m_owner(options.owner), m_foreign_owner(options.foreign_owner) {
  // The paint message validates the region once the handler is done, as the default
  // handling of the system does; a handler that invalidates again gets another one.
  m_handle = loop.create_target(
      [this, handler = std::move(handler)](const Message &message) -> int64_t {
        if (message.id != msg::Paint)
          return handler ? handler(message) : 0;
        // Compares the count before and after the handler. If it was 5 and the handler added a
        // rectangle, it is now 6, and the region stays for the next paint.
        const uint64_t serial = m_invalidations;
        const int64_t result = handler ? handler(message) : 0;
        if (m_invalidations == serial)
          validate();
        return result;
      },
      options.class_name);
}

Window::~Window() { m_loop.destroy_target(m_handle); }

// Stores the new state, lets the back end build from it and rolls back on failure. A child needs a
// parent other than itself, and its owners are cleared; other kinds get no parent.
bool Window::recreate(const WindowOptions &options) {
  if (options.kind == WindowKind::Child && (options.parent == 0 || options.parent == m_handle))
    return false;
  // The back end reads the new state while it builds the new window; a failure puts the old
  // state back.
  const WindowFlags flags = m_flags;
  const WindowKind kind = m_kind;
  const Handle parent = m_parent, owner = m_owner;
  const NativeWindow foreign_owner = m_foreign_owner;
  const bool child = options.kind == WindowKind::Child;
  m_flags = options.flags;
  m_kind = options.kind;
  m_parent = child ? options.parent : 0;
  m_owner = child ? 0 : options.owner;
  m_foreign_owner = child ? 0 : options.foreign_owner;
  if (!on_recreate(options)) {
    m_flags = flags;
    m_kind = kind;
    m_parent = parent;
    m_owner = owner;
    m_foreign_owner = foreign_owner;
    return false;
  }
  // Nothing has been drawn in the new native window yet, so the whole client area needs painting.
  invalidate();
  return true;
}

void Window::set_cursor(PointerShape shape) {
  if (shape == m_cursor)
    return;
  m_cursor = shape;
  on_cursor_changed();
}

void Window::set_ime_placement(const ImePlacement &placement) {
  if (placement == m_ime_placement)
    return;
  m_ime_placement = placement;
  on_ime_placement_changed();
}

// Replacing null with null does nothing; otherwise the hook runs after the swap and sees the new
// target.
void Window::set_drop_target(std::unique_ptr<DropTarget> target) {
  if (!target && !m_drop_target)
    return;
  m_drop_target = std::move(target);
  on_drop_target_changed();
}

void Window::present_at(const PixelsView &pixels, IntPoint origin, const IntRect &area) {
  if (pixels.empty() || pixels.stride < pixels.width)
    return;
  const IntSize size = client_size();
  const IntRect picture = IntRect::FromSize(origin.x, origin.y, pixels.width, pixels.height);
  // Keeps only what the area, the placed picture and the client area share. A 50-pixel-wide
  // picture at x = 80 in a 100-pixel-wide client shows 20 columns at most.
  const IntRect part =
      area.intersected(picture).intersected(IntRect::FromSize(0, 0, size.width, size.height));
  if (part.empty())
    return;
  on_present(pixels, origin, part);
}

void Window::present_layered(const PixelsView &pixels, const LayeredUpdate &update) {
  if (pixels.empty() || pixels.stride < pixels.width)
    return;
  LayeredUpdate checked = update;
  // An area that misses the picture says nothing useful: the whole picture goes out.
  checked.area = update.area.intersected(IntRect::FromSize(0, 0, pixels.width, pixels.height));
  // Stored before the hook runs, so a later set_opacity with the same value is a no-op.
  m_opacity = update.constant_alpha;
  on_present_layered(pixels, checked);
}

void Window::set_opacity(uint8_t constant_alpha) {
  if (constant_alpha == m_opacity)
    return;
  m_opacity = constant_alpha;
  on_opacity_changed();
}

void Window::invalidate() {
  invalidate(IntRect::FromSize(0, 0, client_size().width, client_size().height));
}

// Adds a rectangle to the update region, clipped to the client area. One that lies outside, or
// inside a rectangle already waiting, changes nothing.
void Window::invalidate(const IntRect &rect) {
  const IntSize size = client_size();
  const IntRect clipped = rect.intersected(IntRect::FromSize(0, 0, size.width, size.height));
  if (clipped.empty())
    return;
  for (const IntRect &r : m_update)
    if (r.contains(clipped))
      return;
  // Older rectangles that the new one covers are dropped, so no area is listed inside another.
  std::erase_if(m_update, [&](const IntRect &r) { return clipped.contains(r); });
  m_update.push_back(clipped);
  ++m_invalidations;
  // The 33rd rectangle replaces the list with one bounding rectangle. That may repaint more than
  // was asked, but never less, and keeps the scans above short.
  if (m_update.size() > kMaxUpdateRects) {
    const IntRect all = update_bounds();
    m_update.assign(1, all);
  }
  m_loop.request_paint(m_handle);
}

IntRect Window::update_bounds() const {
  IntRect all;
  for (const IntRect &r : m_update)
    all = all.united(r);
  return all;
}

// Empties the region and withdraws the pending paint request together, so no paint message arrives
// with nothing to draw.
void Window::validate() {
  m_update.clear();
  m_loop.cancel_paint(m_handle);
}

} // namespace plat
