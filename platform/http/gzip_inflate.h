#pragma once
// Inflation of gzip data (one or more members) with a cap on the output.

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::http {

enum class InflateResult { Ok, Corrupt, TooLarge };

// True when the data begins with the gzip magic bytes.
bool looks_like_gzip(std::string_view data);

// Inflates Data into Out (replaced). Out never grows past max_out: a longer result gives
// TooLarge; anything that is not complete gzip data gives Corrupt. Out is empty on failure.
InflateResult inflate_gzip(std::string_view data, size_t max_out, std::string &out);

} // namespace plat::http
