// Pictures to the screen. A window keeps a shared-memory image of its client size when the
// server offers MIT-SHM: a present copies just the area into it and the server reads it from
// there (XShmPutImage); otherwise XPutImage sends the area's bytes. Layered steps may move and
// resize the window with the picture, set its opacity (only when it changes) and hide it at a
// constant alpha of 0. Where no compositing manager blends a layered window, the screen shows
// its transparent pixels black: the window is cut to its visible pixels (X shape extension).

#include "platform/x11/x11_internal.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace plat::x11 {

bool X11Window::ensure_shared_image() {
  if (!m_system.shared_memory() || !m_xid)
    return false;
  const int w = m_bounds.width(), h = m_bounds.height();
  if (w <= 0 || h <= 0)
    return false;
  if (m_shm.image && m_shm.image->width == w && m_shm.image->height == h)
    return true;
  release_shared_image();
  Display *dpy = m_system.display();
  XImage *image = XShmCreateImage(dpy, m_visual, static_cast<unsigned>(m_depth), ZPixmap, nullptr,
                                  &m_shm.info, static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (!image)
    return false;
  if (image->bits_per_pixel != 32) { // the copy below moves whole 32-bit pixels
    XDestroyImage(image);
    return false;
  }
  const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h);
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) {
    XDestroyImage(image);
    return false;
  }
  void *address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void *>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    XDestroyImage(image);
    return false;
  }
  m_shm.info.shmid = id;
  m_shm.info.shmaddr = image->data = static_cast<char *>(address);
  m_shm.info.readOnly = False;
  ErrorTrap trap(dpy);
  XShmAttach(dpy, &m_shm.info);
  const bool failed = trap.failed();
  shmctl(id, IPC_RMID, nullptr); // the segment goes once both sides have let go of it
  if (failed) {
    // A server on another machine cannot attach; say so once for every window.
    shmdt(address);
    image->data = nullptr;
    XDestroyImage(image);
    m_system.disable_shared_memory();
    return false;
  }
  m_shm.image = image;
  return true;
}

void X11Window::wait_for_shared_image(const IntRect *area) {
  Display *dpy = m_system.display();
  const int completion = m_system.shm_completion_event();
  XEvent event;
  // Completions that arrived already need no round trip.
  while (!m_shm_in_flight.empty() && XCheckTypedWindowEvent(dpy, m_xid, completion, &event))
    m_shm_in_flight.pop_front();
  if (m_shm_in_flight.empty())
    return;
  constexpr size_t kMaxInFlight = 64;
  if (area && m_shm_in_flight.size() < kMaxInFlight &&
      std::none_of(m_shm_in_flight.begin(), m_shm_in_flight.end(),
                   [&](const IntRect &r) { return !r.intersected(*area).empty(); }))
    return; // the server reads other parts meanwhile
  // After a round trip the server has read everything we put.
  XSync(dpy, False);
  while (XCheckTypedWindowEvent(dpy, m_xid, completion, &event)) {
  }
  m_shm_in_flight.clear();
}

void X11Window::put_shared_image(const IntRect &area) {
  XShmPutImage(m_system.display(), m_xid, m_gc, m_shm.image, area.left, area.top, area.left,
               area.top, static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()),
               True);
  m_shm_in_flight.push_back(area);
  XFlush(m_system.display());
}

void X11Window::release_shared_image() {
  if (!m_shm.image)
    return;
  wait_for_shared_image(nullptr);
  Display *dpy = m_system.display();
  XShmDetach(dpy, &m_shm.info);
  XSync(dpy, False);
  shmdt(m_shm.info.shmaddr);
  m_shm.image->data = nullptr;
  XDestroyImage(m_shm.image);
  m_shm = {};
  m_shm_filled = false;
}

bool X11Window::show_from_shared_image(const IntRect &area) {
  const IntRect part =
      area.intersected(IntRect::FromSize(0, 0, m_bounds.width(), m_bounds.height()));
  if (!m_shm.image || !m_shm_filled || !mapped() || part.empty() ||
      m_shm.image->width != m_bounds.width() || m_shm.image->height != m_bounds.height())
    return false;
  put_shared_image(part);
  return true;
}

