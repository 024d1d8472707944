// Window state on X11: above/below and taskbar state through the window manager (EWMH), the
// border (Motif hints), the input shape for click-through (XFixes), the focus hint,
// activation and its reports, drop awareness, and our own stacking (top-most windows, popups,
// owned windows over their owners) when no window manager runs.

#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_properties.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace plat::x11 {
namespace {

constexpr long kStateRemove = 0, kStateAdd = 1;
constexpr long kSourceApplication = 1, kSourcePager = 2;
constexpr long kXdndVersion = 5;

WindowFlags Changed(WindowFlags a, WindowFlags b) {
  return static_cast<WindowFlags>(static_cast<uint32_t>(a) ^ static_cast<uint32_t>(b));
}

} // namespace

void X11Window::set_flags(WindowFlags flags) {
  const WindowFlags changed = Changed(flags, this->flags());
  Window::set_flags(flags);
  apply_flags(changed);
}

void X11Window::apply_flags(WindowFlags changed) {
  if (!m_xid)
    return;
  Display *dpy = m_system.display();
  const WindowFlags now = flags();
  if (HasFlag(changed, WindowFlags::ClickThrough)) {
    // An empty input shape lets every pointer event through to what lies below; None gives
    // the window its whole area back.
    if (HasFlag(now, WindowFlags::ClickThrough)) {
      const XserverRegion empty = XFixesCreateRegion(dpy, nullptr, 0);
      XFixesSetWindowShapeRegion(dpy, m_xid, ShapeInput, 0, 0, empty);
      XFixesDestroyRegion(dpy, empty);
    } else {
      XFixesSetWindowShapeRegion(dpy, m_xid, ShapeInput, 0, 0, None);
    }
  }
  if (kind() == WindowKind::Child) {
    XFlush(dpy);
    return; // the rest is for windows the desktop manages
  }
  const WindowFlags states = WindowFlags::TopMost | WindowFlags::BottomMost |
                             WindowFlags::ToolWindow | WindowFlags::FullScreen;
  if (HasFlag(changed, states)) {
    // The property is what a window manager reads when the window is mapped.
    std::vector<Atom> list;
    if (HasFlag(now, WindowFlags::TopMost))
      list.push_back(m_system.atom("_NET_WM_STATE_ABOVE"));
    if (HasFlag(now, WindowFlags::BottomMost))
      list.push_back(m_system.atom("_NET_WM_STATE_BELOW"));
    if (HasFlag(now, WindowFlags::ToolWindow)) {
      list.push_back(m_system.atom("_NET_WM_STATE_SKIP_TASKBAR"));
      list.push_back(m_system.atom("_NET_WM_STATE_SKIP_PAGER"));
    }
    if (HasFlag(now, WindowFlags::FullScreen))
      list.push_back(m_system.atom("_NET_WM_STATE_FULLSCREEN"));
    XChangeProperty(dpy, m_xid, m_system.atoms().NET_WM_STATE, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(list.data()),
                    static_cast<int>(list.size()));
    // A mapped window asks the window manager instead.
    auto request = [&](WindowFlags flag, const char *first, const char *second) {
      if (!m_visible || !HasFlag(changed, flag))
        return;
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = m_xid;
      e.xclient.message_type = m_system.atoms().NET_WM_STATE;
      e.xclient.format = 32;
      e.xclient.data.l[0] = HasFlag(now, flag) ? kStateAdd : kStateRemove;
      e.xclient.data.l[1] = static_cast<long>(m_system.atom(first));
      e.xclient.data.l[2] = second ? static_cast<long>(m_system.atom(second)) : 0;
      e.xclient.data.l[3] = kSourceApplication;
      XSendEvent(dpy, m_system.root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
                 &e);
    };
    request(WindowFlags::TopMost, "_NET_WM_STATE_ABOVE", nullptr);
    request(WindowFlags::BottomMost, "_NET_WM_STATE_BELOW", nullptr);
    request(WindowFlags::ToolWindow, "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER");
    request(WindowFlags::FullScreen, "_NET_WM_STATE_FULLSCREEN", nullptr);
    if (m_visible && !m_system.has_window_manager()) {
      if (HasFlag(changed, WindowFlags::BottomMost) && HasFlag(now, WindowFlags::BottomMost))
        XLowerWindow(dpy, m_xid);
      m_system.restack();
    }
  }
  if (HasFlag(changed, WindowFlags::Borderless)) {
    // Motif hints: the decorations field alone, all off or all on. Window managers follow a
    // change of it while the window is mapped.
    const bool bare = HasFlag(now, WindowFlags::Borderless) || kind() == WindowKind::Popup;
    const long motif[5] = {2 /* decorations field */, 0, bare ? 0 : 1, 0, 0};
    const Atom hints = m_system.atoms().MOTIF_WM_HINTS;
    XChangeProperty(dpy, m_xid, hints, hints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(motif), 5);
  }
  if (HasFlag(changed, WindowFlags::NoActivate)) {
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input =
        HasFlag(now, WindowFlags::NoActivate) || kind() == WindowKind::Popup ? False : True;
    XSetWMHints(dpy, m_xid, &hints);
  }
  XFlush(dpy);
}

