#include "platform/headless/headless_window_system.h"

#include <algorithm>

namespace plat {

HeadlessWindowSystem::HeadlessWindowSystem(EventLoop &loop, IntSize screen) : m_loop(loop) {
  const IntRect all = IntRect::FromSize(0, 0, screen.width, screen.height);
  m_monitors.push_back({all, all, true});
}

HeadlessWindowSystem::~HeadlessWindowSystem() {
  for (HeadlessWindow *w : m_windows)
    w->m_system = nullptr;
}

std::unique_ptr<Window> HeadlessWindowSystem::create_window(const WindowOptions &options,
                                                            MessageHandler handler) {
  auto window = std::make_unique<HeadlessWindow>(*this, m_loop, options, std::move(handler));
  m_windows.push_back(window.get());
  return window;
}

void HeadlessWindowSystem::forget(HeadlessWindow *window) {
  std::erase(m_windows, window);
  if (m_focus == window)
    m_focus = nullptr;
  if (m_capture == window)
    m_capture = nullptr;
}

void HeadlessWindowSystem::set_focus(HeadlessWindow *window) {
  if (window == m_focus)
    return;
  HeadlessWindow *old = m_focus;
  m_focus = window;
  if (old)
    m_loop.post(old->handle(), msg::KillFocus, window ? window->handle() : 0);
  if (window)
    m_loop.post(window->handle(), msg::SetFocus, old ? old->handle() : 0);
}

bool HeadlessWindowSystem::is_key_down(int vk) const {
  return vk >= 0 && vk < 256 && m_keys[static_cast<size_t>(vk)];
}

bool HeadlessWindowSystem::grab_screen(const IntRect &area, PixelBuffer &out) const {
  if (area.empty())
    return false;
  out = PixelBuffer(area.width(), area.height(), 0xFF000000u);
  for (const HeadlessWindow *w : m_windows) { // bottom to top; opaque copy, no blending
    if (!w->visible() || w->presented().empty())
      continue;
    const IntRect b = w->bounds();
    const IntRect part = area.intersected(b);
    for (int y = part.top; y < part.bottom; ++y)
      for (int x = part.left; x < part.right; ++x) {
        const int sx = x - b.left, sy = y - b.top;
        if (sx < w->presented().width && sy < w->presented().height)
          out.at(x - area.left, y - area.top) = w->presented().at(sx, sy) | 0xFF000000u;
      }
  }
  return true;
}

HeadlessWindow *HeadlessWindowSystem::window_at(IntPoint screen) const {
  auto layer = [](const HeadlessWindow *w) {
    return HasFlag(w->flags(), WindowFlags::TopMost)      ? 0
           : HasFlag(w->flags(), WindowFlags::BottomMost) ? 2
                                                          : 1;
  };
  for (int wanted = 0; wanted < 3; ++wanted)
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
      if (layer(*it) == wanted && (*it)->visible() &&
          !HasFlag((*it)->flags(), WindowFlags::ClickThrough) && (*it)->bounds().contains(screen))
        return *it;
  return nullptr;
}

void HeadlessWindowSystem::raise(HeadlessWindow *window) {
  std::erase(m_windows, window);
  m_windows.push_back(window);
}

NativeWindow HeadlessWindowSystem::window_under_cursor() const {
  const HeadlessWindow *w = window_at(m_cursor);
  return w ? w->native_id() : 0;
}

NativeWindow HeadlessWindowSystem::foreground_window() const {
  return m_focus ? m_focus->native_id() : 0;
}

bool HeadlessWindowSystem::grab_wallpaper(PixelBuffer &out) const {
  if (m_wallpaper.empty())
    return false;
  out = m_wallpaper;
  return true;
}

HeadlessWindow *HeadlessWindowSystem::mouse_target(IntPoint screen) const {
  return m_capture ? m_capture : window_at(screen);
}

uint32_t HeadlessWindowSystem::mouse_flags() const {
  uint32_t flags = 0;
  if (m_keys[key::LButton])
    flags |= mk::LButton;
  if (m_keys[key::RButton])
    flags |= mk::RButton;
  if (m_keys[key::MButton])
    flags |= mk::MButton;
  if (m_keys[key::Shift])
    flags |= mk::Shift;
  if (m_keys[key::Control])
    flags |= mk::Control;
  return flags;
}

void HeadlessWindowSystem::post_mouse(uint32_t id, IntPoint screen, uint64_t extra_wparam) {
  m_cursor = screen;
  HeadlessWindow *target = mouse_target(screen);
  if (!target)
    return;
  const IntRect b = target->bounds();
  if (id == msg::MouseWheel) // wheel messages carry screen coordinates
    m_loop.post(target->handle(), id, extra_wparam | mouse_flags(), PackPoint(screen.x, screen.y));
  else
    m_loop.post(target->handle(), id, mouse_flags(),
                PackPoint(screen.x - b.left, screen.y - b.top));
}

namespace {
constexpr uint32_t kDown[3] = {msg::LButtonDown, msg::RButtonDown, msg::MButtonDown};
constexpr uint32_t kUp[3] = {msg::LButtonUp, msg::RButtonUp, msg::MButtonUp};
constexpr uint32_t kDouble[3] = {msg::LButtonDblClk, msg::RButtonDblClk, msg::MButtonDblClk};
constexpr int kButtonKey[3] = {key::LButton, key::RButton, key::MButton};
bool ValidButton(int b) { return b >= 0 && b < 3; }
} // namespace

void HeadlessWindowSystem::move_mouse(IntPoint screen) { post_mouse(msg::MouseMove, screen); }

void HeadlessWindowSystem::press_mouse(int button, IntPoint screen) {
  if (!ValidButton(button))
    return;
  m_keys[kButtonKey[button]] = true;
  if (HeadlessWindow *w = window_at(screen); w && !HasFlag(w->flags(), WindowFlags::NoActivate))
    set_focus(w);
  post_mouse(kDown[button], screen);
}

void HeadlessWindowSystem::release_mouse(int button, IntPoint screen) {
  if (!ValidButton(button))
    return;
  m_keys[kButtonKey[button]] = false;
  post_mouse(kUp[button], screen);
}

void HeadlessWindowSystem::double_click(int button, IntPoint screen) {
  if (!ValidButton(button))
    return;
  press_mouse(button, screen);
  release_mouse(button, screen);
  m_keys[kButtonKey[button]] = true;
  post_mouse(kDouble[button], screen);
  release_mouse(button, screen);
}

void HeadlessWindowSystem::wheel(int delta, IntPoint screen) {
  post_mouse(msg::MouseWheel, screen, PackWheel(delta, 0));
}

void HeadlessWindowSystem::key_down(int vk) {
  if (vk < 0 || vk >= 256)
    return;
  const bool was_down = m_keys[vk];
  m_keys[vk] = true;
  // The generic modifier follows its left/right keys, as the system reports both.
  if (vk == key::LShift || vk == key::RShift)
    m_keys[key::Shift] = true;
  if (vk == key::LControl || vk == key::RControl)
    m_keys[key::Control] = true;
  if (vk == key::LMenu || vk == key::RMenu)
    m_keys[key::Menu] = true;
  if (!m_focus)
    return;
  const bool alt = m_keys[key::Menu];
  m_loop.post(m_focus->handle(), alt ? msg::SysKeyDown : msg::KeyDown, static_cast<uint64_t>(vk),
              PackKeyInfo(true, was_down));
}

void HeadlessWindowSystem::key_up(int vk) {
  if (vk < 0 || vk >= 256)
    return;
  m_keys[vk] = false;
  if (vk == key::LShift || vk == key::RShift)
    m_keys[key::Shift] = m_keys[key::LShift] || m_keys[key::RShift];
  if (vk == key::LControl || vk == key::RControl)
    m_keys[key::Control] = m_keys[key::LControl] || m_keys[key::RControl];
  if (vk == key::LMenu || vk == key::RMenu)
    m_keys[key::Menu] = m_keys[key::LMenu] || m_keys[key::RMenu];
  if (!m_focus)
    return;
  const bool alt = m_keys[key::Menu] || vk == key::Menu;
  m_loop.post(m_focus->handle(), alt ? msg::SysKeyUp : msg::KeyUp, static_cast<uint64_t>(vk),
              PackKeyInfo(false, true));
}

void HeadlessWindowSystem::type_text(WideStringView text) {
  if (!m_focus)
    return;
  for (WideChar c : text)
    m_loop.post(m_focus->handle(), msg::Char, c, PackKeyInfo(true, false));
}

// --- windows -------------------------------------------------------------------------------

HeadlessWindow::HeadlessWindow(HeadlessWindowSystem &system, EventLoop &loop,
                               const WindowOptions &options, MessageHandler handler)
    : Window(loop, options, std::move(handler)), m_system(&system), m_bounds(options.bounds),
      m_title(options.title) {}

HeadlessWindow::~HeadlessWindow() {
  if (m_system)
    m_system->forget(this);
}

void HeadlessWindow::set_bounds(const IntRect &bounds) {
  if (bounds == m_bounds)
    return;
  const bool moved = bounds.left != m_bounds.left || bounds.top != m_bounds.top;
  const bool resized = bounds.width() != m_bounds.width() || bounds.height() != m_bounds.height();
  m_bounds = bounds;
  if (moved)
    send(msg::Move, 0, PackPoint(bounds.left, bounds.top));
  if (resized) {
    send(msg::Size, 0, PackPoint(bounds.width(), bounds.height()));
    invalidate();
  }
}

void HeadlessWindow::set_visible(bool visible) {
  if (visible == m_visible)
    return;
  m_visible = visible;
  send(msg::ShowWindow, visible ? 1 : 0);
  if (visible) {
    invalidate();
    if (m_system && !HasFlag(flags(), WindowFlags::NoActivate))
      m_system->set_focus(this);
  } else if (m_system && m_system->m_focus == this) {
    m_system->set_focus(nullptr);
  }
}

void HeadlessWindow::set_capture(bool capture) {
  if (!m_system)
    return;
  if (capture)
    m_system->m_capture = this;
  else if (m_system->m_capture == this)
    m_system->m_capture = nullptr;
}

bool HeadlessWindow::activate() {
  if (!m_system || !m_visible)
    return false;
  m_system->raise(this);
  m_system->set_focus(this);
  return true;
}

void HeadlessWindow::present(const PixelsView &pixels, const IntRect &area) {
  if (pixels.empty())
    return;
  const int w = m_bounds.width(), h = m_bounds.height();
  if (m_presented.width != w || m_presented.height != h)
    m_presented = PixelBuffer(w, h);
  const IntRect part = area.intersected(
      IntRect::FromSize(0, 0, std::min(w, pixels.width), std::min(h, pixels.height)));
  for (int y = part.top; y < part.bottom; ++y)
    for (int x = part.left; x < part.right; ++x)
      m_presented.at(x, y) = pixels.at(x, y);
  m_constant_alpha = 255;
  ++m_present_count;
}

void HeadlessWindow::present_layered(const PixelsView &pixels, uint8_t constant_alpha) {
  if (pixels.empty())
    return;
  m_presented = PixelBuffer(pixels.width, pixels.height);
  for (int y = 0; y < pixels.height; ++y)
    std::copy_n(pixels.data + static_cast<size_t>(y) * pixels.stride, pixels.width,
                m_presented.pixels.begin() + static_cast<ptrdiff_t>(y) * pixels.width);
  m_constant_alpha = constant_alpha;
  ++m_present_count;
}

} // namespace plat
