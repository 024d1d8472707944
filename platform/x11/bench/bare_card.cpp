// bare_card: the yardstick of the start-up benchmark. Opens an X window, waits until it is
// exposed, paints a card like the scene demo's with Cairo and puts it on the window, then prints
// "first frame" and ends. Xlib and Cairo only; nothing of ours.

#include "platform/gfx/cairo/bench/bare_card_paint.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <vector>

int main() {
  constexpr int kWidth = 560, kHeight = 340;
  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "bare_card: cannot open the X display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  XEvent event;
  do
    XNextEvent(display, &event);
  while (event.type != Expose);
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  plat::gfx::bench::paint_bare_card(pixels.data(), kWidth, kHeight);
  XImage *image = XCreateImage(display, DefaultVisual(display, screen),
                               static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0,
                               reinterpret_cast<char *>(pixels.data()), kWidth, kHeight, 32, 0);
  XPutImage(display, window, DefaultGC(display, screen), image, 0, 0, 0, 0, kWidth, kHeight);
  XFlush(display);
  std::printf("first frame\n");
  std::fflush(stdout);
  image->data = nullptr; // the vector owns the pixels
  XDestroyImage(image);
  XCloseDisplay(display);
  return 0;
}