bool X11Window::activate() {
  if (!m_xid || !m_visible || kind() == WindowKind::Popup)
    return false;
  Display *dpy = m_system.display();
  X11Window *top = m_system.top_level_of(this);
  if (!top || !top->m_visible)
    return false;
  m_system.raise_with_owners(top);
  if (m_system.has_window_manager()) {
    // As a pager asks: window managers grant it without focus-stealing prevention.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = top->m_xid;
    e.xclient.message_type = m_system.atoms().NET_ACTIVE_WINDOW;
    e.xclient.format = 32;
    e.xclient.data.l[0] = kSourcePager;
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, m_system.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    if (top != this)
      XSetInputFocus(dpy, m_xid, RevertToParent, CurrentTime);
  } else {
    XSetInputFocus(dpy, m_xid, RevertToParent, CurrentTime);
  }
  m_system.restack();
  // The window manager answers in its own time; give it a moment.
  for (int i = 0; i < 20; ++i) {
    XSync(dpy, False);
    if (m_system.foreground_window() == top->m_xid)
      return true;
    usleep(5000);
  }
  return false;
}

void X11WindowSystem::raise_with_owners(X11Window *window) {
  // The owner and what it owns come up together, as one group, with this window on top of it
  // (restack puts the owned windows back right above their owners).
  X11Window *first = window;
  for (int depth = 0; depth < 16; ++depth) {
    X11Window *owner = by_handle(first->owner());
    if (!owner || !owner->mapped())
      break;
    first = owner;
  }
  if (first != window && !has_window_manager())
    XRaiseWindow(m_display, first->xid());
  XRaiseWindow(m_display, window->xid());
}

void X11WindowSystem::restack() {
  std::vector<X11Window *> shown;
  for (const auto &[xid, w] : m_windows)
    if (w->kind() != WindowKind::Child && w->mapped())
      shown.push_back(w);
  std::sort(shown.begin(), shown.end(),
            [](const X11Window *a, const X11Window *b) { return a->shown_at() < b->shown_at(); });
  if (!has_window_manager()) {
    // Each owned window goes right above its owner (after the ones placed before it), then
    // top-most windows rise above the rest, with what they own.
    auto place_owned = [&](auto &self, X11Window *owner, ::Window above, int depth) -> ::Window {
      if (depth > 16)
        return above;
      for (X11Window *owned : owned_by(owner)) {
        if (!owned->mapped() || owned->kind() == WindowKind::Popup)
          continue;
        XWindowChanges changes{};
        changes.sibling = above;
        changes.stack_mode = Above;
        XConfigureWindow(m_display, owned->xid(), CWSibling | CWStackMode, &changes);
        above = self(self, owned, owned->xid(), depth + 1);
      }
      return above;
    };
    for (X11Window *w : shown)
      if (w->owner() == 0 && w->kind() == WindowKind::TopLevel &&
          !HasFlag(w->flags(), WindowFlags::TopMost))
        place_owned(place_owned, w, w->xid(), 0);
    for (X11Window *w : shown)
      if (w->kind() == WindowKind::TopLevel && HasFlag(w->flags(), WindowFlags::TopMost)) {
        XRaiseWindow(m_display, w->xid());
        place_owned(place_owned, w, w->xid(), 0);
      }
  }
  // Popups are not managed: they rise above everything themselves, the last opened on top.
  for (X11Window *w : shown)
    if (w->kind() == WindowKind::Popup)
      XRaiseWindow(m_display, w->xid());
  XFlush(m_display);
}

void X11WindowSystem::update_activation(bool by_click) {
  NativeWindow now = 0;
  if (has_window_manager()) {
    const auto active = read_longs(m_display, root(), m_atoms.NET_ACTIVE_WINDOW, XA_WINDOW, 1);
    now = active.empty() ? 0 : active[0];
    if (X11Window *w = by_xid(static_cast<::Window>(now)))
      now = top_level_of(w) ? top_level_of(w)->xid() : 0;
  } else {
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    if (focus != None && focus != PointerRoot && focus != root()) {
      if (X11Window *w = by_xid(focus))
        now = top_level_of(w) ? top_level_of(w)->xid() : 0;
      else
        now = top_level_of(focus);
    }
  }
  if (now == m_active)
    return;
  const NativeWindow old = m_active;
  m_active = now;
  if (X11Window *o = by_xid(static_cast<::Window>(old)))
    m_loop.post(o->handle(), msg::Activate, wa::Inactive, static_cast<int64_t>(now));
  if (X11Window *n = by_xid(static_cast<::Window>(now)))
    m_loop.post(n->handle(), msg::Activate, by_click ? wa::ClickActive : wa::Active,
                static_cast<int64_t>(old));
}

void X11WindowSystem::update_drop_awareness(X11Window *window) {
  X11Window *top = top_level_of(window);
  if (!top || !top->xid())
    return;
  bool any = false;
  for (const auto &[xid, w] : m_windows)
    if (w->drop_target() && top_level_of(w) == top)
      any = true;
  if (any) {
    const long version = kXdndVersion;
    XChangeProperty(m_display, top->xid(), m_atoms.XdndAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&version), 1);
  } else {
    XDeleteProperty(m_display, top->xid(), m_atoms.XdndAware);
  }
  XFlush(m_display);
}

} // namespace plat::x11
