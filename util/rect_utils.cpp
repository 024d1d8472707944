/*
 * Does plain arithmetic on edge coordinates, where a width is right minus left, and places a
 * window on a monitor. FitRectInBox scales a rectangle and then relies on CenterRectInBox for its
 * position, while CenterFormOnMonitor does its own centring with integer division.
 */
#include "util/rect_utils.h"

#include "platform/window.h"
#include "rtl/numbers.h"

#include <algorithm>

bool PointInRect(const TPoint &p, const TRect &r) {
  return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom;
}

int RectWidth(const TRect &r) { return r.Right - r.Left; }
int RectHeight(const TRect &r) { return r.Bottom - r.Top; }

void OffsetRectBy(TRect &r, int dx, int dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}

void CenterRectInBox(TRect &r, const TRect &box, TRect &result) {
  const int w = RectWidth(r), h = RectHeight(r);
  // Width 50 in a box from 0 to 101 gives 51 / 2.0 = 25.5, rounded to the even 26.
  const int left = box.Left + static_cast<int>(Round((RectWidth(box) - w) / 2.0));
  const int top = box.Top + static_cast<int>(Round((RectHeight(box) - h) / 2.0));
  r = {left, top, left + w, top + h};
  result = r;
}

double FitRectInBox(TRect &r, const TRect &box) {
  const int bw = RectWidth(box), bh = RectHeight(box);
  if (bw == 0 || bh == 0)
    return 1;
  const int w = RectWidth(r), h = RectHeight(r);
  // The tighter side decides: 400 x 200 in a 100 x 100 box at the origin gives max(4, 2) = 4, so
  // the size becomes 100 x 50 and the top moves to 25. Below 1 the size stays, which also avoids
  // dividing by zero for an empty rectangle.
  const double e = std::max(static_cast<double>(w) / bw, static_cast<double>(h) / bh);
  if (e >= 1)
    r = {0, 0, static_cast<int>(Round(w / e)), static_cast<int>(Round(h / e))};
  else
    r = {0, 0, w, h};
  TRect centred;
  CenterRectInBox(r, box, centred);
  return e;
}

void CenterFormOnMonitor(plat::Window &form, const plat::WindowSystem &system, int monitor_index) {
  const auto monitors = system.monitors();
  if (monitor_index < 0 || monitor_index >= static_cast<int>(monitors.size()))
    return;
  const plat::IntRect m = monitors[static_cast<size_t>(monitor_index)].bounds;
  const plat::IntRect b = form.bounds();
  const int left = m.left + (m.width() - b.width()) / 2;
  const int top = m.top + (m.height() - b.height()) / 2;
  form.set_bounds(plat::IntRect::FromSize(left, top, b.width(), b.height()));
}
