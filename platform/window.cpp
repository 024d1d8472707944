#include "platform/window.h"

#include <atomic>

namespace plat {
namespace {
constexpr size_t kMaxUpdateRects = 32; // beyond this the region collapses to its bounds
std::atomic<WindowSystem *> g_active_system{nullptr};
} // namespace

WindowSystem::~WindowSystem() {
  WindowSystem *self = this;
  g_active_system.compare_exchange_strong(self, nullptr);
}

WindowSystem *ActiveWindowSystem() { return g_active_system.load(); }
void SetActiveWindowSystem(WindowSystem *system) { g_active_system.store(system); }

Window::Window(EventLoop &loop, const WindowOptions &options, MessageHandler handler)
    : m_loop(loop), m_flags(options.flags) {
  // The paint message validates the region once the handler is done, as the default
  // handling of the system does; a handler that invalidates again gets another one.
  m_handle = loop.create_target(
      [this, handler = std::move(handler)](const Message &message) -> int64_t {
        if (message.id != msg::Paint)
          return handler ? handler(message) : 0;
        const uint64_t serial = m_invalidations;
        const int64_t result = handler ? handler(message) : 0;
        if (m_invalidations == serial)
          validate();
        return result;
      },
      options.class_name);
}

Window::~Window() { m_loop.destroy_target(m_handle); }

void Window::invalidate() {
  invalidate(IntRect::FromSize(0, 0, client_size().width, client_size().height));
}

void Window::invalidate(const IntRect &rect) {
  const IntSize size = client_size();
  const IntRect clipped = rect.intersected(IntRect::FromSize(0, 0, size.width, size.height));
  if (clipped.empty())
    return;
  for (const IntRect &r : m_update)
    if (r.contains(clipped))
      return;
  std::erase_if(m_update, [&](const IntRect &r) { return clipped.contains(r); });
  m_update.push_back(clipped);
  ++m_invalidations;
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

void Window::validate() {
  m_update.clear();
  m_loop.cancel_paint(m_handle);
}

} // namespace plat