void X11Window::put_area(const PixelsView &pixels, IntPoint origin, const IntRect &area,
                         bool opaque) {
  if (!m_xid || area.empty())
    return;
  Display *dpy = m_system.display();
  const unsigned w = static_cast<unsigned>(area.width()), h = static_cast<unsigned>(area.height());
  // An ARGB window shows what the alpha says; an opaque picture gets its alpha set.
  const bool set_alpha = opaque && m_depth == 32;
  auto copy_rows = [&](char *dest, int dest_stride, int dest_x, int dest_y) {
    for (int y = area.top; y < area.bottom; ++y) {
      const uint32_t *src =
          pixels.data + static_cast<size_t>(y - origin.y) * pixels.stride + (area.left - origin.x);
      auto *dst = reinterpret_cast<uint32_t *>(dest + static_cast<size_t>(y - area.top + dest_y) *
                                                          dest_stride) +
                  dest_x;
      if (set_alpha)
        for (unsigned x = 0; x < w; ++x)
          dst[x] = src[x] | 0xFF000000u;
      else
        std::memcpy(dst, src, w * 4);
    }
  };
  if (ensure_shared_image()) {
    // The image keeps the picture also while the window is unmapped, to show it again later.
    wait_for_shared_image(&area);
    copy_rows(m_shm.image->data + static_cast<size_t>(area.top) * m_shm.image->bytes_per_line,
              m_shm.image->bytes_per_line, area.left, 0);
    if (area == IntRect::FromSize(0, 0, m_bounds.width(), m_bounds.height()))
      m_shm_filled = true;
    if (mapped())
      put_shared_image(area);
    return;
  }
  if (!mapped())
    return; // an unmapped window keeps no pixels; it is painted again when it shows
  std::vector<uint32_t> staged;
  const char *data = reinterpret_cast<const char *>(pixels.data);
  int src_x = area.left - origin.x, src_y = area.top - origin.y;
  int image_width = pixels.stride, image_height = pixels.height;
  if (set_alpha) {
    staged.resize(static_cast<size_t>(w) * h);
    copy_rows(reinterpret_cast<char *>(staged.data()), static_cast<int>(w * 4), 0, 0);
    data = reinterpret_cast<const char *>(staged.data());
    src_x = src_y = 0;
    image_width = static_cast<int>(w);
    image_height = static_cast<int>(h);
  }
  // The image only borrows the bytes; its data pointer is cleared before it is destroyed.
  XImage *image = XCreateImage(dpy, m_visual, static_cast<unsigned>(m_depth), ZPixmap, 0,
                               const_cast<char *>(data), static_cast<unsigned>(image_width),
                               static_cast<unsigned>(image_height), 32, image_width * 4);
  if (!image)
    return;
  XPutImage(dpy, m_xid, m_gc, image, src_x, src_y, area.left, area.top, w, h);
  image->data = nullptr;
  XDestroyImage(image);
  XFlush(dpy);
}

void X11Window::on_present(const PixelsView &pixels, IntPoint origin, const IntRect &area) {
  put_area(pixels, origin, area, true);
}

void X11Window::on_opacity_changed() { apply_opacity(opacity()); }

void X11Window::apply_opacity(uint8_t constant_alpha) {
  Display *dpy = m_system.display();
  if (constant_alpha == 0) {
    if (!m_alpha_hidden) {
      m_alpha_hidden = true;
      if (m_visible)
        unmap_now();
      XFlush(dpy);
    }
    return;
  }
  // The opacity first, so that a window shown again comes at its new one.
  if (constant_alpha != m_opacity) {
    m_opacity = constant_alpha;
    const Atom property = m_system.atoms().NET_WM_WINDOW_OPACITY;
    if (constant_alpha == 255) {
      XDeleteProperty(dpy, m_xid, property); // no property: fully opaque
    } else {
      const unsigned long opacity = 0xFFFFFFFFul / 255 * constant_alpha;
      XChangeProperty(dpy, m_xid, property, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(&opacity), 1);
    }
  }
  if (m_alpha_hidden) {
    m_alpha_hidden = false;
    if (m_visible)
      map_now();
  }
  XFlush(dpy);
}

