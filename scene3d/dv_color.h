#pragma once
// Colour routines of the 3D engine. The arithmetic is the 2D toolkit's, which truncates.

#include "scene3d/dv_types.h"

#include <string>
#include <string_view>

// Alpha becomes Trunc(Opacity x alpha); an opacity of 1 or more gives the colour unchanged.
TdvColor dvOpacity(TdvColor color, float opacity);
// Per channel Start + Trunc((Stop - Start) x T), kept to 8 bits.
TdvColor dvInterpolateColor(TdvColor start, TdvColor stop, float t);
// "#" and eight upper-case hexadecimal digits, alpha first.
std::string dvColorToStr(TdvColor color);
// "#" and hexadecimal digits, or an integer (decimal, or hexadecimal after "$" or "0x"), taken
// as 32 bits; 0 for anything else (no colour names, no "r,g,b" form).
TdvColor dvStrToColor(std::string_view text);
