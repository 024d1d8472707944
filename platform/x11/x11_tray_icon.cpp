// The tray icon on X11: an XEmbed client of the system tray protocol. The icon window asks the
// owner of "_NET_SYSTEM_TRAY_S<screen>" to dock it (SYSTEM_TRAY_REQUEST_DOCK) and does so again
// whenever a new owner announces itself (MANAGER on the root). It uses the ARGB visual the host
// offers in "_NET_SYSTEM_TRAY_VISUAL", else the parent's visual over the host's background.

#include "platform/x11/x11_internal.h"

#include "platform/messages.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <string>
#include <vector>

namespace plat::x11 {
namespace {

constexpr long kRequestDock = 0;
constexpr long kXembedMapped = 1;
// The size until the host sets one, which arrives as ConfigureNotify.
constexpr int kDefaultSize = 22;

// Colours in top must already be multiplied by their alpha, as only below is scaled.
// Half-transparent red 0x80800000 over white: a is 128, red gives 128 + 255 * 127 / 255 = 255,
// green and blue give 127, so the result is 0xFFFF7F7F. The result is opaque, and min stops a
// colour larger than its alpha from spilling into the next channel.
uint32_t Over(uint32_t top, uint32_t below) {
  const uint32_t a = top >> 24;
  if (a == 255)
    return top;
  uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    const uint32_t t = (top >> shift) & 0xFF, b = (below >> shift) & 0xFF;
    out |= std::min<uint32_t>(255, t + b * (255 - a) / 255) << shift;
  }
  return out;
}

} // namespace

X11TrayIcon::X11TrayIcon(X11WindowSystem &system, Handle target)
    : m_system(system), m_target(target),
      m_selection(system.atom(("_NET_SYSTEM_TRAY_S" + std::to_string(system.screen())).c_str())) {}

X11TrayIcon::~X11TrayIcon() {
  undock();
  m_system.remove_tray_icon(this);
}

// Kept even while there is no docked window: paint then returns early, and the ReparentNotify of a
// later docking draws it.
void X11TrayIcon::set_picture(const PixelBuffer &picture) {
  m_picture = picture;
  paint();
}

// Hiding destroys the icon window rather than unmapping it. Showing without a host only records
// the wish, which handle_event looks up when a host announces itself.
void X11TrayIcon::set_visible(bool visible) {
  if (visible == m_visible)
    return;
  m_visible = visible;
  if (visible)
    dock();
  else
    undock();
}

