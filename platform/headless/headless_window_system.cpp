#include "platform/headless/headless_window_system.h"

#include "platform/foreign_text.h"

#include <algorithm>

namespace plat {
namespace {

// Stacking groups, from the top.
int Layer(const Window &w) {
  if (w.kind() == WindowKind::Popup || HasFlag(w.flags(), WindowFlags::TopMost))
    return 0;
  return HasFlag(w.flags(), WindowFlags::BottomMost) ? 2 : 1;
}

constexpr int kMaxOwnerDepth = 16; // owner chains are short; this also stops cycles

} // namespace

HeadlessWindowSystem::HeadlessWindowSystem(EventLoop &loop, IntSize screen)
    : WindowSystem(loop), m_loop(loop) {
  const IntRect all = IntRect::FromSize(0, 0, screen.width, screen.height);
  m_monitors.push_back({all, all, true});
}

HeadlessWindowSystem::~HeadlessWindowSystem() {
  for (HeadlessTrayIcon *icon : m_tray_icons)
    icon->m_system = nullptr;
  for (HeadlessWindow *w : m_windows)
    w->m_system = nullptr;
  for (HeadlessWindow *w : m_children)
    w->m_system = nullptr;
}

std::unique_ptr<Window> HeadlessWindowSystem::create_window(const WindowOptions &options,
                                                            MessageHandler handler) {
  if (options.kind == WindowKind::Child && !by_handle(options.parent))
    return nullptr;
  auto window = std::make_unique<HeadlessWindow>(*this, m_loop, options, std::move(handler));
  window->m_native = next_native();
  if (options.kind == WindowKind::Child)
    m_children.push_back(window.get());
  else
    m_windows.push_back(window.get());
  return window;
}

Window *HeadlessWindowSystem::find_window(NativeWindow native) const {
  for (const auto *list : {&m_windows, &m_children})
    for (HeadlessWindow *w : *list)
      if (w->native_id() == native)
        return w;
  return nullptr;
}

HeadlessWindow *HeadlessWindowSystem::by_handle(Handle handle) const {
  if (handle == 0)
    return nullptr;
  for (const auto *list : {&m_windows, &m_children})
    for (HeadlessWindow *w : *list)
      if (w->handle() == handle)
        return w;
  return nullptr;
}

bool HeadlessWindowSystem::holds_focus(const HeadlessWindow *window) const {
  const HeadlessWindow *f = m_focus;
  for (int depth = 0; f && depth < 64; ++depth) {
    if (f == window)
      return true;
    f = f->kind() == WindowKind::Child ? by_handle(f->parent()) : nullptr;
  }
  return false;
}

HeadlessWindow *HeadlessWindowSystem::top_level_of(HeadlessWindow *window) const {
  for (int depth = 0; window && window->kind() == WindowKind::Child; ++depth)
    window = depth < 64 ? by_handle(window->parent()) : nullptr;
  return window;
}

void HeadlessWindowSystem::forget(HeadlessWindow *window) {
  std::erase(m_windows, window);
  std::erase(m_children, window);
  if (m_focus == window) {
    m_focus = nullptr;
    if (HeadlessWindow *top = top_level_of(window); top && top != window)
      m_focus = top; // the focus falls back to the window that held the child
  }
  if (m_capture == window)
    m_capture = nullptr;
  for (HeadlessWindow *child : m_children)
    if (child->parent() == window->handle())
      child->detach_from_parent();
}

void HeadlessWindowSystem::set_focus(HeadlessWindow *window, uint32_t how) {
  if (window == m_focus)
    return;
  HeadlessWindow *old = m_focus;
  HeadlessWindow *old_top = top_level_of(old), *new_top = top_level_of(window);
  const NativeWindow previous_foreign = m_foreign_focus;
  m_focus = window;
  m_foreign_focus = 0;
  if (old_top != new_top) {
    if (old_top)
      m_loop.post(old_top->handle(), msg::Activate, wa::Inactive,
                  static_cast<int64_t>(new_top ? new_top->native_id() : 0));
    if (new_top)
      m_loop.post(new_top->handle(), msg::Activate, how,
                  static_cast<int64_t>(old_top ? old_top->native_id() : previous_foreign));
  }
  if (old)
    m_loop.post(old->handle(), msg::KillFocus, window ? window->handle() : 0);
  if (window)
    m_loop.post(window->handle(), msg::SetFocus, old ? old->handle() : 0);
}

void HeadlessWindowSystem::activate_foreign(NativeWindow window) {
  HeadlessWindow *old = m_focus;
  HeadlessWindow *old_top = top_level_of(old);
  m_focus = nullptr;
  m_foreign_focus = window;
  if (old_top)
    m_loop.post(old_top->handle(), msg::Activate, wa::Inactive, static_cast<int64_t>(window));
  if (old)
    m_loop.post(old->handle(), msg::KillFocus, 0);
}

bool HeadlessWindowSystem::is_key_down(int vk) const {
  return vk >= 0 && vk < 256 && m_keys[static_cast<size_t>(vk)];
}

std::vector<const HeadlessWindow *> HeadlessWindowSystem::stacking_order() const {
  std::vector<const HeadlessWindow *> order;
  auto add_children = [&](auto &self, const HeadlessWindow *parent, int depth) -> void {
    if (depth > 64)
      return;
    for (const HeadlessWindow *child : m_children)
      if (child->parent() == parent->handle() && child->shown()) {
        order.push_back(child);
        self(self, child, depth + 1);
      }
  };
  for (int layer = 2; layer >= 0; --layer)
    for (const HeadlessWindow *w : m_windows)
      if (Layer(*w) == layer && w->shown()) {
        order.push_back(w);
        add_children(add_children, w, 0);
      }
  return order;
}

bool HeadlessWindowSystem::grab_screen(const IntRect &area, PixelBuffer &out) const {
  if (area.empty())
    return false;
  out = PixelBuffer(area.width(), area.height(), 0xFF000000u);
  for (const HeadlessWindow *w : stacking_order()) { // bottom to top; opaque copy, no blending
    if (w->presented().empty())
      continue;
    const IntRect b = w->screen_bounds();
    IntRect part = area.intersected(b);
    for (const HeadlessWindow *p = by_handle(w->parent()); p; p = by_handle(p->parent()))
      part = part.intersected(p->screen_bounds()); // children are clipped to their parents
    for (int y = part.top; y < part.bottom; ++y)
      for (int x = part.left; x < part.right; ++x) {
        const int sx = x - b.left, sy = y - b.top;
        if (sx < w->presented().width && sy < w->presented().height)
          out.at(x - area.left, y - area.top) = w->presented().at(sx, sy) | 0xFF000000u;
      }
  }
  return true;
}

HeadlessWindow *HeadlessWindowSystem::child_at(HeadlessWindow *parent, IntPoint screen) const {
  for (int depth = 0; depth < 64; ++depth) {
    HeadlessWindow *hit = nullptr;
    for (auto it = m_children.rbegin(); it != m_children.rend() && !hit; ++it)
      if ((*it)->parent() == parent->handle() && (*it)->shown() &&
          !HasFlag((*it)->flags(), WindowFlags::ClickThrough) &&
          (*it)->screen_bounds().contains(screen))
        hit = *it;
    if (!hit)
      break;
    parent = hit;
  }
  return parent;
}

HeadlessWindow *HeadlessWindowSystem::window_at(IntPoint screen) const {
  for (int wanted = 0; wanted < 3; ++wanted)
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
      if (Layer(**it) == wanted && (*it)->shown() &&
          !HasFlag((*it)->flags(), WindowFlags::ClickThrough) && (*it)->bounds().contains(screen))
        return child_at(*it, screen);
  return nullptr;
}

HeadlessWindow *HeadlessWindowSystem::drop_window_at(IntPoint screen) const {
  HeadlessWindow *w = window_at(screen);
  for (int depth = 0; w && !w->drop_target() && depth < 64; ++depth)
    w = w->kind() == WindowKind::Child ? by_handle(w->parent()) : nullptr;
  return w;
}

HeadlessWindow *HeadlessWindowSystem::key_target() const {
  HeadlessWindow *target = m_focus;
  HeadlessWindow *top = top_level_of(target);
  for (int depth = 0; top && depth < kMaxOwnerDepth; ++depth) {
    // The popup opened last over this window takes its keys.
    HeadlessWindow *popup = nullptr;
    for (HeadlessWindow *w : m_windows)
      if (w->kind() == WindowKind::Popup && w->shown() && w->owner() == top->handle() &&
          (!popup || w->m_shown_at > popup->m_shown_at))
        popup = w;
    if (!popup)
      break;
    target = top = popup;
  }
  return target;
}

void HeadlessWindowSystem::raise(HeadlessWindow *window) {
  // The owner comes up with what it owns, this window on top of the group.
  HeadlessWindow *first = window;
  for (int depth = 0; depth < kMaxOwnerDepth; ++depth) {
    HeadlessWindow *owner =
        window->kind() == WindowKind::Child ? nullptr : by_handle(first->owner());
    if (!owner)
      break;
    first = owner;
  }
  if (first != window)
    raise_group(first);
  raise_group(window);
}

void HeadlessWindowSystem::raise_group(HeadlessWindow *window) {
  auto raise_one = [&](auto &self, HeadlessWindow *w, int depth) -> void {
    auto &list = w->kind() == WindowKind::Child ? m_children : m_windows;
    std::erase(list, w);
    list.push_back(w);
    if (depth >= kMaxOwnerDepth || w->kind() == WindowKind::Child)
      return;
    const std::vector<HeadlessWindow *> snapshot = m_windows;
    for (HeadlessWindow *owned : snapshot)
      if (owned != w && owned->owner() == w->handle())
        self(self, owned, depth + 1);
  };
  raise_one(raise_one, window, 0);
}

NativeWindow HeadlessWindowSystem::window_under_cursor() const {
  HeadlessWindow *w = top_level_of(window_at(m_cursor));
  return w ? w->native_id() : 0;
}

NativeWindow HeadlessWindowSystem::foreground_window() const {
  if (HeadlessWindow *top = top_level_of(m_focus))
    return top->native_id();
  return m_foreign_focus;
}

bool HeadlessWindowSystem::grab_wallpaper(PixelBuffer &out) const {
  if (m_wallpaper.empty())
    return false;
  out = m_wallpaper;
  return true;
}

PointerShape HeadlessWindowSystem::cursor_shape() const {
  const HeadlessWindow *w = mouse_target(m_cursor);
  return w ? w->cursor() : PointerShape::Arrow;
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
  const IntRect b = target->screen_bounds();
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
  HeadlessWindow *w = m_capture ? nullptr : window_at(screen);
  if (w && w->kind() != WindowKind::Popup && !HasFlag(w->flags(), WindowFlags::NoActivate))
    set_focus(w, wa::ClickActive);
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
  HeadlessWindow *target = key_target();
  if (!target)
    return;
  const bool alt = m_keys[key::Menu];
  m_loop.post(target->handle(), alt ? msg::SysKeyDown : msg::KeyDown, static_cast<uint64_t>(vk),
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
  HeadlessWindow *target = key_target();
  if (!target)
    return;
  const bool alt = m_keys[key::Menu] || vk == key::Menu;
  m_loop.post(target->handle(), alt ? msg::SysKeyUp : msg::KeyUp, static_cast<uint64_t>(vk),
              PackKeyInfo(false, true));
}

void HeadlessWindowSystem::type_text(WideStringView text) {
  HeadlessWindow *target = key_target();
  if (!target)
    return;
  for (WideChar c : text)
    m_loop.post(target->handle(), msg::Char, c, PackKeyInfo(true, false));
}

// --- input method --------------------------------------------------------------------------

void HeadlessWindowSystem::ime_start() {
  if (HeadlessWindow *target = key_target()) {
    target->set_ime_composition({});
    m_loop.post(target->handle(), msg::ImeStartComposition);
  }
}

void HeadlessWindowSystem::ime_compose(WideStringView text) {
  if (HeadlessWindow *target = key_target()) {
    target->set_ime_composition(clean_foreign_wide(text));
    m_loop.post(target->handle(), msg::ImeComposition, 0, ime::CompStr);
  }
}

void HeadlessWindowSystem::ime_commit(WideStringView text) {
  HeadlessWindow *target = key_target();
  if (!target)
    return;
  target->set_ime_composition({});
  for (WideChar c : clean_foreign_wide(text))
    m_loop.post(target->handle(), msg::Char, c, PackKeyInfo(true, false));
  m_loop.post(target->handle(), msg::ImeEndComposition);
}

// --- drags from other programs -------------------------------------------------------------

DropEffect HeadlessWindowSystem::drag_enter(const DropData &data, IntPoint screen) {
  if (m_dragging)
    drag_leave();
  m_dragging = true;
  m_drag_target = 0;
  m_drag_data = {};
  for (const WideString &file : data.files) {
    if (m_drag_data.files.size() >= kMaxDroppedFiles)
      break;
    WideString path = clean_foreign_wide(file, kMaxPathBytes);
    if (!path.empty())
      m_drag_data.files.push_back(std::move(path));
  }
  m_drag_data.text = clean_foreign_wide(data.text);
  return drag_over(screen);
}

DropEffect HeadlessWindowSystem::drag_over(IntPoint screen) {
  if (!m_dragging || m_drag_data.empty())
    return DropEffect::NoEffect;
  m_cursor = screen;
  HeadlessWindow *w = drop_window_at(screen);
  const Handle now = w ? w->handle() : 0;
  if (now != m_drag_target) {
    if (HeadlessWindow *old = by_handle(m_drag_target))
      if (auto target = old->drop_target_ref())
        target->drag_leave();
    m_drag_target = now;
    w = by_handle(now); // the leave handler may have freed it
    if (!w)
      return DropEffect::NoEffect;
    if (auto target = w->drop_target_ref())
      return target->drag_enter(m_drag_data, screen, mouse_flags());
    return DropEffect::NoEffect;
  }
  if (!w)
    return DropEffect::NoEffect;
  auto target = w->drop_target_ref();
  return target ? target->drag_over(m_drag_data, screen, mouse_flags()) : DropEffect::NoEffect;
}

void HeadlessWindowSystem::drag_leave() {
  if (!m_dragging)
    return;
  HeadlessWindow *w = by_handle(m_drag_target);
  m_dragging = false;
  m_drag_target = 0;
  if (w)
    if (auto target = w->drop_target_ref())
      target->drag_leave();
}

bool HeadlessWindowSystem::drop(IntPoint screen) {
  if (!m_dragging)
    return false;
  if (m_drag_data.empty()) {
    m_dragging = false;
    return false;
  }
  if (drag_over(screen) == DropEffect::NoEffect) {
    drag_leave();
    return false;
  }
  HeadlessWindow *w = by_handle(m_drag_target);
  m_dragging = false;
  m_drag_target = 0;
  auto target = w ? w->drop_target_ref() : nullptr;
  if (!target)
    return false;
  target->drop(m_drag_data, screen, mouse_flags());
  return true;
}

// --- clipboard -----------------------------------------------------------------------------

void HeadlessWindowSystem::set_clipboard_text(WideStringView text) {
  m_clipboard_ours = true;
  m_clipboard = WideString(text);
  m_foreign_clipboard.reset();
  m_clipboard_stalled = false;
}

void HeadlessWindowSystem::set_foreign_clipboard(std::optional<WideString> text) {
  m_clipboard_ours = false;
  m_clipboard.clear();
  m_foreign_clipboard = std::move(text);
  m_clipboard_stalled = false;
}

bool HeadlessWindowSystem::clipboard_has_text() const {
  if (m_clipboard_ours)
    return !m_clipboard.empty();
  return !m_clipboard_stalled && m_foreign_clipboard.has_value();
}

void HeadlessWindowSystem::request_clipboard_text(ClipboardReply reply) {
  if (!reply)
    return;
  if (!m_clipboard_ours && m_clipboard_stalled) {
    m_loop.start_one_shot(kForeignReplyTimeout, [reply] { reply(std::nullopt); });
    return;
  }
  std::optional<WideString> text;
  if (m_clipboard_ours)
    text = m_clipboard;
  else if (m_foreign_clipboard)
    text = clean_foreign_wide(*m_foreign_clipboard);
  m_loop.post_task([reply, text = std::move(text)] { reply(text); });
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

IntRect HeadlessWindow::screen_bounds() const {
  IntRect b = m_bounds;
  const Window *p =
      m_system && kind() == WindowKind::Child ? m_system->by_handle(parent()) : nullptr;
  for (int depth = 0; p && depth < 64; ++depth) {
    const IntRect pb = p->bounds();
    b = IntRect::FromSize(b.left + pb.left, b.top + pb.top, b.width(), b.height());
    p = p->kind() == WindowKind::Child ? m_system->by_handle(p->parent()) : nullptr;
  }
  return b;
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
  if (!m_system)
    return;
  if (visible) {
    m_shown_at = ++m_system->m_show_serial;
    m_system->raise(this);
    invalidate();
    if (kind() == WindowKind::TopLevel && !HasFlag(flags(), WindowFlags::NoActivate))
      m_system->set_focus(this);
    return;
  }
  if (m_system->m_capture == this)
    m_system->m_capture = nullptr;
  // Hiding a window takes the focus from it and from what lies inside it; a hidden child
  // hands it to its top-level window.
  if (m_system->holds_focus(this)) {
    HeadlessWindow *top = m_system->top_level_of(this);
    m_system->set_focus(top != this ? top : nullptr);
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
  if (!m_system || !m_visible || kind() == WindowKind::Popup)
    return false;
  if (HeadlessWindow *top = m_system->top_level_of(this))
    m_system->raise(top);
  m_system->set_focus(this);
  return true;
}

bool HeadlessWindow::on_recreate(const WindowOptions &options) {
  if (!m_system)
    return false;
  if (options.kind == WindowKind::Child) {
    // The new parent must be live and must not lie inside this window.
    const HeadlessWindow *p = m_system->by_handle(options.parent);
    for (int depth = 0; p && depth < 64; ++depth) {
      if (p == this)
        return false;
      p = p->kind() == WindowKind::Child ? m_system->by_handle(p->parent()) : nullptr;
    }
    if (!m_system->by_handle(options.parent))
      return false;
  }
  if (m_system->m_capture == this)
    m_system->m_capture = nullptr;
  m_native = m_system->next_native();
  ++m_recreate_count;
  m_title = options.title;
  // The new kind decides the list; the base stores it once this returns, so place by options.
  std::erase(m_system->m_windows, this);
  std::erase(m_system->m_children, this);
  (options.kind == WindowKind::Child ? m_system->m_children : m_system->m_windows).push_back(this);
  set_bounds(options.bounds);
  return true;
}

void HeadlessWindow::resize_picture() {
  const int w = m_bounds.width(), h = m_bounds.height();
  if (m_presented.width != w || m_presented.height != h) {
    PixelBuffer resized(w, h);
    for (int y = 0; y < std::min(h, m_presented.height); ++y)
      for (int x = 0; x < std::min(w, m_presented.width); ++x)
        resized.at(x, y) = m_presented.at(x, y);
    m_presented = std::move(resized);
  }
}

void HeadlessWindow::log_present(const PresentRecord &record) {
  ++m_present_count;
  if (m_presents.capacity() < kPresentLog)
    m_presents.reserve(kPresentLog);
  if (m_presents.size() == kPresentLog)
    m_presents.erase(m_presents.begin()); // a few hundred bytes moved, nothing allocated
  m_presents.push_back(record);
}

void HeadlessWindow::on_present(const PixelsView &pixels, IntPoint origin, const IntRect &area) {
  resize_picture();
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      m_presented.at(x, y) = pixels.at(x - origin.x, y - origin.y);
  log_present({area, false, opacity(), m_bounds});
}

void HeadlessWindow::on_present_layered(const PixelsView &pixels, const LayeredUpdate &update) {
  const IntPoint at = update.position.value_or(IntPoint{m_bounds.left, m_bounds.top});
  const IntRect wanted = IntRect::FromSize(at.x, at.y, pixels.width, pixels.height);
  const bool resized = wanted.width() != m_bounds.width() || wanted.height() != m_bounds.height();
  set_bounds(wanted);
  resize_picture();
  const IntRect area = update.area.empty() || resized
                           ? IntRect::FromSize(0, 0, pixels.width, pixels.height)
                           : update.area;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      m_presented.at(x, y) = pixels.at(x, y);
  log_present({area, true, opacity(), m_bounds});
}

// --- the notification area ------------------------------------------------------------------

HeadlessTrayIcon::HeadlessTrayIcon(HeadlessWindowSystem &system, Handle target)
    : m_system(&system), m_target(target) {}

HeadlessTrayIcon::~HeadlessTrayIcon() {
  if (m_system)
    std::erase(m_system->m_tray_icons, this);
}

bool HeadlessTrayIcon::docked() const { return m_visible && m_system && m_system->tray_host(); }

std::unique_ptr<TrayIcon> HeadlessWindowSystem::create_tray_icon(Handle target) {
  auto icon = std::make_unique<HeadlessTrayIcon>(*this, target);
  m_tray_icons.push_back(icon.get());
  return icon;
}

void HeadlessWindowSystem::tray_mouse(size_t index, uint32_t id, IntPoint screen) {
  if (index >= m_tray_icons.size() || !m_tray_icons[index]->docked())
    return;
  m_cursor = screen;
  m_loop.post(m_tray_icons[index]->target(), id, mouse_flags(), PackPoint(screen.x, screen.y));
}

} // namespace plat
