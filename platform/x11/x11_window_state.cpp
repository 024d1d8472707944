// Window state on X11: above/below and taskbar state through the window manager (EWMH), the
// input shape for click-through (XFixes), the focus hint, activation, and our own stacking of
// top-most windows when no window manager runs.

#include "platform/x11/x11_internal.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include <unistd.h>
#include <vector>

namespace plat::x11 {
namespace {

constexpr long kStateRemove = 0, kStateAdd = 1;
constexpr long kSourceApplication = 1, kSourcePager = 2;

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
  const WindowFlags states =
      WindowFlags::TopMost | WindowFlags::BottomMost | WindowFlags::ToolWindow;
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
    XChangeProperty(dpy, m_xid, m_system.atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(list.data()),
                    static_cast<int>(list.size()));
    // A mapped window asks the window manager instead.
    auto request = [&](WindowFlags flag, const char *first, const char *second) {
      if (!m_visible || !HasFlag(changed, flag))
        return;
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = m_xid;
      e.xclient.message_type = m_system.atom("_NET_WM_STATE");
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
    if (m_visible && !m_system.has_window_manager()) {
      if (HasFlag(changed, WindowFlags::BottomMost) && HasFlag(now, WindowFlags::BottomMost))
        XLowerWindow(dpy, m_xid);
      m_system.restack_topmost();
    }
  }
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
  if (HasFlag(changed, WindowFlags::NoActivate)) {
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = HasFlag(now, WindowFlags::NoActivate) ? False : True;
    XSetWMHints(dpy, m_xid, &hints);
  }
  XFlush(dpy);
}

bool X11Window::activate() {
  if (!m_xid || !m_visible)
    return false;
  Display *dpy = m_system.display();
  XRaiseWindow(dpy, m_xid);
  if (m_system.has_window_manager()) {
    // As a pager asks: window managers grant it without focus-stealing prevention.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = m_xid;
    e.xclient.message_type = m_system.atom("_NET_ACTIVE_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = kSourcePager;
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, m_system.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  } else {
    XSetInputFocus(dpy, m_xid, RevertToParent, CurrentTime);
  }
  m_system.restack_topmost();
  // The window manager answers in its own time; give it a moment.
  for (int i = 0; i < 20; ++i) {
    XSync(dpy, False);
    if (m_system.foreground_window() == m_xid)
      return true;
    usleep(5000);
  }
  return false;
}

void X11WindowSystem::restack_topmost() {
  if (has_window_manager())
    return;
  for (const auto &[xid, window] : m_windows)
    if (window->visible() && HasFlag(window->flags(), WindowFlags::TopMost))
      XRaiseWindow(m_display, xid);
  XFlush(m_display);
}

} // namespace plat::x11
