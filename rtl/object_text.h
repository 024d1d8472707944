#pragma once
// Converters between the binary component stream and its text form:
//
//   object Layout1: TkpLayout [2]             (inherited, inline or "inherited inline" for
//     Opacity = 0.5                            those filer flags; "object TkpLayout" when
//                                              unnamed; [n] is the child position)
//     Fill.Color = '#FF303030'
//     Corners = [plCornerTopLeft, plCornerBottomLeft]
//     Caption = W'Hello'                       (W: a wide string with no unit above 255)
//     Items = ( 1 'two' )                      (one element per line when written)
//     Points = < item Offset = 1.0 end item [3] end >
//     PNG = { 89504E47 }                        (hex, 32 bytes per line when written)
//     object TkpRectangle ... end
//   end
//
// Values: integers (decimal, or "$" hexadecimal), floats with "." (vaExtended; a suffix s,
// c or d makes vaSingle, vaCurrency or vaDate; +INF, -INF, +NAN and -NAN for the non-finite
// ones), strings quoted with '' for a quote and #n for a character code, pieces joined by +
// across lines, identifiers bare, True, False, nil, Null.
// A string without marker is 8-bit (#n is a byte): vaString up to 255 bytes, vaLString
// beyond; it becomes vaWString when a #n is above 255. W'...' is always vaWString (quoted
// characters are UTF-8, #n are UTF-16 units) and U'...' vaUTF8String (bytes as for 8-bit).
// Floats are written with the fewest digits that read back to the same bits, so the text
// written for any stream reads back to the same stream. Only these come back in their
// canonical form: integers in their smallest kind, a vaLString of up to 255 bytes as
// vaString, NaNs as the quiet NaN of their sign, a prefix byte without flags dropped, and
// identifiers spelled True, False, nil or Null (any case) as those values.
//
// Names (classes, objects, properties, set members, identifiers) must be identifiers, which
// is all the text form can hold; a binary stream with other names does not convert (nor does
// an unnamed inherited component of the class "inline", which would read as a flag).
// Text input is UTF-8, with or without a byte-order mark (UTF-16 with a mark is accepted).
// No exception leaves these functions; on failure the output is untouched.

#include "rtl/stream_format.h"
#include "rtl/streams.h"

#include <span>
#include <string>
#include <string_view>

// Converts the binary stream (from its signature) to text. Consumed, when given, receives
// the number of bytes the stream took.
bool ObjectBinaryToText(std::span<const uint8_t> binary, std::string &text,
                        TStreamError *error = nullptr, size_t *consumed = nullptr);
// Converts text form to a binary stream. Consumed receives the number of bytes up to and
// including the closing "end".
bool ObjectTextToBinary(std::string_view text, TBytes &binary, TStreamError *error = nullptr,
                        size_t *consumed = nullptr);

// The same from a stream's position to another stream's position. On success the input is
// left after what was converted; on failure both streams are left as they were.
bool ObjectBinaryToText(TStream &input, TStream &output, TStreamError *error = nullptr);
bool ObjectTextToBinary(TStream &input, TStream &output, TStreamError *error = nullptr);
