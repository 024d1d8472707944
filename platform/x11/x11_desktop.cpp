// Questions about the whole X11 desktop: monitors and work areas (XRandR, _NET_WORKAREA), the
// desktop window, the focus, compositing and the wallpaper pixmap.

#include "platform/x11/x11_desktop_properties.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_properties.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <string>
#include <vector>

namespace plat::x11 {
namespace {

// A property of 32-bit items that another client set, in their own width; empty when missing
// or of another type.
std::vector<uint32_t> Items(Display *dpy, ::Window window, Atom property, Atom type) {
  return read_longs(dpy, window, property, type, 4096);
}

::Window FirstWindow(Display *dpy, ::Window window, Atom property) {
  return first_item(Items(dpy, window, property, XA_WINDOW));
}

} // namespace

bool X11WindowSystem::has_window_manager() const {
  const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
  const ::Window wm = FirstWindow(m_display, root(), check);
  // The window must exist and point to itself, or the property is a leftover.
  return wm != None && FirstWindow(m_display, wm, check) == wm;
}

std::vector<Monitor> X11WindowSystem::monitors() const {
  const IntRect screen = IntRect::FromSize(0, 0, DisplayWidth(m_display, m_screen),
                                           DisplayHeight(m_display, m_screen));
  std::vector<Monitor> out;
  int event_base = 0, error_base = 0, count = 0;
  if (XRRQueryExtension(m_display, &event_base, &error_base)) {
    if (XRRMonitorInfo *list = XRRGetMonitors(m_display, root(), True, &count)) {
      for (int i = 0; i < count; ++i) {
        const IntRect b = IntRect::FromSize(list[i].x, list[i].y, list[i].width, list[i].height);
        if (!b.empty())
          out.push_back({b, b, list[i].primary != 0});
      }
      XRRFreeMonitors(list);
    }
  }
  if (out.empty())
    out.push_back({screen, screen, true});
  // The first monitor is the primary one, as callers index monitors from it.
  for (size_t i = 1; i < out.size(); ++i)
    if (out[i].primary)
      std::swap(out[0], out[i]);
  if (!std::any_of(out.begin(), out.end(), [](const Monitor &m) { return m.primary; }))
    out[0].primary = true;

  // The window manager publishes one work area per virtual desktop, spanning all monitors;
  // each monitor's part of the current one is its work area.
  const std::optional<IntRect> work =
      current_work_area(Items(m_display, root(), atom("_NET_WORKAREA"), XA_CARDINAL),
                        Items(m_display, root(), atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL));
  for (Monitor &m : out)
    m.work_area = monitor_work_area(m.bounds, work);
  return out;
}

::Window X11WindowSystem::top_level_of(::Window window) const {
  ::Window current = window;
  for (int depth = 0; depth < 64 && current != None; ++depth) {
    ::Window root_return = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, current, &root_return, &parent, &children, &count))
      return None;
    if (children)
      XFree(children);
    if (parent == root_return || parent == None)
      return current;
    current = parent;
  }
  return None;
}

NativeWindow X11WindowSystem::desktop_window() const {
  const Atom type = atom("_NET_WM_WINDOW_TYPE");
  const Atom desktop = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
  auto is_desktop = [&](::Window w) {
    const auto types = Items(m_display, w, type, XA_ATOM);
    return std::find(types.begin(), types.end(), desktop) != types.end();
  };
  // Managed windows are listed by the window manager; without one, look at the root's
  // children.
  std::vector<uint32_t> candidates = Items(m_display, root(), atom("_NET_CLIENT_LIST"), XA_WINDOW);
  if (candidates.empty()) {
    ::Window root_return = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(m_display, root(), &root_return, &parent, &children, &count) && children)
      candidates.assign(children, children + count);
    if (children)
      XFree(children);
  }
  for (const uint32_t w : candidates)
    if (w != None && is_desktop(w))
      return w;
  return 0;
}

NativeWindow X11WindowSystem::window_under_cursor() const {
  ::Window root_return = None, child = None;
  int rx, ry, wx, wy;
  unsigned int mask;
  if (!XQueryPointer(m_display, root(), &root_return, &child, &rx, &ry, &wx, &wy, &mask) ||
      child == None)
    return 0;
  // Under a window manager the child is a frame: report the client window inside it, the one
  // that carries WM_STATE.
  const Atom wm_state = atom("WM_STATE");
  std::vector<::Window> level{child};
  for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
    std::vector<::Window> next;
    for (::Window w : level) {
      if (!Items(m_display, w, wm_state, wm_state).empty())
        return w;
      ::Window r = None, p = None, *children = nullptr;
      unsigned int count = 0;
      if (XQueryTree(m_display, w, &r, &p, &children, &count) && children)
        next.insert(next.end(), children, children + count);
      if (children)
        XFree(children);
    }
    level.swap(next);
  }
  return child;
}

NativeWindow X11WindowSystem::foreground_window() const {
  if (has_window_manager()) {
    const ::Window active = FirstWindow(m_display, root(), atom("_NET_ACTIVE_WINDOW"));
    if (active != None)
      return active;
  }
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(m_display, &focus, &revert);
  if (focus == None || focus == PointerRoot || focus == root())
    return 0;
  return focus;
}

bool X11WindowSystem::is_compositing() const {
  const std::string name = "_NET_WM_CM_S" + std::to_string(m_screen);
  return XGetSelectionOwner(m_display, atom(name.c_str())) != None;
}

int X11WindowSystem::pixels_per_inch() const {
  // Read each time: the desktop updates its resources while we run.
  PropertyBytes resources;
  if (read_bytes(m_display, root(), XA_RESOURCE_MANAGER, XA_STRING, 1 << 20, false, resources))
    if (const std::optional<int> dpi = resource_dpi(resources.bytes))
      return *dpi;
  return 96;
}

bool X11WindowSystem::grab_wallpaper(PixelBuffer &out) const {
  // Desktops and wallpaper setters publish the background pixmap on the root window.
  for (const char *name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
    const Pixmap pixmap = first_item(Items(m_display, root(), atom(name), XA_PIXMAP));
    if (pixmap == None)
      continue;
    ::Window r;
    int x, y;
    unsigned int w = 0, h = 0, border, depth;
    if (!XGetGeometry(m_display, pixmap, &r, &x, &y, &w, &h, &border, &depth) || w == 0 || h == 0 ||
        w > 32768 || h > 32768)
      continue;
    XImage *image = XGetImage(m_display, pixmap, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!image)
      continue;
    // A pixmap has no visual: its pixels are laid out as the screen's default visual's.
    if (image->red_mask == 0 && image->green_mask == 0 && image->blue_mask == 0) {
      const Visual *visual = DefaultVisual(m_display, m_screen);
      image->red_mask = visual->red_mask;
      image->green_mask = visual->green_mask;
      image->blue_mask = visual->blue_mask;
    }
    image_to_pixels(*image, out);
    XDestroyImage(image);
    return true;
  }
  return false;
}

uint64_t X11WindowSystem::wallpaper_id() const {
  for (const char *name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
    if (const Pixmap pixmap = first_item(Items(m_display, root(), atom(name), XA_PIXMAP)))
      return pixmap;
  return 0;
}

} // namespace plat::x11
