#include "platform/x11/x11_window_system.h"

#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_keys.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace plat {
namespace x11 {

// --- window system -------------------------------------------------------------------------

void ImageToPixels(const XImage &image, PixelBuffer &out) {
  out = PixelBuffer(image.width, image.height);
  // Scales each channel from the visual's masks to 8 bits.
  auto channel = [](unsigned long p, unsigned long mask) -> uint32_t {
    if (mask == 0)
      return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
      ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<uint32_t>(((p & mask) >> shift) * 255 / max);
  };
  XImage &img = const_cast<XImage &>(image);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned long p = XGetPixel(&img, x, y);
      out.at(x, y) = 0xFF000000u | channel(p, image.red_mask) << 16 |
                     channel(p, image.green_mask) << 8 | channel(p, image.blue_mask);
    }
}

X11WindowSystem::X11WindowSystem(EventLoop &loop, Display *display)
    : m_loop(loop), m_display(display), m_screen(DefaultScreen(display)) {
  m_has_argb = XMatchVisualInfo(display, m_screen, 32, TrueColor, &m_argb) != 0;
  m_fd_watch = loop.watch_fd(ConnectionNumber(display), [this] { drain_events(); });
  // Xlib may already hold events read from the socket; those would not wake poll().
  m_prepare_hook = loop.add_prepare_hook([this] {
    XFlush(m_display);
    return drain_events();
  });
}

X11WindowSystem::~X11WindowSystem() {
  m_loop.unwatch_fd(m_fd_watch);
  m_loop.remove_prepare_hook(m_prepare_hook);
  XCloseDisplay(m_display);
}

bool X11WindowSystem::drain_events() {
  bool any = false;
  while (XPending(m_display) > 0) {
    XEvent event;
    XNextEvent(m_display, &event);
    any = true;
    const auto it = m_windows.find(event.xany.window);
    if (it != m_windows.end())
      it->second->handle_event(event);
  }
  return any;
}

std::unique_ptr<Window> X11WindowSystem::create_window(const WindowOptions &options,
                                                       MessageHandler handler) {
  auto window = std::make_unique<X11Window>(*this, m_loop, options, std::move(handler));
  if (window->xid() == 0)
    return nullptr;
  add(window.get());
  return window;
}

bool X11WindowSystem::is_key_down(int vk) const {
  if (vk == key::LButton || vk == key::RButton || vk == key::MButton) {
    ::Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask = 0;
    XQueryPointer(m_display, RootWindow(m_display, m_screen), &root, &child, &rx, &ry, &wx, &wy,
                  &mask);
    return (mask & (vk == key::LButton   ? Button1Mask
                    : vk == key::RButton ? Button3Mask
                                         : Button2Mask)) != 0;
  }
  unsigned long keysyms[2];
  const int count = x11::VkToKeysyms(vk, keysyms);
  if (count == 0)
    return false;
  char keys[32];
  XQueryKeymap(m_display, keys);
  for (int i = 0; i < count; ++i) {
    const KeyCode code = XKeysymToKeycode(m_display, keysyms[i]);
    if (code != 0 && (keys[code / 8] & (1 << (code % 8))))
      return true;
  }
  return false;
}

IntPoint X11WindowSystem::cursor_pos() const {
  ::Window root, child;
  int rx = 0, ry = 0, wx, wy;
  unsigned int mask;
  XQueryPointer(m_display, RootWindow(m_display, m_screen), &root, &child, &rx, &ry, &wx, &wy,
                &mask);
  return {rx, ry};
}

