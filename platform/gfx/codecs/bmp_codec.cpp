// BMP files and the bitmaps inside icons, read by our own code: every offset and size from the
// file is checked against the data before it is used, and the picture's size against the
// limits before anything is allocated.

#include "platform/gfx/codecs/codecs.h"

#include "platform/gfx/codecs/byte_reader.h"
#include "platform/gfx/color.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

namespace plat::gfx::codec {
namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;
constexpr size_t kFileHeaderSize = 14;

struct DibHeader {
  size_t header_size = 0;
  int64_t width = 0;
  int64_t height = 0; // colour rows (an icon's mask rows not counted)
  bool top_down = false;
  int bit_count = 0;
  uint32_t compression = kRgb;
  uint32_t colors_used = 0;
  std::array<uint32_t, 4> masks{}; // red, green, blue, alpha
  bool core = false;               // 12-byte header: palette entries of 3 bytes
  size_t palette_offset = 0;       // from the start of the data
};

// Reads the header that starts at At. For an icon the height covers the mask too and is halved.
bool read_header(const ByteReader &r, size_t at, bool icon, DibHeader &h) {
  if (!r.has(at, 4))
    return false;
  h.header_size = r.u32(at);
  if (h.header_size == 12) {
    if (!r.has(at, 12))
      return false;
    h.core = true;
    h.width = r.u16(at + 4);
    h.height = r.u16(at + 6);
    h.bit_count = r.u16(at + 10);
  } else {
    if (h.header_size < 40 || h.header_size > 1024 || !r.has(at, h.header_size))
      return false;
    h.width = r.i32(at + 4);
    h.height = r.i32(at + 8);
    h.bit_count = r.u16(at + 14);
    h.compression = r.u32(at + 16);
    h.colors_used = r.u32(at + 32);
    if (h.header_size == 64 && (h.compression == 3 || h.compression == 4))
      return false; // the OS/2 Huffman and RLE24 codings
  }
  if (h.height < 0) {
    h.top_down = true;
    h.height = -h.height;
  }
  if (icon)
    h.height /= 2;
  if (h.width <= 0 || h.height <= 0)
    return false;
  size_t after = at + h.header_size;
  if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
    const size_t count = h.compression == kAlphaBitfields ? 4 : 3;
    if (h.header_size >= 40 + count * 4) {
      for (size_t i = 0; i < count; ++i)
        h.masks[i] = r.u32(at + 40 + i * 4);
    } else {
      // The masks follow a short header.
      if (!r.has(after, count * 4))
        return false;
      for (size_t i = 0; i < count; ++i)
        h.masks[i] = r.u32(after + i * 4);
      after += count * 4;
    }
    if (h.compression == kBitfields && h.header_size >= 56)
      h.masks[3] = r.u32(at + 52);
  } else if (h.compression == kRgb && h.bit_count == 16) {
    h.masks = {0x7C00, 0x03E0, 0x001F, 0};
  } else if (h.compression == kRgb && h.bit_count == 32) {
    h.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  }
  h.palette_offset = after;
  switch (h.compression) {
  case kRgb:
    return h.bit_count == 1 || h.bit_count == 2 || h.bit_count == 4 || h.bit_count == 8 ||
           h.bit_count == 16 || h.bit_count == 24 || h.bit_count == 32;
  case kRle8:
    return h.bit_count == 8 && !h.top_down;
  case kRle4:
    return h.bit_count == 4 && !h.top_down;
  case kBitfields:
  case kAlphaBitfields:
    return h.bit_count == 16 || h.bit_count == 32;
  default:
    return false;
  }
}

// Entries stored in the file (pictures of more than 8 bits may carry an unused palette too).
size_t palette_entries(const DibHeader &h) {
  if (h.bit_count > 8)
    return h.colors_used;
  const uint32_t full = 1u << h.bit_count;
  return h.colors_used && h.colors_used < full ? h.colors_used : full;
}

std::vector<uint32_t> read_palette(const ByteReader &r, const DibHeader &h) {
  std::vector<uint32_t> palette;
  if (h.bit_count > 8)
    return palette;
  const size_t count = palette_entries(h);
  const size_t entry = h.core ? 3 : 4;
  palette.assign(size_t{1} << h.bit_count, 0xFF000000); // entries left out show black
  for (size_t i = 0; i < count; ++i) {
    const size_t at = h.palette_offset + i * entry;
    if (!r.has(at, 3))
      break;
    palette[i] = make_argb(255, r.u8(at + 2), r.u8(at + 1), r.u8(at));
  }
  return palette;
}

// One channel from a masked value, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;

  explicit Channel(uint32_t m) : mask(m) {
    if (m) {
      shift = std::countr_zero(m);
      max = m >> shift;
    }
  }
  uint32_t get(uint32_t value, uint32_t absent) const {
    if (!mask)
      return absent;
    return static_cast<uint32_t>(((value & mask) >> shift) * 255 / max);
  }
};

int64_t row_stride(const DibHeader &h) { return (h.width * h.bit_count + 31) / 32 * 4; }

