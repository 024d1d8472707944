#pragma once
// Colour routines of the 2D toolkit: construction, channel arithmetic (which truncates), HSL,
// and the colour texts "#AARRGGBB", "r,g,b[,a]", CSS names and integers.

#include "rtl/wide_string.h"
#include "vector/graphics/kp_types.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A Windows-style colour value: 0x00BBGGRR, or a negative value naming a system colour by its
// index in the low byte (0x80000005 is the window background).
using TkpWinColor = int32_t;

// A named colour: its name ("Aliceblue") and its colour text ("#FFF0F8FF").
struct TkpColorIdent {
  const char *Name;
  const char *Value;
};
// The 147 CSS colour keywords in alphabetical order, both "gray" and "grey" forms.
std::span<const TkpColorIdent> ColorIdents();

// Each channel from the low byte of its argument.
TkpColor plColor(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255);
TkpColor plRGBtoBGR(TkpColor c);
// Opaque colour from a Windows colour value (system colours resolved); 0 for an unknown
// system colour.
TkpColor plColorFromVCL(TkpWinColor c);
TkpColor plCorrectColor(TkpColor c);
// Alpha 0 gives 0, alpha 255 gives C; otherwise each channel is truncated.
TkpColor plPremultyAlpha(TkpColor c);
TkpColor plUnpremultyAlpha(TkpColor c);
// Scales alpha by Opacity (truncated); Opacity >= 1 gives C, Opacity <= 0 or NaN alpha 0.
TkpColor plOpacity(TkpColor c, float opacity);
TkpColor plChangeHSL(TkpColor c, float dh, float ds, float dl);
TkpColor plHSLtoRGB(float h, float s, float l);
void plRGBtoHSL(TkpColor c, float &h, float &s, float &l);
// Per channel C1 + trunc((C2 - C1) x T), kept to 8 bits.
TkpColor plInterpolateColor(TkpColor c1, TkpColor c2, float t);
TkpColor plAppendColor(TkpColor c1, TkpColor c2);   // per channel sum, at most 255
TkpColor plSubtractColor(TkpColor c1, TkpColor c2); // per channel difference, wrapping
// A Windows colour value with red and blue exchanged and the given opacity (0..1) as alpha.
TkpColor plColor2(TkpWinColor c, float alpha);
TkpColor plColor2Color(TkpColor c); // 0x00RRGGBB
TkpWinColor gpColor2Color3(TkpColor c);
uint32_t plColor2Alpha(TkpColor c);

// "#" and eight upper-case hexadecimal digits, alpha first.
std::string plColorToStr(TkpColor c);
std::string plColorStr(TkpWinColor c, float alpha);
// Reads "r,g,b[,a]", "#hex", a CSS colour name (any ASCII case) or an integer (decimal, "$" or
// "0x" hexadecimal); 0 for anything else.
TkpColor plStrToColor(std::string_view text);

// "r,g,b,a" in decimal without blanks.
std::string plColor2RGBAStr(TkpColor c);
std::string plColorToStr2(TkpColor c);
float plColorOpacity(TkpColor c);
// Three or four comma-separated decimal channels, red first; Fallback when Text has no comma.
TkpColor RGBAStrToTkpColor(WideStringView text, TkpColor fallback);