void X11Window::on_present_layered(const PixelsView &pixels, const LayeredUpdate &update) {
  if (!m_xid)
    return;
  const IntPoint at = update.position.value_or(IntPoint{m_bounds.left, m_bounds.top});
  const IntRect wanted = IntRect::FromSize(at.x, at.y, pixels.width, pixels.height);
  const bool resized = wanted.width() != m_bounds.width() || wanted.height() != m_bounds.height();
  if (wanted != m_bounds) {
    // Moved and resized in the same step as the picture, as one request before it.
    XMoveResizeWindow(m_system.display(), m_xid, wanted.left, wanted.top,
                      static_cast<unsigned>(wanted.width()),
                      static_cast<unsigned>(wanted.height()));
    const IntRect old = m_bounds;
    m_bounds = wanted;
    report_bounds_change(old, true);
  }
  apply_opacity(update.constant_alpha);
  const IntRect area = update.area.empty() || resized
                           ? IntRect::FromSize(0, 0, pixels.width, pixels.height)
                           : update.area;
  put_area(pixels, {}, area, false);
  update_shape(pixels, area);
}

void X11Window::update_shape(const PixelsView &pixels, const IntRect &area) {
  if (m_system.compositing() || m_depth != 32) {
    clear_shape();
    return;
  }
  const int w = pixels.width, h = pixels.height;
  IntRect scan = area;
  if (m_shape_size != IntSize{w, h}) {
    m_shape_mask.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 2); // 2: not known yet
    m_shape_size = {w, h};
    scan = IntRect::FromSize(0, 0, w, h);
  }
  bool changed = false;
  for (int y = scan.top; y < scan.bottom; ++y) {
    const uint32_t *row = pixels.data + static_cast<size_t>(y) * pixels.stride;
    uint8_t *mask = m_shape_mask.data() + static_cast<size_t>(y) * w;
    for (int x = scan.left; x < scan.right; ++x) {
      const uint8_t shows = (row[x] >> 24) != 0 ? 1 : 0;
      if (mask[x] != shows) {
        mask[x] = shows;
        changed = true;
      }
    }
  }
  if (!changed)
    return;
  // Runs of shown pixels per row; rows with the same runs as the row above extend its
  // rectangles downwards.
  std::vector<XRectangle> rects;
  std::vector<size_t> open; // indices into rects of the row above's runs
  std::vector<std::pair<int, int>> runs, above;
  for (int y = 0; y < h; ++y) {
    const uint8_t *mask = m_shape_mask.data() + static_cast<size_t>(y) * w;
    runs.clear();
    for (int x = 0; x < w;) {
      if (!mask[x]) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < w && mask[x])
        ++x;
      runs.emplace_back(start, x);
    }
    if (runs == above && !runs.empty()) {
      for (size_t i : open)
        ++rects[i].height;
      continue;
    }
    open.clear();
    for (const auto &[x0, x1] : runs) {
      open.push_back(rects.size());
      rects.push_back(
          {static_cast<short>(x0), static_cast<short>(y), static_cast<unsigned short>(x1 - x0), 1});
    }
    above = runs;
  }
  XShapeCombineRectangles(m_system.display(), m_xid, ShapeBounding, 0, 0, rects.data(),
                          static_cast<int>(rects.size()), ShapeSet, YXBanded);
  XFlush(m_system.display());
}

void X11Window::clear_shape() {
  if (m_shape_mask.empty())
    return;
  m_shape_mask.clear();
  m_shape_size = {};
  XShapeCombineMask(m_system.display(), m_xid, ShapeBounding, 0, 0, None, ShapeSet);
  XFlush(m_system.display());
}

void X11Window::compositing_changed() {
  if (!HasFlag(flags(), WindowFlags::Layered))
    return;
  if (m_system.compositing())
    clear_shape();
  else
    invalidate(); // the next picture cuts it
}

bool X11Window::grab_pixels(PixelBuffer &out) const {
  if (!m_xid || m_bounds.empty())
    return false;
  XImage *image =
      XGetImage(m_system.display(), m_xid, 0, 0, static_cast<unsigned>(m_bounds.width()),
                static_cast<unsigned>(m_bounds.height()), AllPlanes, ZPixmap);
  if (!image)
    return false;
  if (m_depth == 32 && image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
      image->green_mask == 0xFF00 && image->blue_mask == 0xFF) {
    // An ARGB window holds premultiplied pixels in the layout ours have.
    out = PixelBuffer(image->width, image->height);
    for (int y = 0; y < image->height; ++y)
      std::memcpy(&out.at(0, y), image->data + static_cast<size_t>(y) * image->bytes_per_line,
                  static_cast<size_t>(image->width) * 4);
  } else {
    image_to_pixels(*image, out);
  }
  XDestroyImage(image);
  return true;
}

} // namespace plat::x11
