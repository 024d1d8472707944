/*
 * Turns the monitor list and a window mode into the window's rectangle and the background
 * picture's centre, then hands both to a layout. ChosenMonitor corrects the caller's index in
 * place, WindowBoundsFor computes from that monitor or falls back to a work area, and
 * ApplyWindowBounds calls the layout in a fixed order, since its later steps need the client size
 * that results from the first.
 */
#include "launcher/window_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const plat::IntRect kNoMonitor = plat::IntRect::FromSize(0, 0, 1024, 768);

bool Usable(const plat::Monitor &m) {
  return !m.bounds.empty() && !m.work_area.empty() && m.bounds.contains(m.work_area);
}

plat::IntRect PrimaryWorkArea(const std::vector<plat::Monitor> &monitors) {
  for (const plat::Monitor &m : monitors)
    if (m.primary && Usable(m))
      return m.work_area;
  for (const plat::Monitor &m : monitors)
    if (Usable(m))
      return m.work_area;
  return kNoMonitor;
}

} // namespace

int ChosenMonitor(int32_t &InScreenIndex, int MonitorCount) {
  // std::clamp is undefined when the upper bound lies below the lower one, as it would with no
  // monitors. With two monitors, index 5 becomes 1 and -3 becomes 0.
  if (MonitorCount <= 0)
    return 0;
  InScreenIndex = std::clamp(InScreenIndex, 0, MonitorCount - 1);
  return InScreenIndex;
}

TWindowBounds WindowBoundsFor(const std::vector<plat::Monitor> &Monitors, int32_t &InScreenIndex,
                              TWindowMode Mode) {
  TWindowBounds out;
  const int index = ChosenMonitor(InScreenIndex, static_cast<int>(Monitors.size()));
  // The empty test must come first: for an empty list the index is 0, and there is no element to
  // look at.
  if (Monitors.empty() || !Usable(Monitors[static_cast<size_t>(index)])) {
    out.Window = PrimaryWorkArea(Monitors);
    out.Monitor = out.Window;
    out.BackgroundX = out.Window.width() / 2.0f;
    out.BackgroundY = out.Window.height() / 2.0f;
    out.Fallback = true;
    return out;
  }
  const plat::IntRect m = Monitors[static_cast<size_t>(index)].bounds;
  const plat::IntRect a = Monitors[static_cast<size_t>(index)].work_area;
  out.Monitor = m;
  const float half_w = m.width() / 2.0f, half_h = m.height() / 2.0f;
  // Client coordinates start at the window's corner, so the monitor's centre moves back by the
  // work area's offset. On a monitor 1080 high with a 30 pixel bar at the top, the Desk centre is
  // at 540 - 30 = 510.
  const float dx = static_cast<float>(std::abs(m.left - a.left));
  const float dy = static_cast<float>(std::abs(m.top - a.top));
  switch (Mode) {
  case TWindowMode::Desk:
    out.Window = a;
    out.BackgroundX = half_w - dx;
    out.BackgroundY = half_h - dy;
    break;
  case TWindowMode::FullScreen:
    out.Window = m;
    out.BackgroundX = half_w;
    out.BackgroundY = half_h;
    break;
  case TWindowMode::Normal:
    if (a.height() == m.height()) { // the taskbar at the left or right, or hidden
      out.Window = {a.left, m.top, a.right, m.bottom};
      out.BackgroundX = half_w - dx;
      out.BackgroundY = half_h;
    } else { // the taskbar at the top or bottom
      out.Window = {m.left, a.top, m.right, a.bottom};
      out.BackgroundX = half_w;
      out.BackgroundY = half_h - dy;
    }
    break;
  }
  return out;
}

TWindowBounds ApplyWindowBounds(TMainWindowLayout &Layout,
                                const std::vector<plat::Monitor> &Monitors, int32_t &InScreenIndex,
                                TWindowMode Mode, float StripHeight) {
  const TWindowBounds bounds = WindowBoundsFor(Monitors, InScreenIndex, Mode);
  Layout.SetWindowBounds(bounds.Window);
  Layout.SetBackgroundBounds(static_cast<float>(bounds.Monitor.width()),
                             static_cast<float>(bounds.Monitor.height()), bounds.BackgroundX,
                             bounds.BackgroundY);
  // Asked for only after SetWindowBounds, because the scene, strip and search box must follow the
  // size the window has now, not its earlier one.
  const plat::IntSize client = Layout.ClientSize();
  Layout.SetSceneSize(client);
  const int w = client.width;
  const int h = static_cast<int>(std::nearbyint(static_cast<float>(client.height) - StripHeight));
  Layout.PlaceIndicatorStrip(w, h);
  Layout.PlaceSearchBox(true);
  return bounds;
}

TStripPlacement IndicatorStripPlacement(int W, int H, float StripHeight) {
  // With W = 800, H = 560 and a strip of 40 the centre is (400, 580), so the strip covers 560 to
  // 600, directly below the page.
  return {static_cast<float>(W), W / 2.0f, StripHeight / 2.0f + static_cast<float>(H)};
}
