/*
 * Turns small spec structs into complete image files in memory, so a test states samples, indices
 * or stored rows and gets bytes to feed a decoder. Output grows at the end of a Bytes vector
 * through put8 and its wider variants, while the make functions add the framing: lengths,
 * checksums, offsets and terminators. An icon is built in two steps, since make_ico only wraps
 * entry data that was made beforehand, for example by make_icon_dib. Specs are taken as given, so
 * the caller must supply arrays that match the stated dimensions.
 */
#pragma once
// Picture files built byte by byte for the codec tests, independently of the libraries the
// decoders use: PNG with stored (uncompressed) deflate blocks, GIF with literal-only LZW codes,
// BMP and ICO with hand-laid headers.

#include "platform/pixels.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gfx_fixtures {

using Bytes = std::vector<uint8_t>;

// Keeps only the low byte, which is why callers can pass a shifted value without masking it.
inline void put8(Bytes &b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
// The comma operator evaluates left to right, so the byte order is fixed: 0x1234 is written as 34
// 12.
inline void put16le(Bytes &b, uint32_t v) { put8(b, v), put8(b, v >> 8); }
inline void put32le(Bytes &b, uint32_t v) { put16le(b, v & 0xFFFF), put16le(b, v >> 16); }
inline void put32be(Bytes &b, uint32_t v) {
  put8(b, v >> 24), put8(b, v >> 16), put8(b, v >> 8), put8(b, v);
}
inline void append(Bytes &b, std::span<const uint8_t> more) {
  b.insert(b.end(), more.begin(), more.end());
}
// Writes the characters without a terminating zero, as the GIF signature needs.
inline void append(Bytes &b, const std::string &text) {
  b.insert(b.end(), text.begin(), text.end());
}

// ---- PNG ----------------------------------------------------------------------------------

inline uint32_t crc32(const uint8_t *data, size_t size, uint32_t crc = 0) {
  // The inversion here and at the end cancel between calls, so a previous result can be passed as
  // crc to continue over more data.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // Bits are taken lowest first. 0u - (crc & 1) is all ones when the low bit is set and zero
    // otherwise, so the polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

inline void png_chunk(Bytes &png, const char *type, const Bytes &data) {
  // The length counts the data alone, while the checksum also covers the four type letters; hence
  // the separate body.
  put32be(png, static_cast<uint32_t>(data.size()));
  Bytes body(type, type + 4);
  append(body, data);
  append(png, body);
  put32be(png, crc32(body.data(), body.size()));
}

// A zlib stream of stored blocks.
inline Bytes zlib_stored(const Bytes &raw) {
  Bytes z = {0x78, 0x01};
  size_t at = 0;
  // The loop body runs at least once, so empty input still yields the final block a deflate stream
  // must have.
  do {
    // A stored block has a 16-bit length, so 70000 bytes become blocks of 65535 and 4465, and only
    // the second carries the final flag 1. The flag can fill a whole byte because stored data
    // starts on a byte boundary.
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    put8(z, at + n == raw.size() ? 1 : 0);
    put16le(z, static_cast<uint32_t>(n));
    // The format repeats the length as its one's complement, which lets a decoder detect a damaged
    // header.
    put16le(z, static_cast<uint32_t>(~n & 0xFFFF));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
             raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  // Adler-32 over the uncompressed bytes: b sums the running values of a, so a has to be updated
  // first. It is stored big-endian, unlike the block lengths.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw)
    a = (a + c) % 65521, b = (b + a) % 65521;
  put32be(z, b << 16 | a);
  return z;
}

// samples needs width * height * channels values, each below 2^depth; a larger one would spill
// into its neighbours when packed.
struct PngSpec {
  PngSpec(int w, int h, int bit_depth, int colour_type, bool interlace = false)
      : width(w), height(h), depth(bit_depth), colour(colour_type), interlaced(interlace) {}
  int width, height;
  int depth;
  int colour; // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  bool interlaced;
  // Samples of each pixel, row by row, at the given depth (one value per sample).
  std::vector<uint32_t> samples;
  std::vector<uint32_t> palette; // 0xRRGGBB
  Bytes trns;                    // the tRNS chunk's payload, when not empty
};

// A colour type not listed in PngSpec counts as four channels.
inline int png_channels(int colour) {
  return colour == 0 || colour == 3 ? 1 : colour == 4 ? 2 : colour == 2 ? 3 : 4;
}

inline Bytes make_png(const PngSpec &s) {
  const int channels = png_channels(s.colour);
  auto sample = [&](int x, int y, int c) {
    return s.samples[(static_cast<size_t>(y) * s.width + x) * channels + c];
  };
  // Filter type 0 rows of the given pixel subset.
  auto rows = [&](Bytes &raw, int x0, int y0, int dx, int dy) {
    for (int y = y0; y < s.height; y += dy) {
      // An interlace pass without columns must add nothing, not even filter bytes. A 1 x 1 picture
      // therefore gets data from the first pass alone.
      if (x0 >= s.width)
        break;
      put8(raw, 0);
      uint32_t bits = 0;
      int nbits = 0;
      for (int x = x0; x < s.width; x += dx)
        for (int c = 0; c < channels; ++c) {
          const uint32_t v = sample(x, y, c);
          if (s.depth == 16) {
            put8(raw, v >> 8), put8(raw, v);
          } else if (s.depth == 8) {
            put8(raw, v);
          } else {
            // Shallow samples fill a byte from the top bit down. Depths 1, 2 and 4 divide 8, so a
            // byte fills up exactly.
            bits = bits << s.depth | v;
            nbits += s.depth;
            if (nbits == 8)
              put8(raw, bits), bits = 0, nbits = 0;
          }
        }
      // Rows start on a byte boundary, so a partial byte is padded with zeros below: samples 1, 2,
      // 3 at depth 2 give 011011, written as 0x6C.
      if (nbits)
        put8(raw, bits << (8 - nbits));
    }
  };
  Bytes raw;
  if (s.interlaced) {
    // The Adam7 passes as first x, first y, x step and y step. Their order is part of the format.
    static const int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto &p : kPass)
      rows(raw, p[0], p[1], p[2], p[3]);
  } else {
    rows(raw, 0, 0, 1, 1);
  }
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  put32be(ihdr, static_cast<uint32_t>(s.width));
  put32be(ihdr, static_cast<uint32_t>(s.height));
  put8(ihdr, static_cast<uint32_t>(s.depth));
  put8(ihdr, static_cast<uint32_t>(s.colour));
  put8(ihdr, 0), put8(ihdr, 0), put8(ihdr, s.interlaced ? 1 : 0);
  png_chunk(png, "IHDR", ihdr);
  if (!s.palette.empty()) {
    Bytes plte;
    for (uint32_t c : s.palette)
      put8(plte, c >> 16), put8(plte, c >> 8), put8(plte, c);
    png_chunk(png, "PLTE", plte);
  }
  // tRNS has to follow the palette it refers to and precede the image data.
  if (!s.trns.empty())
    png_chunk(png, "tRNS", s.trns);
  png_chunk(png, "IDAT", zlib_stored(raw));
  png_chunk(png, "IEND", {});
  return png;
}

// ---- GIF ----------------------------------------------------------------------------------

struct GifFrameSpec {
  GifFrameSpec(int x, int y, int w, int h, std::vector<uint8_t> pixels, int delay = 0,
               int dispose = 0, int transparent_index = -1, bool interlace = false)
      : left(x), top(y), width(w), height(h), indices(std::move(pixels)), delay_cs(delay),
        disposal(dispose), transparent(transparent_index), interlaced(interlace) {}
  int left, top, width, height;
  std::vector<uint8_t> indices; // row by row, palette indices 0..3
  int delay_cs;
  int disposal;
  int transparent;
  bool interlaced;
};

// LZW with literal codes only: a clear code before every pixel keeps the code width at 3 bits.
inline Bytes gif_lzw(const std::vector<uint8_t> &indices) {
  Bytes packed;
  uint32_t bits = 0;
  int nbits = 0;
  auto code = [&](uint32_t c) {
    // Codes are packed from the low bit up. The single pixel 1 gives codes 4, 1, 5, together 0x14C
    // in nine bits, written as 4C 01.
    bits |= c << nbits;
    nbits += 3;
    while (nbits >= 8)
      put8(packed, bits), bits >>= 8, nbits -= 8;
  };
  // With a minimum code size of 2, code 4 clears the table and 5 ends the data. The first code
  // after a clear adds no table entry, so the width never grows.
  for (uint8_t i : indices)
    code(4), code(i);
  code(5);
  if (nbits)
    put8(packed, bits);
  Bytes blocks = {2}; // minimum code size
  // Sub-blocks have a one-byte length, hence pieces of at most 255; the zero length written
  // afterwards ends the chain.
  for (size_t at = 0; at < packed.size(); at += 255) {
    const size_t n = std::min<size_t>(255, packed.size() - at);
    put8(blocks, static_cast<uint32_t>(n));
    blocks.insert(blocks.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                  packed.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  put8(blocks, 0);
  return blocks;
}

inline Bytes make_gif(int width, int height, const std::vector<uint32_t> &palette4,
                      const std::vector<GifFrameSpec> &frames, int loop = -1) {
  Bytes g;
  append(g, std::string("GIF89a"));
  put16le(g, static_cast<uint32_t>(width));
  put16le(g, static_cast<uint32_t>(height));
  put8(g, 0x80 | 0x10 | 0x01); // a global table of 4 colours
  put8(g, 0), put8(g, 0);
  for (int i = 0; i < 4; ++i) {
    // The header promises four colours, so missing ones are filled with black and extra ones are
    // ignored.
    const uint32_t c = i < static_cast<int>(palette4.size()) ? palette4[i] : 0;
    put8(g, c >> 16), put8(g, c >> 8), put8(g, c);
  }
  // A negative loop leaves the extension out; 0 is written and means repeat forever.
  if (loop >= 0) {
    put8(g, 0x21), put8(g, 0xFF), put8(g, 11);
    append(g, std::string("NETSCAPE2.0"));
    put8(g, 3), put8(g, 1), put16le(g, static_cast<uint32_t>(loop)), put8(g, 0);
  }
  for (const GifFrameSpec &f : frames) {
    put8(g, 0x21), put8(g, 0xF9), put8(g, 4);
    // Disposal sits above bit 0, which says whether the transparent index counts: disposal 2 with
    // transparency gives 9.
    put8(g, static_cast<uint32_t>(f.disposal << 2 | (f.transparent >= 0 ? 1 : 0)));
    put16le(g, static_cast<uint32_t>(f.delay_cs));
    put8(g, static_cast<uint32_t>(f.transparent >= 0 ? f.transparent : 0)), put8(g, 0);
    put8(g, 0x2C);
    put16le(g, static_cast<uint32_t>(f.left)), put16le(g, static_cast<uint32_t>(f.top));
    put16le(g, static_cast<uint32_t>(f.width)), put16le(g, static_cast<uint32_t>(f.height));
    put8(g, f.interlaced ? 0x40 : 0);
    std::vector<uint8_t> order;
    if (f.interlaced) {
      // Four passes reorder whole rows, so a frame of height 5 is stored as rows 0, 4, 2, 1, 3.
      static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      for (int p = 0; p < 4; ++p)
        for (int y = kStart[p]; y < f.height; y += kStep[p])
          order.insert(order.end(), f.indices.begin() + y * f.width,
                       f.indices.begin() + (y + 1) * f.width);
    } else {
      order = f.indices;
    }
    append(g, gif_lzw(order));
  }
  put8(g, 0x3B);
  return g;
}

// ---- BMP and ICO --------------------------------------------------------------------------

struct DibSpec {
  int header_size = 40;      // 12, 40, 56, 108, 124
  int width = 0, height = 0; // a negative height means top-down rows
  int bit_count = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> palette; // 0xRRGGBB
  uint32_t masks[4] = {0, 0, 0, 0};
  uint32_t colors_used = 0;
  Bytes pixels; // as stored, rows padded to 4 bytes, in file order
};

// The height is passed separately because icons store a doubled one. Besides the header, the
// result holds any masks and the palette, that is, everything before the pixels.
inline Bytes dib_header(const DibSpec &d, int stored_height) {
  Bytes h;
  put32le(h, static_cast<uint32_t>(d.header_size));
  // The 12-byte header has 16-bit dimensions and no compression or mask fields.
  if (d.header_size == 12) {
    put16le(h, static_cast<uint32_t>(d.width)), put16le(h, static_cast<uint32_t>(stored_height));
    put16le(h, 1), put16le(h, static_cast<uint32_t>(d.bit_count));
  } else {
    put32le(h, static_cast<uint32_t>(d.width)), put32le(h, static_cast<uint32_t>(stored_height));
    put16le(h, 1), put16le(h, static_cast<uint32_t>(d.bit_count));
    put32le(h, d.compression), put32le(h, static_cast<uint32_t>(d.pixels.size()));
    put32le(h, 2835), put32le(h, 2835), put32le(h, d.colors_used), put32le(h, 0);
    // Headers longer than 40 bytes contain the four masks, and zeros fill the rest up to the
    // declared size: 52 bytes for 108, none for 56.
    if (d.header_size > 40) {
      for (int i = 0; i < 4; ++i)
        put32le(h, d.masks[i]);
      h.resize(static_cast<size_t>(d.header_size), 0);
    } else if (d.compression == 3) {
      for (int i = 0; i < 3; ++i)
        put32le(h, d.masks[i]);
    }
  }
  // Palette entries are stored blue, green, red, with a fourth padding byte except after the
  // 12-byte header.
  for (uint32_t c : d.palette) {
    put8(h, c), put8(h, c >> 8), put8(h, c >> 16);
    if (d.header_size != 12)
      put8(h, 0);
  }
  return h;
}

inline Bytes make_bmp(const DibSpec &d) {
  const Bytes header = dib_header(d, d.height);
  Bytes b = {'B', 'M'};
  put32le(b, static_cast<uint32_t>(14 + header.size() + d.pixels.size()));
  put32le(b, 0);
  // Pixels start right after the 14-byte file header and the DIB header: offset 54 for a plain
  // 24-bit picture with a 40-byte header.
  put32le(b, static_cast<uint32_t>(14 + header.size()));
  append(b, header);
  append(b, d.pixels);
  return b;
}

// An icon picture: the colour rows of D followed by the AND mask rows (bottom-up).
inline Bytes make_icon_dib(const DibSpec &d, const Bytes &and_mask) {
  // The stored height counts colour and mask rows together, so a 16-row icon says 32. Unlike
  // make_bmp, no file header is added.
  Bytes b = dib_header(d, d.height * 2);
  append(b, d.pixels);
  append(b, and_mask);
  return b;
}

// The directory fields are independent of what data says, so a test can make the two disagree.
struct IcoEntrySpec {
  int dir_width = 0, dir_height = 0, dir_bits = 32;
  Bytes data;
};

inline Bytes make_ico(const std::vector<IcoEntrySpec> &entries) {
  Bytes b;
  put16le(b, 0), put16le(b, 1), put16le(b, static_cast<uint32_t>(entries.size()));
  // Data begins after the 6-byte header and 16 bytes per entry. With two entries and 100 bytes in
  // the first, the offsets are 38 and 138.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
  for (const IcoEntrySpec &e : entries) {
    // One byte holds the size, so 256 is written as 0, which the format reads as 256.
    put8(b, static_cast<uint32_t>(e.dir_width & 0xFF)),
        put8(b, static_cast<uint32_t>(e.dir_height & 0xFF));
    put8(b, 0), put8(b, 0), put16le(b, 1), put16le(b, static_cast<uint32_t>(e.dir_bits));
    put32le(b, static_cast<uint32_t>(e.data.size())), put32le(b, offset);
    offset += static_cast<uint32_t>(e.data.size());
  }
  // Data must follow in directory order, since the offsets were summed in that order.
  for (const IcoEntrySpec &e : entries)
    append(b, e.data);
  return b;
}

// ---- pictures -----------------------------------------------------------------------------

// A W x H picture of distinct opaque colours: red from x, green from y.
inline plat::PixelBuffer gradient_picture(int w, int h) {
  // Red and green spread over 0..255, so width 4 gives reds 0, 85, 170, 255. The colours stay
  // distinct up to 256 pixels a side, and max(1, ...) avoids dividing by zero for a side of 1.
  plat::PixelBuffer p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.at(x, y) = 0xFF000000u | static_cast<uint32_t>(x * 255 / std::max(1, w - 1)) << 16 |
                   static_cast<uint32_t>(y * 255 / std::max(1, h - 1)) << 8 | 0x40;
  return p;
}

} // namespace gfx_fixtures
