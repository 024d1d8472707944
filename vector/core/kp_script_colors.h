#pragma once
// Colour routines registered for scripts: colours as "red,green,blue,alpha" texts of decimal
// numbers, and the alpha as an opacity.

#include "rtl/wide_string.h"
#include "vector/graphics/kp_types.h"

#include <string>

// "255,0,0,128" for #80FF0000: red, green, blue, alpha, no blanks.
std::string plColor2RGBAStr(TkpColor color);
// The same routine under its second name.
std::string plColorToStr2(TkpColor color);
// Alpha / 255.
float plColorOpacity(TkpColor color);
// Red, green, blue and an optional alpha (255 when left out) separated by ","; blanks around
// the numbers are allowed, a part that is no number reads as 0 (the alpha as 255), and only the
// low 8 bits of each count. A text without "," gives Default.
TkpColor RGBAStrToTkpColor(WideStringView text, TkpColor default_color);
