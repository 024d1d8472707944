// Native windows: creation and re-creation, child windows inside ours, owner links, geometry,
// visibility, and the events that are not input.

#include "platform/x11/x11_internal.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace plat::x11 {
namespace {

// Selected on each window create_native makes. Enter events are not asked for, only leaves;
// ConfigureNotify comes by StructureNotifyMask, and ClientMessage needs no mask.
constexpr long kEventMask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            LeaveWindowMask | FocusChangeMask;

// When focus goes from a window to its own child, the outer one gets FocusOut with NotifyInferior
// and the child FocusIn with NotifyAncestor; both pass here, so one gets KillFocus and the other
// SetFocus.
bool IsFocusOnTheWindow(int detail) {
  // Ancestor, inferior and nonlinear: the focus itself arrives at or leaves this window;
  // the virtual kinds only pass through it, the pointer kinds follow the pointer.
  return detail == NotifyAncestor || detail == NotifyInferior || detail == NotifyNonlinear;
}

} // namespace

// Failure shows only as a zero m_xid, which create_window checks and the destructor respects. The
// object enters the system's map after this returns, so by_handle does not find it yet.
X11Window::X11Window(X11WindowSystem &system, EventLoop &loop, const WindowOptions &options,
                     MessageHandler handler)
    : Window(loop, options, std::move(handler)), m_system(system), m_bounds(options.bounds) {
  m_xid = create_native(options);
  if (!m_xid)
    return;
  set_title(options.title);
  // A new X window carries no properties, so every flag counts as changed and apply_flags writes
  // them all.
  const WindowFlags all = static_cast<WindowFlags>(~0u);
  apply_flags(all);
  apply_owner();
  on_cursor_changed();
  create_input_context();
}

X11Window::~X11Window() {
  if (!m_xid)
    return;
  // Child windows of ours would die with this X window; they stay as objects, lying nowhere.
  for (X11Window *child : m_system.children_of(this))
    child->orphan();
  destroy_input_context();
  release_shared_image();
  // Looks the entry up by xid(), and has to happen before the X window goes so that no event is
  // routed to a dying object.
  m_system.remove(this);
  destroy_native();
  XFlush(m_system.display());
}

::Window X11Window::create_native(const WindowOptions &options) {
  // Stores depth, visual, colormap and GC in members but only returns the id, leaving m_xid alone:
  // on_recreate needs the old and the new window alive side by side.
  Display *dpy = m_system.display();
  const int screen = m_system.screen();
  ::Window parent = m_system.root();
  if (options.kind == WindowKind::Child) {
    const X11Window *p = m_system.by_handle(options.parent);
    if (!p || !p->xid())
      return 0;
    parent = p->xid();
  }
  const bool argb =
      (HasFlag(options.flags, WindowFlags::Layered) || options.kind == WindowKind::Popup) &&
      m_system.argb_visual();
  Visual *visual = argb ? m_system.argb_visual()->visual : DefaultVisual(dpy, screen);
  const int depth = argb ? 32 : DefaultDepth(dpy, screen);
  // A colormap of the window's own visual: inherited from a parent of another depth it would
  // not match.
  const Colormap colormap = argb ? XCreateColormap(dpy, m_system.root(), visual, AllocNone)
                                 : DefaultColormap(dpy, screen);
  XSetWindowAttributes attrs{};
  unsigned long mask = CWEventMask | CWBorderPixel | CWBackPixmap | CWColormap;
  attrs.background_pixmap = None;
  // Must be set when the depth differs from the parent's: the default border is copied from the
  // parent, and the server refuses that with a BadMatch error.
  attrs.border_pixel = 0;
  attrs.colormap = colormap;
  attrs.event_mask = kEventMask;
  if (options.kind == WindowKind::Popup) {
    attrs.override_redirect = True; // no window manager places, frames or focuses it
    mask |= CWOverrideRedirect;
  }
  // X rejects a zero width or height with BadValue, so bounds of 0 by 20 make a window of 1 by 20.
  const int w = std::max(1, options.bounds.width()), h = std::max(1, options.bounds.height());
  const ::Window xid =
      XCreateWindow(dpy, parent, options.bounds.left, options.bounds.top, static_cast<unsigned>(w),
                    static_cast<unsigned>(h), 0, depth, InputOutput, visual, mask, &attrs);
  if (!xid) {
    if (argb)
      XFreeColormap(dpy, colormap);
    return 0;
  }
  m_depth = depth;
  m_visual = visual;
  // Zero stands for the screen's default colormap, which is shared and must not be freed;
  // destroy_native frees only what was created here.
  m_colormap = argb ? colormap : 0;
  m_gc = XCreateGC(dpy, xid, 0, nullptr);
  // What follows is addressed to the window manager, which does not deal with windows inside ours.
  if (options.kind == WindowKind::Child)
    return xid;

  const Atoms &a = m_system.atoms();
  // With this protocol announced, the close button sends a ClientMessage that handle_event turns
  // into msg::Close; without it the window manager may cut the whole connection.
  Atom protocols = a.WM_DELETE_WINDOW;
  XSetWMProtocols(dpy, xid, &protocols, 1);
  if (!options.class_name.empty()) {
    XClassHint hint{const_cast<char *>(options.class_name.c_str()),
                    const_cast<char *>(options.class_name.c_str())};
    XSetClassHint(dpy, xid, &hint);
  }
  // Keep the requested position: without this hint window managers place the window freely.
  XSizeHints size_hints{};
  size_hints.flags = PPosition | USPosition;
  size_hints.x = options.bounds.left;
  size_hints.y = options.bounds.top;
  XSetWMNormalHints(dpy, xid, &size_hints);
  if (options.kind == WindowKind::Popup) {
    // Xlib takes format 32 data as an array of long, whatever the width of long, so an Atom can be
    // handed over as it is.
    const Atom type = a.NET_WM_WINDOW_TYPE_POPUP_MENU;
    XChangeProperty(dpy, xid, a.NET_WM_WINDOW_TYPE, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&type), 1);
  }
  return xid;
}

