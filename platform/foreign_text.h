#pragma once
// Texts that come from other programs (drops, the clipboard, input methods) are untrusted: any
// length, any bytes. These routines turn them into texts the rest of the program can hold.

#include "rtl/wide_string.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The most UTF-16 units kept of one foreign text, and the most bytes read to make it.
inline constexpr size_t kMaxForeignTextUnits = size_t{1} << 20;
inline constexpr size_t kMaxForeignTextBytes = size_t{4} << 20;
// The most paths kept of one drop, and the longest path (bytes, as the system's limit).
inline constexpr size_t kMaxDroppedFiles = 4096;
inline constexpr size_t kMaxPathBytes = 4096;

// UTF-8 from another program: invalid sequences and encoded surrogates become U+FFFD, NULs are
// dropped, and the text is cut to MaxUnits UTF-16 units without splitting a surrogate pair.
WideString clean_foreign_utf8(std::string_view bytes, size_t max_units = kMaxForeignTextUnits);
// Latin-1 (the X STRING type), with the same NUL rule and cap.
WideString clean_foreign_latin1(std::string_view bytes, size_t max_units = kMaxForeignTextUnits);
// UTF-16: lone surrogates become U+FFFD, NULs are dropped, cut to MaxUnits.
WideString clean_foreign_wide(WideStringView text, size_t max_units = kMaxForeignTextUnits);

// Latin-1 for programs that ask for it; characters beyond Latin-1 become '?'.
std::string wide_to_latin1(WideStringView text);

// The local files a text/uri-list names, as paths in its order: file:// URIs with no host,
// "localhost" or this machine's name, percent-decoded. Comments, other schemes, malformed
// escapes, paths with NULs or invalid UTF-8, relative and over-long paths are skipped.
std::vector<WideString> files_from_uri_list(std::string_view list,
                                            size_t max_files = kMaxDroppedFiles);

// A file:// URI for a path, as other programs expect it in a text/uri-list.
std::string file_uri_from_path(WideStringView path);

} // namespace plat
