// Pictures loaded into the toolkit's bitmap from files, against reading the same files and
// decoding them with libpng and libjpeg directly; thumbnails of a large photo.

#include "bench/bench_pictures.h"
#include "bench/ratio.h"
#include "vector/graphics/kp_bitmap.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace bench_pictures;
using plat::gfx::ImageFormat;

// The encoded picture written once to a file of its own; its path.
const std::string &PictureFile(ImageFormat format, int width, int height) {
  // Made once, on the first call. mkdtemp writes the unique name over the X's in the string it is
  // given, so the pattern has to be a writable std::string and not a literal.
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kp_bitmap_bench.XXXXXX");
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  // A picture is identified by format, width and height, and the list outlives the benchmarks, so
  // two of them that ask for the same picture read the same file. A returned reference points into
  // this vector and holds until a later call adds a file, which may move the strings; the callers
  // here ask once, before their loop.
  static std::vector<std::pair<std::tuple<int, int, int>, std::string>> files;
  const auto key = std::make_tuple(static_cast<int>(format), width, height);
  for (const auto &[k, path] : files)
    if (k == key)
      return path;
  const Bytes &bytes = Encoded(format, width, height);
  // The count of files so far gives the name: the first picture is 0.pic, the next 1.pic. The list
  // only grows, so no name comes up twice. The extension does not tell PNG from JPEG.
  const std::string path = (folder / (std::to_string(files.size()) + ".pic")).string();
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // its path is handed out.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  files.emplace_back(key, path);
  return files.back().second;
}

// Sizes the buffer from the file system and fills it with one read. The library baselines call
// this inside their timed loop, because LoadFromFile has to read the file as well.
Bytes ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes(std::filesystem::file_size(path));
  in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The path is made and converted before the loop, so writing the picture is not timed. Creating
// and destroying the bitmap is, since each iteration starts from an empty one.
void LoadBitmap(benchmark::State &state, ImageFormat format, int width, int height) {
  const WideString path = Utf8ToWide(PictureFile(format, width, height));
  for (auto _ : state) {
    TkpBitmap bitmap(0, 0);
    // The width check also catches a load that reports success with the wrong picture.
    // SkipWithError does not leave the body: the rest of this iteration still runs and the loop
    // ends at its next check.
    if (!bitmap.LoadFromFile(path) || bitmap.Width() != width)
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(bitmap.Bits());
  }
}

void BM_LibpngFile1080p(benchmark::State &state) {
  const std::string &path = PictureFile(ImageFormat::Png, 1920, 1080);
  for (auto _ : state)
    benchmark::DoNotOptimize(LibpngDecode(ReadFile(path)));
}
BENCHMARK(BM_LibpngFile1080p)->Unit(benchmark::kMillisecond);

void BM_BitmapLoadPng1080p(benchmark::State &state) {
  LoadBitmap(state, ImageFormat::Png, 1920, 1080);
}
BENCHMARK(BM_BitmapLoadPng1080p)->Unit(benchmark::kMillisecond);
// The strings are the names under which the benchmarks are registered, so renaming a function
// means changing them too.
TAMSEL_BENCH_RATIO("BM_BitmapLoadPng1080p", "BM_LibpngFile1080p", 1.2);

void BM_LibjpegFile1080p(benchmark::State &state) {
  const std::string &path = PictureFile(ImageFormat::Jpeg, 1920, 1080);
  for (auto _ : state)
    benchmark::DoNotOptimize(LibjpegDecode(ReadFile(path)));
}
BENCHMARK(BM_LibjpegFile1080p)->Unit(benchmark::kMillisecond);

void BM_BitmapLoadJpeg1080p(benchmark::State &state) {
  LoadBitmap(state, ImageFormat::Jpeg, 1920, 1080);
}
BENCHMARK(BM_BitmapLoadJpeg1080p)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_BitmapLoadJpeg1080p", "BM_LibjpegFile1080p", 1.2);

// A 256 x 256 thumbnail (256 x 192 for the 4:3 photo) straight from the file, against decoding
// the whole photo with the library: reduced JPEG decoding skips most of the work.
void BM_LibjpegFile4000x3000(benchmark::State &state) {
  const std::string &path = PictureFile(ImageFormat::Jpeg, 4000, 3000);
  for (auto _ : state)
    benchmark::DoNotOptimize(LibjpegDecode(ReadFile(path)));
}
BENCHMARK(BM_LibjpegFile4000x3000)->Unit(benchmark::kMillisecond);

void BM_BitmapThumbnailFile4000x3000(benchmark::State &state) {
  const WideString path = Utf8ToWide(PictureFile(ImageFormat::Jpeg, 4000, 3000));
  for (auto _ : state) {
    TkpBitmap bitmap(0, 0);
    // The photo keeps its proportions inside the 256 x 256 box: 256 / 4000 = 0.064, and 3000 *
    // 0.064 = 192, so the width is the side that must reach 256.
    if (!bitmap.LoadThumbnailFromFile(path, 256, 256, false) || bitmap.Width() != 256)
      state.SkipWithError("thumbnail failed");
    benchmark::DoNotOptimize(bitmap.Bits());
  }
}
BENCHMARK(BM_BitmapThumbnailFile4000x3000)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_BitmapThumbnailFile4000x3000", "BM_LibjpegFile4000x3000", 0.5);

// The same thumbnail of a picture already in memory (CreateThumbnail scales the whole picture).
void BM_BitmapCreateThumbnail4000x3000(benchmark::State &state) {
  // The photo is built before the loop, so the timing covers scaling without reading or decoding.
  TkpBitmap photo(0, 0);
  photo.TakePixels(Photo(4000, 3000));
  for (auto _ : state) {
    // The size is given in the photo's own 4:3 proportions. The caller owns the returned bitmap
    // and frees it in the same iteration; otherwise memory would grow with the iteration count.
    TkpBitmap *thumb = photo.CreateThumbnail(256, 192);
    if (!thumb)
      state.SkipWithError("thumbnail failed");
    benchmark::DoNotOptimize(thumb);
    TObject::Free(thumb);
  }
}
BENCHMARK(BM_BitmapCreateThumbnail4000x3000)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_BitmapCreateThumbnail4000x3000", "BM_LibjpegFile4000x3000", 1.0);

} // namespace