void X11Window::destroy_native() {
  // Used by the destructor. on_recreate frees the old resources from its own copies instead,
  // because by then the members name the new ones.
  Display *dpy = m_system.display();
  if (m_gc)
    XFreeGC(dpy, m_gc);
  m_gc = nullptr;
  if (m_xid)
    XDestroyWindow(dpy, m_xid);
  if (m_colormap)
    XFreeColormap(dpy, m_colormap);
  m_colormap = 0;
}

// Depth and visual are fixed when an X window is created, so a change of them needs a new one. The
// object and its handle stay; on failure the old X window remains in use and false is returned.
bool X11Window::on_recreate(const WindowOptions &options) {
  if (options.kind == WindowKind::Child) {
    // The new parent must be live and must not lie inside this window.
    X11Window *p = m_system.by_handle(options.parent);
    // Climbs from the new parent to the first window that is not a child. If B lies in this window
    // and is named as parent, the climb goes B, then this, and is refused; otherwise the parent
    // links would form a ring.
    for (X11Window *up = p; up;
         up = up->kind() == WindowKind::Child ? m_system.by_handle(up->parent()) : nullptr)
      if (up == this)
        return false;
    if (!p)
      return false;
  }
  Display *dpy = m_system.display();
  // Asked while the old window still exists, since destroying it makes the server move the focus
  // elsewhere.
  const bool had_focus = m_system.holds_focus(this);
  const IntRect old_bounds = m_bounds;
  const ::Window old_xid = m_xid;
  const GC old_gc = m_gc;
  const Colormap old_colormap = m_colormap;
  const int old_depth = m_depth;
  Visual *const old_visual = m_visual;
  destroy_input_context();
  release_shared_image();
  m_bounds = options.bounds;
  const ::Window xid = create_native(options);
  if (!xid) {
    // The old window, GC and colormap were not touched yet, so putting the members back is enough;
    // the input context was already destroyed and has to be made anew.
    m_bounds = old_bounds;
    m_gc = old_gc;
    m_colormap = old_colormap;
    m_depth = old_depth;
    m_visual = old_visual;
    create_input_context();
    return false;
  }
  m_xid = xid;
  // Needs m_xid to hold the new id already: rekey erases the entry under the old id and adds one
  // under xid().
  m_system.rekey(old_xid, this);
  // Our child windows move into the new window before the old one goes.
  for (X11Window *child : m_system.children_of(this))
    XReparentWindow(dpy, child->xid(), xid, child->bounds().left, child->bounds().top);
  if (old_gc)
    XFreeGC(dpy, old_gc);
  XDestroyWindow(dpy, old_xid);
  if (old_colormap)
    XFreeColormap(dpy, old_colormap);

  m_opacity = -1;
  m_alpha_hidden = false;
  m_composing = false;
  m_shape_mask.clear(); // the new window has its whole area until its next picture
  m_shape_size = {};
  set_title(options.title);
  apply_flags(static_cast<WindowFlags>(~0u));
  apply_owner();
  for (X11Window *owned : m_system.owned_by(this))
    owned->apply_owner(); // they name this window's X id, which changed
  on_cursor_changed();
  create_input_context();
  // The drop property sits on the X window itself, so it was lost with the old one.
  m_system.update_drop_awareness(this);
  apply_opacity(opacity());
  // X creates windows unmapped. Unlike set_visible this sends no ShowWindow and leaves m_shown_at
  // alone, so the window keeps its place in the showing order.
  if (mapped())
    map_now();
  // The server refuses focus to a window that is not viewable, so this has to follow the mapping.
  if (had_focus && mapped())
    XSetInputFocus(dpy, xid, RevertToParent, CurrentTime);
  XFlush(dpy);
  // Last, because the messages are sent at once and a handler may call back into this window,
  // which must be complete by then.
  report_bounds_change(old_bounds, true);
  return true;
}