bool X11WindowSystem::grab_screen(const IntRect &area, PixelBuffer &out) const {
  const IntRect screen = IntRect::FromSize(0, 0, DisplayWidth(m_display, m_screen),
                                           DisplayHeight(m_display, m_screen));
  if (area.empty() || !screen.contains(area))
    return false;
  XImage *image = XGetImage(m_display, RootWindow(m_display, m_screen), area.left, area.top,
                            static_cast<unsigned>(area.width()),
                            static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
  if (!image)
    return false;
  ImageToPixels(*image, out);
  XDestroyImage(image);
  return true;
}

// --- windows -------------------------------------------------------------------------------

X11Window::X11Window(X11WindowSystem &system, EventLoop &loop, const WindowOptions &options,
                     MessageHandler handler)
    : Window(loop, options, std::move(handler)), m_system(system), m_bounds(options.bounds) {
  Display *dpy = system.display();
  const int screen = system.screen();
  ::Window root = RootWindow(dpy, screen);
  Visual *visual = DefaultVisual(dpy, screen);
  m_depth = DefaultDepth(dpy, screen);
  XSetWindowAttributes attrs{};
  unsigned long mask = CWEventMask | CWBorderPixel | CWBackPixmap;
  attrs.background_pixmap = None;
  attrs.border_pixel = 0;
  attrs.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask |
                     FocusChangeMask;
  if (HasFlag(options.flags, WindowFlags::Layered) && system.argb_visual()) {
    visual = system.argb_visual()->visual;
    m_depth = 32;
    attrs.colormap = XCreateColormap(dpy, root, visual, AllocNone);
    mask |= CWColormap;
  }
  const int w = std::max(1, m_bounds.width()), h = std::max(1, m_bounds.height());
  m_xid = XCreateWindow(dpy, root, m_bounds.left, m_bounds.top, static_cast<unsigned>(w),
                        static_cast<unsigned>(h), 0, m_depth, InputOutput, visual, mask, &attrs);
  if (!m_xid)
    return;
  m_gc = XCreateGC(dpy, m_xid, 0, nullptr);

  Atom delete_window = system.atom("WM_DELETE_WINDOW");
  XSetWMProtocols(dpy, m_xid, &delete_window, 1);
  if (!options.class_name.empty()) {
    XClassHint hint{const_cast<char *>(options.class_name.c_str()),
                    const_cast<char *>(options.class_name.c_str())};
    XSetClassHint(dpy, m_xid, &hint);
  }
  // Keep the requested position: without this hint window managers place the window freely.
  XSizeHints size_hints{};
  size_hints.flags = PPosition | USPosition;
  size_hints.x = m_bounds.left;
  size_hints.y = m_bounds.top;
  XSetWMNormalHints(dpy, m_xid, &size_hints);
  if (HasFlag(options.flags, WindowFlags::Borderless)) {
    const long motif[5] = {2 /* decorations field */, 0, 0, 0, 0};
    Atom hints = system.atom("_MOTIF_WM_HINTS");
    XChangeProperty(dpy, m_xid, hints, hints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(motif), 5);
  }
  set_title(options.title);
  apply_flags(options.flags);
}

X11Window::~X11Window() {
  if (!m_xid)
    return;
  m_system.remove(this);
  Display *dpy = m_system.display();
  if (m_gc)
    XFreeGC(dpy, m_gc);
  XDestroyWindow(dpy, m_xid);
  XFlush(dpy);
}

void X11Window::set_bounds(const IntRect &bounds) {
  if (bounds == m_bounds)
    return;
  XMoveResizeWindow(m_system.display(), m_xid, bounds.left, bounds.top,
                    static_cast<unsigned>(std::max(1, bounds.width())),
                    static_cast<unsigned>(std::max(1, bounds.height())));
  const bool resized = bounds.width() != m_bounds.width() || bounds.height() != m_bounds.height();
  const bool moved = bounds.left != m_bounds.left || bounds.top != m_bounds.top;
  m_bounds = bounds;
  if (moved)
    send(msg::Move, 0, PackPoint(bounds.left, bounds.top));
  if (resized) {
    send(msg::Size, 0, PackPoint(bounds.width(), bounds.height()));
    invalidate();
  }
}

void X11Window::set_visible(bool visible) {
  if (visible == m_visible)
    return;
  m_visible = visible;
  if (visible) {
    XMapRaised(m_system.display(), m_xid);
    // The window manager may have moved it while mapping; put it where it was asked to be.
    XMoveWindow(m_system.display(), m_xid, m_bounds.left, m_bounds.top);
    if (!m_system.has_window_manager() && HasFlag(flags(), WindowFlags::BottomMost))
      XLowerWindow(m_system.display(), m_xid);
    m_system.restack_topmost();
  } else {
    XUnmapWindow(m_system.display(), m_xid);
  }
  XFlush(m_system.display());
  send(msg::ShowWindow, visible ? 1 : 0);
  if (visible)
    invalidate();
}

void X11Window::set_title(WideStringView title) {
  const std::string utf8 = WideToUtf8(title);
  Display *dpy = m_system.display();
  XChangeProperty(dpy, m_xid, m_system.atom("_NET_WM_NAME"), m_system.atom("UTF8_STRING"), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char *>(utf8.data()),
                  static_cast<int>(utf8.size()));
  XStoreName(dpy, m_xid, utf8.c_str());
}

void X11Window::set_capture(bool capture) {
  Display *dpy = m_system.display();
  if (capture)
    XGrabPointer(dpy, m_xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  else
    XUngrabPointer(dpy, CurrentTime);
}

void X11Window::put_pixels(const PixelsView &pixels, const IntRect &area) {
  const IntRect part = area.intersected(IntRect::FromSize(0, 0, pixels.width, pixels.height));
  if (part.empty() || !m_xid)
    return;
  Display *dpy = m_system.display();
  Visual *visual =
      m_depth == 32 ? m_system.argb_visual()->visual : DefaultVisual(dpy, m_system.screen());
  // The image only borrows our buffer; its data pointer is cleared before it is destroyed.
  XImage *image = XCreateImage(dpy, visual, static_cast<unsigned>(m_depth), ZPixmap, 0,
                               reinterpret_cast<char *>(const_cast<uint32_t *>(pixels.data)),
                               static_cast<unsigned>(pixels.stride),
                               static_cast<unsigned>(pixels.height), 32, pixels.stride * 4);
  if (!image)
    return;
  XPutImage(dpy, m_xid, m_gc, image, part.left, part.top, part.left, part.top,
            static_cast<unsigned>(part.width()), static_cast<unsigned>(part.height()));
  image->data = nullptr;
  XDestroyImage(image);
  XFlush(dpy);
}

void X11Window::present(const PixelsView &pixels, const IntRect &area) { put_pixels(pixels, area); }

void X11Window::present_layered(const PixelsView &pixels, uint8_t constant_alpha) {
  const unsigned long opacity = 0xFFFFFFFFul / 255 * constant_alpha;
  XChangeProperty(m_system.display(), m_xid, m_system.atom("_NET_WM_WINDOW_OPACITY"), XA_CARDINAL,
                  32, PropModeReplace, reinterpret_cast<const unsigned char *>(&opacity), 1);
  put_pixels(pixels, IntRect::FromSize(0, 0, pixels.width, pixels.height));
}

uint32_t X11Window::mouse_flags(unsigned int state) const {
  uint32_t flags = 0;
  if (state & Button1Mask)
    flags |= mk::LButton;
  if (state & Button3Mask)
    flags |= mk::RButton;
  if (state & Button2Mask)
    flags |= mk::MButton;
  if (state & ShiftMask)
    flags |= mk::Shift;
  if (state & ControlMask)
    flags |= mk::Control;
  return flags;
}

void X11Window::post_button(const XButtonEvent &event, bool down) {
  EventLoop &l = loop();
  if (event.button >= 4 && event.button <= 7) { // wheel notches come as button presses
    if (!down)
      return;
    const int delta = (event.button == 4 || event.button == 6) ? 120 : -120;
    const uint32_t id = event.button <= 5 ? msg::MouseWheel : msg::MouseHWheel;
    l.post(handle(), id, PackWheel(event.button <= 5 ? delta : -delta, mouse_flags(event.state)),
           PackPoint(event.x_root, event.y_root));
    return;
  }
  int index;
  switch (event.button) {
  case Button1:
    index = 0;
    break;
  case Button3:
    index = 1;
    break;
  case Button2:
    index = 2;
    break;
  default:
    return;
  }
  static constexpr uint32_t kDown[3] = {msg::LButtonDown, msg::RButtonDown, msg::MButtonDown};
  static constexpr uint32_t kUp[3] = {msg::LButtonUp, msg::RButtonUp, msg::MButtonUp};
  static constexpr uint32_t kDouble[3] = {msg::LButtonDblClk, msg::RButtonDblClk,
                                          msg::MButtonDblClk};
  static constexpr uint32_t kFlag[3] = {mk::LButton, mk::RButton, mk::MButton};
  // The state mask holds the buttons as they were before this event.
  uint32_t flags = mouse_flags(event.state);
  flags = down ? (flags | kFlag[index]) : (flags & ~kFlag[index]);
  uint32_t id = down ? kDown[index] : kUp[index];
  if (down) {
    const bool near =
        std::abs(event.x - m_last_press_at.x) <= 4 && std::abs(event.y - m_last_press_at.y) <= 4;
    if (event.button == m_last_button && near && event.time - m_last_press <= 500) {
      id = kDouble[index];
      m_last_button = 0; // a third press starts a new pair
    } else {
      m_last_button = event.button;
      m_last_press = event.time;
      m_last_press_at = {event.x, event.y};
    }
  }
  l.post(handle(), id, flags, PackPoint(event.x, event.y));
}

void X11Window::handle_event(const XEvent &event) {
  EventLoop &l = loop();
  switch (event.type) {
  case Expose:
    invalidate(IntRect::FromSize(event.xexpose.x, event.xexpose.y, event.xexpose.width,
                                 event.xexpose.height));
    break;
  case ConfigureNotify: {
    int x = event.xconfigure.x, y = event.xconfigure.y;
    if (!event.xconfigure.send_event) { // coordinates relative to a frame; ask the root
      ::Window child;
      XTranslateCoordinates(m_system.display(), m_xid,
                            RootWindow(m_system.display(), m_system.screen()), 0, 0, &x, &y,
                            &child);
    }
    const IntRect now = IntRect::FromSize(x, y, event.xconfigure.width, event.xconfigure.height);
    if (now == m_bounds)
      break;
    const bool resized = now.width() != m_bounds.width() || now.height() != m_bounds.height();
    const bool moved = now.left != m_bounds.left || now.top != m_bounds.top;
    m_bounds = now;
    if (moved)
      l.post(handle(), msg::Move, 0, PackPoint(now.left, now.top));
    if (resized) {
      l.post(handle(), msg::Size, 0, PackPoint(now.width(), now.height()));
      invalidate();
    }
    break;
  }
  case ClientMessage:
    if (static_cast<Atom>(event.xclient.data.l[0]) == m_system.atom("WM_DELETE_WINDOW"))
      l.post(handle(), msg::Close);
    break;
  case KeyPress:
  case KeyRelease: {
    XKeyEvent key_event = event.xkey;
    char bytes[32];
    KeySym keysym = 0;
    XLookupString(&key_event, bytes, sizeof bytes, &keysym, nullptr);
    const bool down = event.type == KeyPress;
    const bool alt = (event.xkey.state & Mod1Mask) != 0;
    if (const int vk = x11::KeysymToVk(keysym)) {
      const uint32_t id =
          down ? (alt ? msg::SysKeyDown : msg::KeyDown) : (alt ? msg::SysKeyUp : msg::KeyUp);
      l.post(handle(), id, static_cast<uint64_t>(vk), PackKeyInfo(down, !down, event.xkey.keycode));
    }
    if (down && !(event.xkey.state & ControlMask))
      if (const char16_t c = x11::KeysymToChar(keysym))
        l.post(handle(), alt ? msg::SysChar : msg::Char, c, PackKeyInfo(true, false));
    break;
  }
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
    l.post(handle(), msg::SetFocus);
    break;
  case FocusOut:
    l.post(handle(), msg::KillFocus);
    break;
  default:
    break;
  }
}

} // namespace x11

namespace {
// Requests on windows that went away meanwhile (another program's, or a stale wallpaper pixmap)
// fail with protocol errors; those must not end the program, as Xlib's default handler does.
int IgnoreErrors(Display *, XErrorEvent *) { return 0; }
} // namespace

std::unique_ptr<WindowSystem> open_x11_window_system(EventLoop &loop, const char *display_name) {
  XSetErrorHandler(&IgnoreErrors);
  Display *display = XOpenDisplay(display_name);
  if (!display)
    return nullptr;
  return std::make_unique<x11::X11WindowSystem>(loop, display);
}

} // namespace plat
