#pragma once
// The number, point and token texts of the 3D engine's streamed values. Numbers use "." whatever
// the process locale; nothing here touches the locale.

#include "scene3d/dv_types.h"

#include <cstddef>
#include <string>
#include <string_view>

// A whole value below 1E15 in magnitude as a plain integer ("3", "-20"); any other value in the
// general format with at most 6 significant digits: fixed when it has at most 6 integer digits
// and a magnitude of at least 0.0001 ("-0.5", "1.23457"), else scientific ("1E-6", "1E20").
// NaN and infinities give "NAN", "INF", "-INF".
std::string dvFloatToStr(float x);
// Optional blanks, sign, digits with "." and an optional exponent. False (Value untouched) for
// anything else, for NaN and infinity texts, and for values beyond a single; values too small
// for a single read as 0.
bool dvStrToFloat(std::string_view text, float &value);

// "(X,Y,Z)", each number as dvFloatToStr writes it, no blanks.
std::string dvPointToString(const TdvPoint &p);
// Tokens cut at ",", "(" and ")" and trimmed; the first (the text before "(") is dropped. Any
// token that does not read gives (0, 0, 0).
TdvPoint dvStringToPoint(std::string_view text);

// From the 1-based Position, the characters up to the first one in Stops or Separators (neither
// taken into the token); Position then moves past the run of Separators that follows. An empty
// token when Position lies beyond the text.
std::string_view dvReadToken(size_t &position, std::string_view text, std::string_view separators,
                             std::string_view stops);

// "(X,Y,Z,RealPart)" of a rotation, each number as dvFloatToStr writes it.
std::string dvQuaternionToString(const TdvQuaternion &q);
// Tokens cut as for points; X, Y, Z and RealPart are read into Q in this order and ImagPart's W
// becomes 0. The first value that does not read ends the reading (false); the values read
// before it stay, the rest keep theirs.
bool dvStringToQuaternion(std::string_view text, TdvQuaternion &q);
