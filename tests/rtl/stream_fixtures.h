#pragma once
// Byte fixtures shared by the component stream tests.

#include "rtl/streams.h"

#include <string_view>

namespace stream_fixtures {

inline TBytes Bytes(std::string_view text) { return TBytes(text.begin(), text.end()); }

// The typed store of a (integer 5), b (text "x") and c (true), as its component stream.
inline const TBytes &StorageStream() {
  static const TBytes bytes = Bytes(std::string_view("TPF0\x04Root\x00"
                                                     "\x01"
                                                     "a\x02\x05"
                                                     "\x01"
                                                     "b\x12\x01\x00\x00\x00x\x00"
                                                     "\x01"
                                                     "c\x09"
                                                     "\x00\x00",
                                                     28));
  return bytes;
}

} // namespace stream_fixtures
