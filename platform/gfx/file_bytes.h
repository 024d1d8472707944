#pragma once
// Whole-file reads and atomic writes for the picture and icon code.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat::gfx {

constexpr int64_t kMaxPictureFileBytes = int64_t{1} << 30;

// False when the path is not a readable regular file or is larger than MaxBytes.
bool read_file_bytes(const std::string &path, std::vector<uint8_t> &out,
                     int64_t max_bytes = kMaxPictureFileBytes);
// Writes to a temporary file next to Path, flushes it and renames it over Path; on failure
// Path is left as it was and the temporary file is removed.
bool write_file_atomic(const std::string &path, std::span<const uint8_t> bytes);

} // namespace plat::gfx