void X11Window::orphan() {
  Display *dpy = m_system.display();
  // Unmapped first: XReparentWindow maps a mapped window again at its new place, and the child
  // would show up on the desktop.
  XUnmapWindow(dpy, m_xid);
  XReparentWindow(dpy, m_xid, m_system.root(), m_bounds.left, m_bounds.top);
  m_visible = false;
  detach_from_parent();
}

void X11Window::apply_owner() {
  if (!m_xid || kind() == WindowKind::Child)
    return;
  Display *dpy = m_system.display();
  ::Window owner = static_cast<::Window>(foreign_owner());
  // One of our own windows takes precedence over a foreign owner. The hint holds an X id, not a
  // handle, hence the repeated call when an owner is re-created.
  if (const X11Window *ours = m_system.by_handle(this->owner()))
    owner = ours->xid();
  if (owner)
    XSetTransientForHint(dpy, m_xid, owner);
  else
    XDeleteProperty(dpy, m_xid, XA_WM_TRANSIENT_FOR);
}

IntRect X11Window::screen_bounds() const {
  IntRect b = m_bounds;
  const X11Window *p = kind() == WindowKind::Child ? m_system.by_handle(parent()) : nullptr;
  // Adds the offsets of the parents: a child at 10,20 inside a child at 5,5 of a top-level window
  // at 100,200 gives 115,225. The limit of 64 ends the walk even if the links form a ring.
  for (int depth = 0; p && depth < 64; ++depth) {
    const IntRect pb = p->bounds();
    b = IntRect::FromSize(b.left + pb.left, b.top + pb.top, b.width(), b.height());
    p = p->kind() == WindowKind::Child ? m_system.by_handle(p->parent()) : nullptr;
  }
  return b;
}

// Expects m_bounds to hold the new rectangle already. With now set the handler runs before this
// returns; otherwise the messages wait in the loop's queue.
void X11Window::report_bounds_change(const IntRect &old_bounds, bool now) {
  const bool moved = m_bounds.left != old_bounds.left || m_bounds.top != old_bounds.top;
  const bool resized =
      m_bounds.width() != old_bounds.width() || m_bounds.height() != old_bounds.height();
  if (moved) {
    if (now)
      send(msg::Move, 0, PackPoint(m_bounds.left, m_bounds.top));
    else
      loop().post(handle(), msg::Move, 0, PackPoint(m_bounds.left, m_bounds.top));
  }
  if (resized) {
    release_shared_image(); // made again at the new size when next needed
    if (now)
      send(msg::Size, 0, PackPoint(m_bounds.width(), m_bounds.height()));
    else
      loop().post(handle(), msg::Size, 0, PackPoint(m_bounds.width(), m_bounds.height()));
    invalidate();
  }
}

void X11Window::set_bounds(const IntRect &bounds) {
  if (bounds == m_bounds || !m_xid)
    return;
  XMoveResizeWindow(m_system.display(), m_xid, bounds.left, bounds.top,
                    static_cast<unsigned>(std::max(1, bounds.width())),
                    static_cast<unsigned>(std::max(1, bounds.height())));
  const IntRect old = m_bounds;
  // Stored without waiting for the server: a ConfigureNotify that later brings the same rectangle
  // equals m_bounds and is dropped, so Move and Size are not repeated.
  m_bounds = bounds;
  report_bounds_change(old, true);
}

void X11Window::map_now() {
  Display *dpy = m_system.display();
  if (kind() == WindowKind::Child) {
    XMapRaised(dpy, m_xid);
    return;
  }
  XMapRaised(dpy, m_xid);
  if (kind() == WindowKind::TopLevel) {
    m_system.raise_with_owners(this);
    // The window manager may have moved it while mapping; put it where it was asked to be.
    XMoveWindow(dpy, m_xid, m_bounds.left, m_bounds.top);
    // With no window manager nobody reads the state property, so the window is lowered by hand
    // after XMapRaised put it on top.
    if (!m_system.has_window_manager() && HasFlag(flags(), WindowFlags::BottomMost))
      XLowerWindow(dpy, m_xid);
  }
  // Mapping raised this window over open popups; restack brings those back above it.
  m_system.restack();
}

