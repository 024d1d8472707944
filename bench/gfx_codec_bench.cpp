// Decoding through the raster layer against the codec libraries used directly on the same files,
// and thumbnails of a large photo.

#include "bench/bench_pictures.h"
#include "bench/ratio.h"

namespace {

using namespace bench_pictures;

// ---- benchmarks ---------------------------------------------------------------------------------

void BM_LibpngDecode1080p(benchmark::State &state) {
  // The file is fetched before the loop, so preparing it is not timed.
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Png, 1920, 1080);
  for (auto _ : state)
    benchmark::DoNotOptimize(LibpngDecode(file));
}
BENCHMARK(BM_LibpngDecode1080p)->Unit(benchmark::kMillisecond);

void BM_DecodePng1080p(benchmark::State &state) {
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Png, 1920, 1080);
  for (auto _ : state) {
    // A new image for each pass, so that allocating and releasing the pixels is timed here as it
    // is for the temporary result in the baseline.
    plat::gfx::Image image;
    // A decode that fails early would look very fast, so it is reported as an error instead of
    // counting as a time.
    if (!plat::gfx::decode_image(file, image))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_DecodePng1080p)->Unit(benchmark::kMillisecond);
// The benchmarks are paired by their registered names, which come from the function names;
// renaming a function means changing its string here as well.
TAMSEL_BENCH_RATIO("BM_DecodePng1080p", "BM_LibpngDecode1080p", 1.2);

void BM_LibpngDecodeAlpha1080p(benchmark::State &state) {
  // The last argument asks for the picture with alpha. Size and format are those of the benchmark
  // above, so the two baselines differ only in the alpha channel.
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
  // The same 1920 x 1080 size as for PNG, so the times of the two formats can be set side by side.
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Jpeg, 1920, 1080);
  for (auto _ : state)
    benchmark::DoNotOptimize(LibjpegDecode(file));
}
BENCHMARK(BM_LibjpegDecode1080p)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg1080p(benchmark::State &state) {
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Jpeg, 1920, 1080);
  // Same steps as the PNG case. The decoder is handed only the bytes, with no word about their
  // format.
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
  // The baseline produces all 12,000,000 pixels, while the thumbnail has 256 * 192 = 49,152, about
  // 1 in 244.
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Jpeg, 4000, 3000);
  for (auto _ : state)
    benchmark::DoNotOptimize(LibjpegDecode(file));
}
BENCHMARK(BM_LibjpegDecode4000x3000)->Unit(benchmark::kMillisecond);

void BM_ThumbnailJpeg4000x3000(benchmark::State &state) {
  const Bytes &file = Encoded(plat::gfx::ImageFormat::Jpeg, 4000, 3000);
  for (auto _ : state) {
    plat::PixelBuffer thumb;
    // Both sides shrink by the same factor, 4000 / 256 = 3000 / 192 = 15.625, so the picture keeps
    // its shape.
    if (!plat::gfx::decode_image_scaled(file, 256, 192, thumb))
      state.SkipWithError("thumbnail failed");
    benchmark::DoNotOptimize(thumb);
  }
}
BENCHMARK(BM_ThumbnailJpeg4000x3000)->Unit(benchmark::kMillisecond);
// Reduced decoding skips most of the work, but not the reading of every coefficient.
TAMSEL_BENCH_RATIO("BM_ThumbnailJpeg4000x3000", "BM_LibjpegDecode4000x3000", 0.5);

void BM_LibpngDecode4000x3000(benchmark::State &state) {
  // A separate baseline from the JPEG one, because each thumbnail is measured against a full
  // decode of its own format.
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
// Unlike the JPEG figure this one lies above 1, since the thumbnail's time contains a full decode
// plus the scaling.
TAMSEL_BENCH_RATIO("BM_ThumbnailPng4000x3000", "BM_LibpngDecode4000x3000", 1.5);

} // namespace