void X11TrayIcon::dock() {
  Display *dpy = m_system.display();
  const ::Window manager = XGetSelectionOwner(dpy, m_selection);
  if (manager == None)
    return; // docks when a host announces itself
  if (m_icon && manager == m_manager)
    return;
  // Clears what was made for an earlier host, and also the colormap that remains when the icon
  // window was destroyed from outside.
  undock();
  m_manager = manager;
  // Hear when the host goes away.
  {
    // The manager window belongs to another program and may vanish between the lookup and this
    // call. Xlib's default error handler would end the process on the resulting error.
    ErrorTrap trap(dpy);
    XSelectInput(dpy, manager, StructureNotifyMask);
    if (trap.failed()) {
      m_manager = 0;
      return;
    }
  }
  // The host's visual, when it offers one with alpha.
  Visual *visual = CopyFromParent;
  int depth = CopyFromParent;
  const XVisualInfo *argb = m_system.argb_visual();
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char *data = nullptr;
  // Alpha is used only when the host names exactly the ARGB visual we have; a missing property or
  // another visual leaves the parent's. The value is a 32-bit item, which Xlib stores as an
  // unsigned long.
  if (argb &&
      XGetWindowProperty(dpy, manager, m_system.atom("_NET_SYSTEM_TRAY_VISUAL"), 0, 1, False,
                         XA_VISUALID, &type, &format, &count, &after, &data) == Success &&
      data && count == 1 && format == 32 &&
      *reinterpret_cast<const unsigned long *>(data) == argb->visualid) {
    visual = argb->visual;
    depth = argb->depth;
  }
  if (data)
    XFree(data);
  XSetWindowAttributes attrs{};
  unsigned long mask = CWEventMask;
  attrs.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                     PointerMotionMask | EnterWindowMask | LeaveWindowMask;
  // A window whose visual differs from its parent's needs a colormap and a border pixel of its
  // own, or its creation fails with BadMatch. Background 0 is fully transparent here.
  if (visual != CopyFromParent) {
    m_colormap = XCreateColormap(dpy, m_system.root(), visual, AllocNone);
    attrs.colormap = m_colormap;
    attrs.background_pixel = 0;
    attrs.border_pixel = 0;
    mask |= CWColormap | CWBackPixel | CWBorderPixel;
    m_depth = depth;
    m_visual = visual;
  } else {
    // The background then comes from whatever window the icon is placed in, and paint reads it
    // back to blend over it.
    attrs.background_pixmap = ParentRelative;
    mask |= CWBackPixmap;
    m_depth = DefaultDepth(dpy, m_system.screen());
    m_visual = DefaultVisual(dpy, m_system.screen());
  }
  m_icon = XCreateWindow(dpy, m_system.root(), -kDefaultSize, -kDefaultSize, kDefaultSize,
                         kDefaultSize, 0, depth, InputOutput, visual, mask, &attrs);
  m_size = {kDefaultSize, kDefaultSize};
  // The window is not mapped here: the mapped flag asks the host to do that once it has embedded
  // the icon. It is set before the dock request, so the host finds it when it looks.
  const long info[2] = {0 /* version */, kXembedMapped};
  const Atom xembed_info = m_system.atom("_XEMBED_INFO");
  XChangeProperty(dpy, m_icon, xembed_info, xembed_info, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(info), 2);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = manager;
  e.xclient.message_type = m_system.atom("_NET_SYSTEM_TRAY_OPCODE");
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(m_system.last_time());
  e.xclient.data.l[1] = kRequestDock;
  e.xclient.data.l[2] = static_cast<long>(m_icon);
  {
    ErrorTrap trap(dpy);
    XSendEvent(dpy, manager, False, NoEventMask, &e);
    trap.failed(); // a host gone meanwhile: its successor announces itself
  }
  XFlush(dpy);
}

// Also runs when nothing is docked, from dock and the destructor, hence the tests. Clearing
// m_docked keeps paint idle until a new window has been reparented.
void X11TrayIcon::undock() {
  Display *dpy = m_system.display();
  if (m_icon) {
    XDestroyWindow(dpy, m_icon);
    m_icon = 0;
  }
  if (m_colormap) {
    XFreeColormap(dpy, m_colormap);
    m_colormap = 0;
  }
  m_manager = 0;
  m_docked = false;
  XFlush(dpy);
}

void X11TrayIcon::paint() {
  // Until the host has taken the window in, its parent is the root, whose background is not the
  // one to blend over.
  if (!m_icon || !m_docked || m_size.width <= 0 || m_size.height <= 0)
    return;
  Display *dpy = m_system.display();
  const int w = m_size.width, h = m_size.height;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0);
  const bool argb = m_depth == 32;
  if (!argb) {
    // The host's background shows through the parent-relative background; read it to blend
    // the picture's edges over it.
    XClearWindow(dpy, m_icon);
    // XGetImage fails with BadMatch when the window is not viewable. The pixels then stay 0 and
    // the picture is blended over black.
    ErrorTrap trap(dpy);
    XImage *below = XGetImage(dpy, m_icon, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (below && !trap.failed()) {
      PixelBuffer background;
      image_to_pixels(*below, background);
      pixels = background.pixels;
    }
    if (below)
      XDestroyImage(below);
  }
  if (!m_picture.empty()) {
    // Scaled to the slot, nearest pixel.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // A 32-pixel picture in a 22-pixel slot: the last column, x = 21, reads 21 * 32 / 22 = 30,
        // so the index stays inside the picture.
        const uint32_t p = m_picture.at(x * m_picture.width / w, y * m_picture.height / h);
        uint32_t &out = pixels[static_cast<size_t>(y) * w + x];
        out = argb ? p : Over(p, out);
      }
  }
  XImage *image = XCreateImage(dpy, m_visual, static_cast<unsigned>(m_depth), ZPixmap, 0,
                               reinterpret_cast<char *>(pixels.data()), static_cast<unsigned>(w),
                               static_cast<unsigned>(h), 32, w * 4);
  if (!image)
    return;
  GC gc = XCreateGC(dpy, m_icon, 0, nullptr);
  XPutImage(dpy, m_icon, gc, image, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XFreeGC(dpy, gc);
  // XDestroyImage frees the data it points to, but these pixels belong to the vector.
  image->data = nullptr; // borrowed
  XDestroyImage(image);
  XFlush(dpy);
}

