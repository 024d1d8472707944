// Decoding through the raster layer against the codec libraries used directly on the same files,
// and thumbnails of a large photo.

#include "bench/ratio.h"
#include "platform/gfx/color.h"
#include "platform/gfx/image_codec.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A photo-like picture: smooth gradients with some fine noise, so the codecs work as on real
// pictures (flat colour would compress to nothing). With Alpha, a translucent vignette.
plat::PixelBuffer Photo(int width, int height, bool alpha = false) {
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

const Bytes &Encoded(plat::gfx::ImageFormat format, int width, int height, bool alpha = false) {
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

void ReadPng(png_structp png, png_bytep out, size_t n) {
  auto *s = static_cast<PngSource *>(png_get_io_ptr(png));
  std::memcpy(out, s->bytes->data() + s->at, n);
  s->at += n;
}

// Straight libpng into 32-bit BGRA rows, the same output our layer produces.
Bytes LibpngDecode(const Bytes &file) {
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

Bytes LibjpegDecode(const Bytes &file) {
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

// ---- benchmarks ---------------------------------------------------------------------------------

void BM_LibpngDecode1080p(benchmark::State &state) {
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Png, 1920, 1080);
  for (auto _ : state)
    benchmark::DoNotOptimize(LibpngDecode(file));
}
BENCHMARK(BM_LibpngDecode1080p)->Unit(benchmark::kMillisecond);

void BM_DecodePng1080p(benchmark::State &state) {
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Png, 1920, 1080);
  for (auto _ : state) {
    plat::gfx::Image image;
    if (!plat::gfx::decode_image(file, image))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_DecodePng1080p)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_DecodePng1080p", "BM_LibpngDecode1080p", 1.2);

void BM_LibpngDecodeAlpha1080p(benchmark::State &state) {
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Png, 1920, 1080, true);
  for (auto _ : state)
    benchmark::DoNotOptimize(LibpngDecode(file));
}
BENCHMARK(BM_LibpngDecodeAlpha1080p)->Unit(benchmark::kMillisecond);

// With alpha our layer also premultiplies every pixel.
void BM_DecodePngAlpha1080p(benchmark::State &state) {
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Png, 1920, 1080, true);
  for (auto _ : state) {
    plat::gfx::Image image;
    if (!plat::gfx::decode_image(file, image))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_DecodePngAlpha1080p)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_DecodePngAlpha1080p", "BM_LibpngDecodeAlpha1080p", 1.2);

void BM_LibjpegDecode1080p(benchmark::State &state) {
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Jpeg, 1920, 1080);
  for (auto _ : state)
    benchmark::DoNotOptimize(LibjpegDecode(file));
}
BENCHMARK(BM_LibjpegDecode1080p)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg1080p(benchmark::State &state) {
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Jpeg, 1920, 1080);
  for (auto _ : state) {
    plat::gfx::Image image;
    if (!plat::gfx::decode_image(file, image))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_DecodeJpeg1080p)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_DecodeJpeg1080p", "BM_LibjpegDecode1080p", 1.2);

// A 256 x 256 thumbnail (256 x 192 for the 4:3 picture) of a 4000 x 3000 photo, against decoding
// the whole photo with the library.
void BM_LibjpegDecode4000x3000(benchmark::State &state) {
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Jpeg, 4000, 3000);
  for (auto _ : state)
    benchmark::DoNotOptimize(LibjpegDecode(file));
}
BENCHMARK(BM_LibjpegDecode4000x3000)->Unit(benchmark::kMillisecond);

void BM_ThumbnailJpeg4000x3000(benchmark::State &state) {
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Jpeg, 4000, 3000);
  for (auto _ : state) {
    plat::PixelBuffer thumb;
    if (!plat::gfx::decode_image_scaled(file, 256, 192, thumb))
      state.SkipWithError("thumbnail failed");
    benchmark::DoNotOptimize(thumb);
  }
}
BENCHMARK(BM_ThumbnailJpeg4000x3000)->Unit(benchmark::kMillisecond);
// Reduced decoding skips most of the work, but not the reading of every coefficient.
TAMSEL_BENCH_RATIO("BM_ThumbnailJpeg4000x3000", "BM_LibjpegDecode4000x3000", 0.5);

void BM_LibpngDecode4000x3000(benchmark::State &state) {
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Png, 4000, 3000);
  for (auto _ : state)
    benchmark::DoNotOptimize(LibpngDecode(file));
}
BENCHMARK(BM_LibpngDecode4000x3000)->Unit(benchmark::kMillisecond);

// PNG has no reduced decoding: the whole picture is decoded, then scaled.
void BM_ThumbnailPng4000x3000(benchmark::State &state) {
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Png, 4000, 3000);
  for (auto _ : state) {
    plat::PixelBuffer thumb;
    if (!plat::gfx::decode_image_scaled(file, 256, 192, thumb))
      state.SkipWithError("thumbnail failed");
    benchmark::DoNotOptimize(thumb);
  }
}
BENCHMARK(BM_ThumbnailPng4000x3000)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_ThumbnailPng4000x3000", "BM_LibpngDecode4000x3000", 1.5);

} // namespace
