#pragma once
// Where the main window lies: the chosen monitor, the window's bounds for the current mode,
// where the background picture sits inside the window, and the scene's own size and the
// indicator strip that follow from it.
//
// Monitors come from plat::WindowSystem::monitors(). An empty list is a failed query; a monitor
// with an empty area or a work area outside it is a failed monitor. Either gives the primary
// monitor's work area (1024 x 768 at the origin when no monitor is known), as forms' TScreen
// does. Nothing throws.

#include "platform/geometry.h"
#include "platform/window.h"

#include <cstdint>
#include <vector>

// The monitor numbered InScreenIndex after clamping it into 0 .. MonitorCount - 1; the clamped
// value replaces InScreenIndex. 0 when there are no monitors (InScreenIndex then stays).
int ChosenMonitor(int32_t &InScreenIndex, int MonitorCount);

enum class TWindowMode : uint8_t {
  Normal,     // covers the monitor but leaves the taskbar free
  Desk,       // the work area, kept under other windows
  FullScreen, // the whole monitor, panels included
};

struct TWindowBounds {
  plat::IntRect Window;  // screen pixels
  plat::IntRect Monitor; // the chosen monitor: the background picture's size
  // The background picture's centre in client pixels, so that it lines up with the screen.
  float BackgroundX = 0;
  float BackgroundY = 0;
  bool Fallback = false; // the primary work area was taken instead
  friend bool operator==(const TWindowBounds &, const TWindowBounds &) = default;
};

// The bounds for the mode on the monitor that ChosenMonitor picks (InScreenIndex is clamped
// in place).
TWindowBounds WindowBoundsFor(const std::vector<plat::Monitor> &Monitors, int32_t &InScreenIndex,
                              TWindowMode Mode);

// What ApplyWindowBounds sizes; the main window fills it in.
class TMainWindowLayout {
public:
  virtual ~TMainWindowLayout() = default;
  virtual void SetWindowBounds(const plat::IntRect &Bounds) = 0;
  // The background picture: its size and its centre in client pixels.
  virtual void SetBackgroundBounds(float Width, float Height, float X, float Y) = 0;
  // The client area's size once the window took its bounds.
  virtual plat::IntSize ClientSize() const = 0;
  // The scene fills the client area; its root object takes that size at (0, 0).
  virtual void SetSceneSize(plat::IntSize Size) = 0;
  // Page width W and usable height H (without the indicator strip).
  virtual void PlaceIndicatorStrip(int W, int H) = 0;
  virtual void PlaceSearchBox(bool OnPage) = 0;
};

// Sizes the window for the mode, then the background picture, the scene and its root object,
// then places the indicator strip and the search box (on the page) with W := client width and
// H := round(client height - StripHeight). Returns the bounds it applied.
TWindowBounds ApplyWindowBounds(TMainWindowLayout &Layout,
                                const std::vector<plat::Monitor> &Monitors, int32_t &InScreenIndex,
                                TWindowMode Mode, float StripHeight);

// The indicator strip for page width W and usable height H: width W, centre (W / 2,
// StripHeight / 2 + H).
struct TStripPlacement {
  float Width = 0, X = 0, Y = 0;
  friend bool operator==(const TStripPlacement &, const TStripPlacement &) = default;
};
TStripPlacement IndicatorStripPlacement(int W, int H, float StripHeight);
