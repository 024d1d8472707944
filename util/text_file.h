#pragma once
// Wide text files with byte-order marks: FF FE is UTF-16 little-endian, FE FF UTF-16
// big-endian, EF BB BF UTF-8, anything else 8-bit text in the system code page (UTF-8 here).
// A mark repeated at the start (a file saved again by a program that kept the first as text) is
// skipped as well.

#include "rtl/wide_string.h"

#include <string>
#include <string_view>

// Decodes a whole file. Never fails: bytes that are not text become U+FFFD, an odd last byte
// of UTF-16 is dropped. Lossy (when given) tells whether encoding the result again could not
// give the same bytes back.
WideString DecodeTextFile(std::string_view bytes, bool *lossy = nullptr);
// UTF-16 little-endian with its byte-order mark.
std::string EncodeUtf16LeWithBom(WideStringView text);
