#pragma once
// Whole-file reads and atomic writes. Stored files are replaced atomically: the new content goes
// to a temporary file in the same folder, is flushed to disk and renamed over the old file, so
// a crash leaves either the old or the new file, never half of one.

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

enum class ReadStatus { Ok, Missing, Failed };

// Reads the whole file into Out (cleared first). Missing: no such file. Failed: it exists but
// could not be read (permissions, a folder, I/O error, larger than MaxSize).
ReadStatus read_whole_file(const std::string &path, std::string &out,
                           size_t max_size = size_t{256} << 20);

// Replaces (or creates) the file with Bytes. The file keeps the permissions of the file it
// replaces (0666 less the umask for a new one). False when anything failed; the old file is
// then untouched.
bool write_file_atomically(const std::string &path, std::string_view bytes);

} // namespace plat
