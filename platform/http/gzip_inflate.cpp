/*
 * Expands gzip data in memory through a fixed 64 KiB buffer, checking each piece against the cap
 * before it is appended. One zlib stream serves the whole input and is reset between members; any
 * end other than a clean finish of the last member leaves the output empty.
 */
#include "platform/http/gzip_inflate.h"

#include <zlib.h>

#include <algorithm>

namespace plat::http {

bool looks_like_gzip(std::string_view data) {
  return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1F &&
         static_cast<unsigned char>(data[1]) == 0x8B;
}

InflateResult inflate_gzip(std::string_view data, size_t max_out, std::string &out) {
  out.clear();
  if (!looks_like_gzip(data))
    return InflateResult::Corrupt;
  z_stream z{};
  // Adding 16 to the window bits makes zlib accept only the gzip wrapper and check its trailer.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
    return InflateResult::Corrupt;
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  InflateResult result = InflateResult::Corrupt;
  size_t input_left = data.size();
  char chunk[64 * 1024];
  for (;;) {
    // avail_in is 32-bit; feed large inputs in slices.
    if (z.avail_in == 0 && input_left > 0) {
      z.avail_in = static_cast<uInt>(std::min<size_t>(input_left, 1u << 30));
      input_left -= z.avail_in;
    }
    z.next_out = reinterpret_cast<Bytef *>(chunk);
    z.avail_out = sizeof chunk;
    const int rc = inflate(&z, Z_NO_FLUSH);
    const size_t produced = sizeof chunk - z.avail_out;
    // The subtraction cannot wrap, as out never exceeds max_out: with a cap of 100 and 90 bytes
    // held, 10 more pass and 11 give TooLarge.
    if (produced > max_out - out.size()) {
      result = InflateResult::TooLarge;
      break;
    }
    out.append(chunk, produced);
    if (rc == Z_STREAM_END) {
      if (z.avail_in == 0 && input_left == 0) {
        result = InflateResult::Ok;
        break;
      }
      // Concatenated members form one gzip file; anything else after a member is garbage.
      if (z.avail_in > 0 &&
          !looks_like_gzip({reinterpret_cast<const char *>(z.next_in), z.avail_in})) {
        break;
      }
      // The reset keeps next_in and avail_in, so the next member is read from where the last one
      // ended.
      if (inflateReset(&z) != Z_OK)
        break;
      continue;
    }
    if (rc != Z_OK)
      break; // corrupt data, or truncated input (Z_BUF_ERROR with nothing left to read)
  }
  inflateEnd(&z);
  if (result != InflateResult::Ok)
    out.clear();
  return result;
}

} // namespace plat::http