void X11Window::unmap_now() { XUnmapWindow(m_system.display(), m_xid); }

void X11Window::set_visible(bool visible) {
  if (visible == m_visible || !m_xid)
    return;
  m_visible = visible;
  if (visible) {
    // Taken before map_now, because restack sorts by it; key_target also uses it to find the popup
    // opened last.
    m_shown_at = m_system.next_show_serial();
    // The window counts as visible from here on, though its X window stays unmapped while
    // m_alpha_hidden is set.
    if (!m_alpha_hidden)
      map_now();
  } else {
    unmap_now();
    m_composing = false;
  }
  XFlush(m_system.display());
  send(msg::ShowWindow, visible ? 1 : 0);
  if (visible)
    invalidate();
}

void X11Window::set_title(WideStringView title) {
  if (!m_xid)
    return;
  const std::string utf8 = WideToUtf8(title);
  Display *dpy = m_system.display();
  XChangeProperty(dpy, m_xid, m_system.atoms().NET_WM_NAME, m_system.atoms().UTF8_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char *>(utf8.data()),
                  static_cast<int>(utf8.size()));
  // Sets the older WM_NAME too, for window managers that do not read _NET_WM_NAME.
  XStoreName(dpy, m_xid, utf8.c_str());
}

void X11Window::set_capture(bool capture) {
  Display *dpy = m_system.display();
  // With owner_events False, pointer events are reported to this window, in its coordinates, even
  // over other windows of ours.
  if (capture)
    XGrabPointer(dpy, m_xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  else
    XUngrabPointer(dpy, CurrentTime);
}

void X11Window::on_drop_target_changed() { m_system.update_drop_awareness(this); }

void X11Window::handle_event(XEvent &event) {
  EventLoop &l = loop();
  switch (event.type) {
  case Expose: {
    const IntRect area = IntRect::FromSize(event.xexpose.x, event.xexpose.y, event.xexpose.width,
                                           event.xexpose.height);
    // A layered window is first redrawn from the picture it already has; only when that does not
    // work is the area painted again.
    if (!HasFlag(flags(), WindowFlags::Layered) || !show_from_shared_image(area))
      invalidate(area);
    break;
  }
  case ConfigureNotify: {
    int x = event.xconfigure.x, y = event.xconfigure.y;
    // A top-level window's coordinates may be relative to a frame; ask the root. A child's
    // are its parent's client pixels, as its bounds are.
    if (kind() != WindowKind::Child && !event.xconfigure.send_event) {
      ::Window child;
      // With a frame at 200,100 whose client area starts at 4,24, the server's own event says 4,24
      // and this gives 204,124. An event sent by the window manager (send_event) already has root
      // coordinates.
      XTranslateCoordinates(m_system.display(), m_xid, m_system.root(), 0, 0, &x, &y, &child);
    }
    const IntRect now = IntRect::FromSize(x, y, event.xconfigure.width, event.xconfigure.height);
    if (now == m_bounds)
      break;
    const IntRect old = m_bounds;
    m_bounds = now;
    // Posted, not sent, so that no handler for Move or Size runs in the middle of draining events.
    report_bounds_change(old, false);
    break;
  }
  case ClientMessage:
    if (event.xclient.message_type == m_system.atoms().WM_PROTOCOLS &&
        static_cast<Atom>(event.xclient.data.l[0]) == m_system.atoms().WM_DELETE_WINDOW)
      l.post(handle(), msg::Close);
    break;
  case KeyPress:
  case KeyRelease:
    handle_key(event.xkey);
    break;
  case ButtonPress:
  case ButtonRelease:
    post_button(event.xbutton, event.type == ButtonPress);
    break;
  case MotionNotify:
    l.post(handle(), msg::MouseMove, mouse_flags(event.xmotion.state),
           PackPoint(event.xmotion.x, event.xmotion.y));
    break;
  case LeaveNotify:
    l.post(handle(), msg::MouseLeave);
    break;
  case FocusIn:
  case FocusOut: {
    if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab)
      break; // a keyboard grab (a window manager's switcher) moves no focus of ours
    const bool in = event.type == FocusIn;
    if (IsFocusOnTheWindow(event.xfocus.detail)) {
      if (m_ic) {
        if (in)
          XSetICFocus(m_ic);
        else
          XUnsetICFocus(m_ic);
      }
      if (!in)
        m_composing = false;
      l.post(handle(), in ? msg::SetFocus : msg::KillFocus);
    }
    // Also done for the virtual and pointer kinds: they bring no focus message, yet the active
    // top-level window may have changed.
    m_system.update_activation();
    break;
  }
  default:
    break;
  }
}

} // namespace plat::x11
