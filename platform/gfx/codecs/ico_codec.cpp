// Icon and cursor files: a directory of pictures, each a PNG or a bitmap with a 1-bit mask.
// Directory entries may lie; sizes are taken from the pictures' own headers.

#include "platform/gfx/codecs/codecs.h"

#include "platform/gfx/codecs/byte_reader.h"

#include <algorithm>
#include <numeric>

namespace plat::gfx::codec {
namespace {

// The header is three 16-bit fields: zero, the type (1 icon, 2 cursor) and the count. Entry 2
// starts at 6 + 2 * 16 = 38.
constexpr size_t kDirectorySize = 6, kEntrySize = 16;
constexpr int kMaxEntries = 1024;

bool is_ico(const ByteReader &r) {
  return r.has(0, kDirectorySize) && r.u16(0) == 0 && (r.u16(2) == 1 || r.u16(2) == 2) &&
         r.u16(4) > 0;
}

// The bytes of entry I (cut short when the file is).
std::span<const uint8_t> entry_data(const ByteReader &r, int i) {
  // The caller must have checked that the 16 bytes of the entry exist. The picture's size is at
  // byte 8 of it and its offset at byte 12.
  const size_t at = kDirectorySize + static_cast<size_t>(i) * kEntrySize;
  const size_t offset = r.u32(at + 12), size = r.u32(at + 8);
  const std::span<const uint8_t> rest = r.rest(offset);
  return rest.first(std::min(size, rest.size()));
}

bool is_png(std::span<const uint8_t> data) {
  return data.size() >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
}

std::vector<IconEntry> read_entries(std::span<const uint8_t> data) {
  const ByteReader r(data);
  std::vector<IconEntry> entries;
  if (!is_ico(r))
    return entries;
  const int count = std::min<int>(r.u16(4), kMaxEntries);
  for (int i = 0; i < count; ++i) {
    const size_t at = kDirectorySize + static_cast<size_t>(i) * kEntrySize;
    if (!r.has(at, kEntrySize))
      break;
    IconEntry e;
    // One byte cannot hold 256, so the format writes it as 0.
    e.width = r.u8(at) ? r.u8(at) : 256;
    e.height = r.u8(at + 1) ? r.u8(at + 1) : 256;
    e.bit_count = r.u16(at + 6);
    const std::span<const uint8_t> bytes = entry_data(r, i);
    ImageInfo info;
    int w = 0, h = 0;
    if (is_png(bytes)) {
      e.png = true;
      e.bit_count = 32;
      if (probe_png(bytes, info))
        e.width = info.width, e.height = info.height;
    } else if (probe_icon_dib(bytes, w, h)) {
      e.width = w, e.height = h;
      // A 12-byte header is the old core header, with its bit count at byte 10; the longer ones
      // have it at byte 14.
      e.bit_count =
          ByteReader(bytes).u16(0) == 12 ? ByteReader(bytes).u16(10) : ByteReader(bytes).u16(14);
    }
    // An entry is added even when its picture cannot be probed, so that positions in this vector
    // stay equal to the directory indices decode_entry takes.
    entries.push_back(e);
  }
  return entries;
}

// Entry indices from the most wanted: the largest area, then the most colours, then file order.
std::vector<int> preference(const std::vector<IconEntry> &entries) {
  // 48 x 48 comes before 32 x 32, and 32 x 32 at 32 bits before the same size at 8. The stable
  // sort keeps file order for equals.
  std::vector<int> order(entries.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int64_t area_a = int64_t{entries[a].width} * entries[a].height;
    const int64_t area_b = int64_t{entries[b].width} * entries[b].height;
    if (area_a != area_b)
      return area_a > area_b;
    return entries[a].bit_count > entries[b].bit_count;
  });
  return order;
}

bool decode_entry(std::span<const uint8_t> data, int index, PixelBuffer &out,
                  const DecodeLimits &limits) {
  out = PixelBuffer();
  const ByteReader r(data);
  // The index may come straight from a caller of decode_icon, so the count, the cap and the
  // entry's bytes are tested here before entry_data reads them.
  if (!is_ico(r) || index < 0 || index >= std::min<int>(r.u16(4), kMaxEntries) ||
      !r.has(kDirectorySize + static_cast<size_t>(index) * kEntrySize, kEntrySize))
    return false;
  const std::span<const uint8_t> bytes = entry_data(r, index);
  if (is_png(bytes)) {
    Image image;
    if (!decode_png(bytes, image, limits))
      return false;
    out = std::move(image.frames.front().pixels);
    return true;
  }
  return decode_icon_dib(bytes, out, limits);
}

} // namespace

std::vector<IconEntry> list_icon_entries(std::span<const uint8_t> data) {
  return read_entries(data);
}

bool decode_icon(std::span<const uint8_t> data, int index, PixelBuffer &out,
                 const DecodeLimits &limits) {
  return decode_entry(data, index, out, limits);
}

bool probe_ico(std::span<const uint8_t> data, ImageInfo &out) {
  const std::vector<IconEntry> entries = read_entries(data);
  if (entries.empty())
    return false;
  // This is the entry decode_ico tries first; entries is not empty here, so front() exists.
  const IconEntry &best = entries[static_cast<size_t>(preference(entries).front())];
  out = {ImageFormat::Ico, best.width, best.height};
  return true;
}

bool decode_ico(std::span<const uint8_t> data, Image &out, const DecodeLimits &limits) {
  out = Image();
  const std::vector<IconEntry> entries = read_entries(data);
  // A picture that fails to decode gives way to the next in order. Without entries the loop does
  // not run and the result is false.
  for (int index : preference(entries)) {
    PixelBuffer pixels;
    if (decode_entry(data, index, pixels, limits)) {
      out.format = ImageFormat::Ico;
      out.frames.push_back({std::move(pixels), 0});
      return true;
    }
  }
  return false;
}

} // namespace plat::gfx::codec