// Uncompressed rows into straight ARGB. Returns false when the data is too short.
bool read_plain(const ByteReader &r, const DibHeader &h, size_t offset,
                const std::vector<uint32_t> &palette, PixelBuffer &out, bool &any_alpha) {
  const int64_t stride = row_stride(h);
  if (!r.has(offset, static_cast<size_t>(stride * h.height)))
    return false;
  const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
  const bool alpha_byte = h.compression == kRgb && h.bit_count == 32;
  for (int64_t i = 0; i < h.height; ++i) {
    const uint8_t *src =
        r.slice(offset + static_cast<size_t>(i * stride), static_cast<size_t>(stride)).data();
    const int64_t y = h.top_down ? i : h.height - 1 - i;
    uint32_t *row = out.pixels.data() + static_cast<size_t>(y) * out.width;
    for (int64_t x = 0; x < h.width; ++x) {
      switch (h.bit_count) {
      case 1:
      case 2:
      case 4:
      case 8: {
        const int64_t bit = x * h.bit_count;
        const int index = (src[bit / 8] >> (8 - h.bit_count - bit % 8)) & ((1 << h.bit_count) - 1);
        row[x] = palette[static_cast<size_t>(index)];
        break;
      }
      case 16: {
        const uint32_t v = src[x * 2] | src[x * 2 + 1] << 8;
        row[x] = make_argb(alpha.get(v, 255), red.get(v, 0), green.get(v, 0), blue.get(v, 0));
        break;
      }
      case 24:
        row[x] = make_argb(255, src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
        break;
      case 32: {
        const uint32_t v = src[x * 4] | src[x * 4 + 1] << 8 | src[x * 4 + 2] << 16 |
                           static_cast<uint32_t>(src[x * 4 + 3]) << 24;
        const uint32_t a = alpha_byte ? src[x * 4 + 3] : alpha.get(v, 255);
        any_alpha = any_alpha || (alpha_byte && a != 0);
        row[x] = make_argb(a, red.get(v, 0), green.get(v, 0), blue.get(v, 0));
        break;
      }
      }
    }
  }
  return true;
}

// Run-length coded rows (bottom-up). Pixels the runs skip stay transparent.
void read_rle(const ByteReader &r, const DibHeader &h, size_t offset,
              const std::vector<uint32_t> &palette, PixelBuffer &out) {
  const bool four = h.compression == kRle4;
  int64_t x = 0, y = 0;
  size_t at = offset;
  auto put = [&](int index) {
    if (x < h.width && y < h.height)
      out.pixels[static_cast<size_t>(h.height - 1 - y) * out.width + static_cast<size_t>(x)] =
          palette[static_cast<size_t>(index) % palette.size()];
    ++x;
  };
  while (r.has(at, 2) && y < h.height) {
    const int count = r.u8(at), value = r.u8(at + 1);
    at += 2;
    if (count > 0) {
      for (int i = 0; i < count && x < h.width; ++i)
        put(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) { // end of line
      x = 0, ++y;
    } else if (value == 1) { // end of picture
      break;
    } else if (value == 2) { // move
      if (!r.has(at, 2))
        break;
      x += r.u8(at), y += r.u8(at + 1);
      at += 2;
    } else { // a literal run, padded to a whole number of 16-bit words
      const size_t bytes = four ? (static_cast<size_t>(value) + 1) / 2 : static_cast<size_t>(value);
      if (!r.has(at, bytes))
        break;
      for (int i = 0; i < value; ++i) {
        const uint8_t b = r.u8(at + (four ? static_cast<size_t>(i) / 2 : static_cast<size_t>(i)));
        put(four ? (i % 2 ? b & 0x0F : b >> 4) : b);
      }
      at += (bytes + 1) & ~size_t{1};
    }
  }
}

// Decodes the bitmap whose header starts at At; pixels from PixelOffset (0: after the palette).
// Icons also carry a 1-bit mask after the colour rows.
bool decode_dib(const ByteReader &r, size_t at, size_t pixel_offset, bool icon, PixelBuffer &out,
                const DecodeLimits &limits) {
  out = PixelBuffer();
  DibHeader h;
  if (!read_header(r, at, icon, h) || !size_allowed(h.width, h.height, limits))
    return false;
  std::vector<uint32_t> palette;
  PixelBuffer pixels;
  try {
    palette = read_palette(r, h);
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (!allocate_pixels(pixels, static_cast<int>(h.width), static_cast<int>(h.height),
                       limits.max_pixels))
    return false;
  if (pixel_offset == 0 || pixel_offset >= r.size())
    pixel_offset = h.palette_offset + palette_entries(h) * (h.core ? 3 : 4);
  bool any_alpha = false;
  if (h.compression == kRle8 || h.compression == kRle4)
    read_rle(r, h, pixel_offset, palette, pixels);
  else if (!read_plain(r, h, pixel_offset, palette, pixels, any_alpha))
    return false;
  const bool alpha_byte = h.compression == kRgb && h.bit_count == 32;
  if (alpha_byte && !any_alpha)
    set_alpha(mutable_view(pixels), 255); // the fourth byte was padding after all
  if (icon && !(h.bit_count == 32 && (any_alpha || h.masks[3]))) {
    // The AND mask: a set bit marks a transparent pixel. A missing mask leaves all opaque.
    const size_t mask_at = pixel_offset + static_cast<size_t>(row_stride(h) * h.height);
    const int64_t mask_stride = (h.width + 31) / 32 * 4;
    if (r.has(mask_at, static_cast<size_t>(mask_stride * h.height))) {
      for (int64_t i = 0; i < h.height; ++i) {
        const int64_t y = h.top_down ? i : h.height - 1 - i;
        for (int64_t x = 0; x < h.width; ++x)
          if (r.u8(mask_at + static_cast<size_t>(i * mask_stride + x / 8)) & (0x80 >> (x % 8)))
            pixels.pixels[static_cast<size_t>(y) * pixels.width + static_cast<size_t>(x)] = 0;
      }
    }
  }
  premultiply_pixels(pixels.pixels.data(), pixels.pixels.size());
  out = std::move(pixels);
  return true;
}

bool is_bmp(std::span<const uint8_t> data) {
  return data.size() >= kFileHeaderSize + 12 && data[0] == 'B' && data[1] == 'M';
}

void put16(std::vector<uint8_t> &out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t> &out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

} // namespace

bool probe_bmp(std::span<const uint8_t> data, ImageInfo &out) {
  DibHeader h;
  if (!is_bmp(data) || !read_header(ByteReader(data), kFileHeaderSize, false, h) ||
      h.width > kMaxImageSide || h.height > kMaxImageSide)
    return false;
  out = {ImageFormat::Bmp, static_cast<int>(h.width), static_cast<int>(h.height)};
  return true;
}

bool decode_bmp(std::span<const uint8_t> data, Image &out, const DecodeLimits &limits) {
  out = Image();
  if (!is_bmp(data))
    return false;
  const ByteReader r(data);
  PixelBuffer pixels;
  if (!decode_dib(r, kFileHeaderSize, r.u32(10), false, pixels, limits))
    return false;
  out.format = ImageFormat::Bmp;
  out.frames.push_back({std::move(pixels), 0});
  return true;
}

bool probe_icon_dib(std::span<const uint8_t> data, int &width, int &height) {
  DibHeader h;
  if (!read_header(ByteReader(data), 0, true, h) || h.width > kMaxImageSide ||
      h.height > kMaxImageSide)
    return false;
  width = static_cast<int>(h.width);
  height = static_cast<int>(h.height);
  return true;
}

bool decode_icon_dib(std::span<const uint8_t> data, PixelBuffer &out, const DecodeLimits &limits) {
  return decode_dib(ByteReader(data), 0, 0, true, out, limits);
}

bool encode_bmp(PixelsView pixels, std::vector<uint8_t> &out) {
  out.clear();
  if (pixels.empty())
    return false;
  // Opaque pictures as plain 24-bit rows, which every reader knows; others as 32-bit rows with
  // an alpha mask in a version 4 header.
  const bool opaque = is_opaque(pixels);
  const uint32_t header = opaque ? 40 : 108;
  const int bpp = opaque ? 24 : 32;
  const uint64_t stride = (static_cast<uint64_t>(pixels.width) * bpp + 31) / 32 * 4;
  const uint64_t image_bytes = stride * static_cast<uint64_t>(pixels.height);
  const uint64_t file_bytes = kFileHeaderSize + header + image_bytes;
  if (file_bytes > 0xFFFFFFFFu)
    return false;
  try {
    out.reserve(static_cast<size_t>(file_bytes));
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<uint32_t>(file_bytes));
    put32(out, 0);
    put32(out, kFileHeaderSize + header);
    put32(out, header);
    put32(out, static_cast<uint32_t>(pixels.width));
    put32(out, static_cast<uint32_t>(pixels.height)); // bottom-up
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bpp));
    put32(out, opaque ? kRgb : kBitfields);
    put32(out, static_cast<uint32_t>(image_bytes));
    put32(out, 3780); // 96 dots per inch
    put32(out, 3780);
    put32(out, 0);
    put32(out, 0);
    if (!opaque) {
      for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        put32(out, mask);
      put32(out, 0x73524742);            // 'sRGB'
      out.insert(out.end(), 36 + 12, 0); // end points and gamma, unused with sRGB
    }
    for (int y = pixels.height - 1; y >= 0; --y) {
      const size_t row_start = out.size();
      for (int x = 0; x < pixels.width; ++x) {
        const uint32_t c = unpremultiply(pixels.at(x, y));
        out.push_back(static_cast<uint8_t>(blue_of(c)));
        out.push_back(static_cast<uint8_t>(green_of(c)));
        out.push_back(static_cast<uint8_t>(red_of(c)));
        if (!opaque)
          out.push_back(static_cast<uint8_t>(alpha_of(c)));
      }
      out.resize(row_start + stride, 0);
    }
  } catch (const std::bad_alloc &) {
    out.clear();
    return false;
  }
  return true;
}

} // namespace plat::gfx::codec
