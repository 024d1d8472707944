#pragma once
// Shared by the picture benchmarks: photo-like test pictures encoded once per run, and the
// codec libraries used directly (the baselines the raster layer and the toolkit are measured
// against). Only benchmarks include libpng and libjpeg outside platform/.

#include "platform/gfx/color.h"
#include "platform/gfx/image_codec.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

namespace bench_pictures {

using Bytes = std::vector<uint8_t>;

// A photo-like picture: smooth gradients with some fine noise, so the codecs work as on real
// pictures (flat colour would compress to nothing). With Alpha, a translucent vignette.
inline plat::PixelBuffer Photo(int width, int height, bool alpha = false) {
  plat::PixelBuffer p(width, height);
  uint32_t seed = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      const uint32_t noise = (seed >> 16) & 15;
      const uint32_t r = (x * 255 / width + noise) & 0xFF;
      const uint32_t g = (y * 255 / height + noise) & 0xFF;
      const uint32_t b = ((x + y) * 127 / (width + height) + 64 + noise) & 0xFF;
      const uint32_t a = alpha ? 255 - (std::abs(x - width / 2) * 255 / width) : 255;
      p.at(x, y) = plat::gfx::premultiply(a << 24 | r << 16 | g << 8 | b);
    }
  return p;
}

inline const Bytes &Encoded(plat::gfx::ImageFormat format, int width, int height,
                            bool alpha = false) {
  static std::vector<std::pair<std::tuple<int, int, int, bool>, Bytes>> cache;
  const auto key = std::make_tuple(static_cast<int>(format), width, height, alpha);
  for (const auto &[k, bytes] : cache)
    if (k == key)
      return bytes;
  Bytes bytes;
  plat::gfx::encode_image(Photo(width, height, alpha).view(), format, bytes, {90});
  cache.emplace_back(key, std::move(bytes));
  return cache.back().second;
}

// ---- the libraries used directly ---------------------------------------------------------------

struct PngSource {
  const Bytes *bytes;
  size_t at = 0;
};

inline void ReadPng(png_structp png, png_bytep out, size_t n) {
  auto *s = static_cast<PngSource *>(png_get_io_ptr(png));
  std::memcpy(out, s->bytes->data() + s->at, n);
  s->at += n;
}

// Straight libpng into 32-bit BGRA rows, the same output our layer produces.
inline Bytes LibpngDecode(const Bytes &file) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngSource source{&file};
  Bytes out;
  std::vector<png_bytep> rows;
  if (!setjmp(png_jmpbuf(png))) {
    png_set_read_fn(png, &source, ReadPng);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    out.resize(static_cast<size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
      rows[y] = out.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

inline Bytes LibjpegDecode(const Bytes &file) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  Bytes out(static_cast<size_t>(info.output_width) * info.output_height * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.data() + static_cast<size_t>(info.output_scanline) * info.output_width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out;
}

} // namespace bench_pictures
