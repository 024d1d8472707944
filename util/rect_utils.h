#pragma once
// Integer rectangle helpers and placing a window on a monitor.

#include "rtl/types.h"

namespace plat {
class Window;
class WindowSystem;
} // namespace plat

// All four edges inclusive.
bool PointInRect(const TPoint &p, const TRect &r);
int RectWidth(const TRect &r);
int RectHeight(const TRect &r);
void OffsetRectBy(TRect &r, int dx, int dy);
// Moves R so that it is centred in Box (halves rounded to even) and returns it in Result too.
void CenterRectInBox(TRect &r, const TRect &box, TRect &result);
// Shrinks R to fit Box keeping its proportions (never enlarges), centres it in Box and returns
// the scale divisor; a box without area returns 1 and leaves R alone.
double FitRectInBox(TRect &r, const TRect &box);
// Moves the window, keeping its size, to the centre of monitor Index; nothing for an index
// that names no monitor.
void CenterFormOnMonitor(plat::Window &form, const plat::WindowSystem &system, int monitor_index);