void X11TrayIcon::post_mouse(uint32_t id, unsigned int state, int x_root, int y_root) {
  m_system.loop().post(m_target, id, mouse_flags(state), PackPoint(x_root, y_root));
}

bool X11TrayIcon::handle_event(const XEvent &event) {
  // Other kinds of manager announce themselves with the same message, so only one that names our
  // tray selection counts.
  if (event.type == ClientMessage && event.xclient.window == m_system.root() &&
      event.xclient.message_type == m_system.atom("MANAGER") &&
      static_cast<Atom>(event.xclient.data.l[1]) == m_selection) {
    if (m_visible)
      dock();     // a new host
    return false; // other icons hear it too
  }
  if (m_manager && event.type == DestroyNotify && event.xdestroywindow.window == m_manager) {
    undock(); // waits for the next host
    return false;
  }
  if (!m_icon || event.xany.window != m_icon)
    return false;
  switch (event.type) {
  case ReparentNotify:
    // A host that lets the icon go puts it back under the root, which stops the painting.
    m_docked = event.xreparent.parent != m_system.root();
    paint();
    break;
  case ConfigureNotify:
    m_size = {event.xconfigure.width, event.xconfigure.height};
    paint();
    break;
  case MapNotify:
  case Expose:
    // XClearWindow in paint raises no Expose, so painting here does not trigger itself again.
    paint();
    break;
  case ButtonPress:
  case ButtonRelease: {
    const bool down = event.type == ButtonPress;
    uint32_t id = 0;
    switch (event.xbutton.button) {
    case Button1:
      id = down ? msg::LButtonDown : msg::LButtonUp;
      break;
    case Button2:
      id = down ? msg::MButtonDown : msg::MButtonUp;
      break;
    case Button3:
      id = down ? msg::RButtonDown : msg::RButtonUp;
      break;
    default:
      return true; // wheels and extra buttons do nothing here
    }
    post_mouse(id, event.xbutton.state, event.xbutton.x_root, event.xbutton.y_root);
    break;
  }
  case MotionNotify:
    post_mouse(msg::MouseMove, event.xmotion.state, event.xmotion.x_root, event.xmotion.y_root);
    break;
  // Reported as a move, so the target learns of the pointer on entry without waiting for the next
  // motion.
  case EnterNotify:
    post_mouse(msg::MouseMove, event.xcrossing.state, event.xcrossing.x_root,
               event.xcrossing.y_root);
    break;
  case LeaveNotify:
    post_mouse(msg::MouseLeave, event.xcrossing.state, event.xcrossing.x_root,
               event.xcrossing.y_root);
    break;
  case DestroyNotify:
    // The window is already gone, so undock must not destroy it again. m_manager stays set, but
    // dock also tests m_icon and can therefore dock with the same host anew.
    m_icon = 0;
    m_docked = false;
    break;
  default:
    break;
  }
  return true;
}

} // namespace plat::x11
