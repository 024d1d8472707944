/*
 * Moves pictures between files or streams and TkpBitmap through the raster layer's codecs, and
 * keeps the program-wide choice of codec class. A load reads its whole input into memory under a
 * size limit, decodes one frame and only then touches the bitmap, so an input that fails to decode
 * leaves the old picture in place. New filters are made from the installed class, which is checked
 * when it is installed. The start-up routines merely flip a flag that no load or save here
 * consults.
 */
#include "vector/graphics/kp_filter.h"

#include "rtl/class_builder.h"

#include "platform/gfx/image_codec.h"
#include "platform/gfx/resample.h"
#include "rtl/file_stream.h"
#include "rtl/numbers.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_geometry.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

using plat::gfx::ImageFormat;

// A bitmap holds one picture: the first frame of an animation or the first page.
plat::gfx::DecodeLimits FirstFrameLimits() {
  plat::gfx::DecodeLimits limits;
  limits.max_frames = 1;
  // With a single frame the total over all frames can be no more than that frame, so both limits
  // are the same.
  limits.max_total_pixels = limits.max_pixels;
  return limits;
}

// Any status but Ok counts as failure, so callers cannot tell a missing file from one refused for
// its size.
bool ReadPictureFile(WideStringView file_name, std::string &bytes) {
  return !file_name.empty() &&
         ReadWholeFile(WideToUtf8(file_name), bytes, plat::gfx::kMaxPictureFileBytes) ==
             TFileReadStatus::Ok;
}

// Everything from the stream's position to its end.
bool ReadRest(TStream &stream, std::vector<uint8_t> &bytes) {
  const int64_t position = stream.Position();
  const int64_t size = stream.Size();
  // An empty rest is refused here, so the buffer below has at least one byte. Checking the limit
  // before the cast also keeps the length within what a picture may take: position 100 of 400
  // reads 300 bytes.
  if (position < 0 || size <= position ||
      size - position > static_cast<int64_t>(plat::gfx::kMaxPictureFileBytes))
    return false;
  // Callers report failure by a bool, so running out of memory becomes false instead of an
  // exception.
  try {
    bytes.resize(static_cast<size_t>(size - position));
  } catch (const std::bad_alloc &) {
    return false;
  }
  return stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// The thumbnail's size for a picture: fitted into the box keeping its proportions, never
// larger than the picture.
void ThumbnailSize(int width, int height, float fit_width, float fit_height, bool use_embedded,
                   int &out_width, int &out_height) {
  TkpRect r{0, 0, static_cast<float>(width), static_cast<float>(height)};
  float d = plFitRect(r, {0, 0, fit_width, fit_height});
  if (d == 0)
    d = 0.001f;
  // d serves as a divisor and is held at 1 or more, which prevents enlarging: 400 x 200 with d = 4
  // gives 100 x 50, while d = 0.5 keeps 400 x 200.
  const float s = d >= 1 ? d : 1;
  // The flag only chooses how the size is computed; no thumbnail stored inside the file is looked
  // for. The other branch uses the rectangle as plFitRect left it.
  if (use_embedded) {
    out_width = static_cast<int>(Trunc(width / s));
    out_height = static_cast<int>(Trunc(height / s));
  } else {
    out_width = static_cast<int>(Trunc(plRectWidth(r)));
    out_height = static_cast<int>(Trunc(plRectHeight(r)));
  }
  // A very flat picture can truncate to nothing: 1000 x 2 divided by 10 gives 100 x 0, which
  // becomes 100 x 1.
  out_width = std::max(1, out_width);
  out_height = std::max(1, out_height);
}

// The two size pointers must be both set or both null, since only the width is tested.
bool LoadThumbnail(WideStringView file_name, float fit_width, float fit_height, bool use_embedded,
                   TkpBitmap &bitmap, int *source_width, int *source_height) {
  std::string bytes;
  if (!ReadPictureFile(file_name, bytes))
    return false;
  const auto data = plat::gfx::byte_span(bytes);
  plat::gfx::ImageInfo info;
  if (!plat::gfx::probe_image(data, info)) {
    if (source_width)
      *source_width = *source_height = 0;
    return false;
  }
  // The size is stored before the area check and the decoding, so a false result can still come
  // with the picture's real size.
  if (source_width) {
    *source_width = info.width;
    *source_height = info.height;
  }
  if (info.width <= 0 || info.height <= 0)
    return false;
  int width, height;
  ThumbnailSize(info.width, info.height, fit_width, fit_height, use_embedded, width, height);
  plat::PixelBuffer pixels;
  if (!plat::gfx::decode_image_scaled(data, width, height, pixels, nullptr, nullptr,
                                      FirstFrameLimits()))
    return false;
  bitmap.TakePixels(std::move(pixels));
  return true;
}

plat::gfx::EncodeOptions Options(const std::string &params, int non_number) {
  plat::gfx::EncodeOptions options;
  // Without a quality option the encoder's default stays; a quality of 250 is cut to 100. The
  // value handed on as non_number differs by caller: 10 for files, 0 for streams.
  if (const auto quality = plat::gfx::quality_option(params, non_number))
    options.quality = std::clamp(*quality, 0, 100);
  return options;
}

} // namespace

TAMSEL_PUBLISH(TkpFilter, b) {}

// --- TkpFilterGdiPlus
// --------------------------------------------------------------------------------

std::string TkpFilterGdiPlus::GetFileTypes() const {
  return "*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.gif;*.ico";
}

TkpPoint TkpFilterGdiPlus::GetImageSize(WideStringView file_name) {
  std::string bytes;
  plat::gfx::ImageInfo info;
  if (!ReadPictureFile(file_name, bytes) ||
      !plat::gfx::probe_image(plat::gfx::byte_span(bytes), info))
    return {};
  return {static_cast<float>(info.width), static_cast<float>(info.height)};
}

bool TkpFilterGdiPlus::LoadFromFile(WideStringView file_name, TkpBitmap &bitmap, float rotate) {
  // An infinite or NaN angle is refused before the file is read.
  if (!std::isfinite(rotate))
    return false;
  std::string bytes;
  plat::gfx::Image image;
  if (!ReadPictureFile(file_name, bytes) ||
      !plat::gfx::decode_image(plat::gfx::byte_span(bytes), image, FirstFrameLimits()) ||
      image.empty())
    return false;
  plat::PixelBuffer pixels = std::move(image.frames.front().pixels);
  // An angle of exactly 0 skips the resampling, so the pixels arrive as decoded.
  if (rotate != 0) {
    pixels = plat::gfx::turn_pixels(pixels.view(), rotate, plat::gfx::Filter::Good);
    if (pixels.empty())
      return false;
  }
  bitmap.TakePixels(std::move(pixels));
  return true;
}

bool TkpFilterGdiPlus::LoadThumbnailFromFile(WideStringView file_name, float fit_width,
                                             float fit_height, bool use_embedded,
                                             TkpBitmap &bitmap) {
  return LoadThumbnail(file_name, fit_width, fit_height, use_embedded, bitmap, nullptr, nullptr);
}

bool TkpFilterGdiPlus::LoadThumbnailFromFile2(WideStringView file_name, float fit_width,
                                              float fit_height, bool use_embedded,
                                              TkpBitmap &bitmap, int &source_width,
                                              int &source_height) {
  return LoadThumbnail(file_name, fit_width, fit_height, use_embedded, bitmap, &source_width,
                       &source_height);
}

void TkpFilterGdiPlus::SaveToFile(WideStringView file_name, TkpBitmap &bitmap,
                                  const std::string &params) {
  const std::string path = WideToUtf8(file_name);
  const ImageFormat format = plat::gfx::format_for_extension(path);
  // Nothing is returned, so a caller that must know whether a file was written has to check for
  // itself.
  if (format == ImageFormat::Unknown || bitmap.IsEmpty())
    return;
  plat::gfx::save_image_file(path, bitmap.View(), format, Options(params, 10));
}

bool TkpFilterGdiPlus::LoadFromStream(TStream &stream, TkpBitmap &bitmap) {
  std::vector<uint8_t> bytes;
  plat::gfx::Image image;
  if (!ReadRest(stream, bytes) || !plat::gfx::decode_image(bytes, image, FirstFrameLimits()) ||
      image.empty())
    return false;
  plat::PixelBuffer &pixels = image.frames.front().pixels;
  // The size decides between blending and replacing: a 32 x 32 icon with transparent corners is
  // drawn over a 32 x 32 bitmap but replaces a 16 x 16 one. Clear the bitmap first when blending
  // is not wanted.
  if (pixels.width == bitmap.Width() && pixels.height == bitmap.Height())
    // Drawn over what the bitmap holds: transparent parts let the old picture show.
    plat::gfx::draw_pixels(bitmap.MutableView(), pixels.view(), {}, plat::gfx::Filter::Nearest);
  else
    bitmap.TakePixels(std::move(pixels));
  bitmap.SetNeedUpdate(true);
  return true;
}

void TkpFilterGdiPlus::SaveToStream(TStream &stream, TkpBitmap &bitmap, const std::string &params,
                                    const std::string &format) {
  ImageFormat kind = plat::gfx::format_for_name(format);
  // Unlike SaveToFile, which writes nothing for an unknown format, a stream falls back to PNG.
  if (kind == ImageFormat::Unknown)
    kind = ImageFormat::Png;
  std::vector<uint8_t> bytes;
  // Encoding goes to a buffer first, so a failed encoding leaves the stream as it was.
  if (plat::gfx::encode_image(bitmap.View(), kind, bytes, Options(params, 0)))
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

TAMSEL_PUBLISH(TkpFilterGdiPlus, b) {}

// --- the default class
// -----------------------------------------------------------------------------

namespace {

// The static is set on first use, so it does not depend on the start-up order of other files. The
// pointer is returned by reference because SetDefaultFilterClass assigns through it.
const TClassInfo *&FilterClass() {
  static const TClassInfo *cls = &TkpFilterGdiPlus::StaticClassInfo();
  return cls;
}

} // namespace

const TClassInfo &DefaultFilterClass() { return *FilterClass(); }

bool SetDefaultFilterClass(const TClassInfo &cls) {
  // The unchecked cast in NewDefaultFilter is valid only because of this test.
  if (!cls.InheritsFrom(TkpFilter::StaticClassInfo()))
    return false;
  // The trial object is destroyed at once, so installing a class runs its constructor and
  // destructor one time.
  if (!TOwned<TObject>(cls.Create())) // abstract classes give none
    return false;
  // Only the address is kept, so the class info must live as long as it stays installed.
  FilterClass() = &cls;
  return true;
}

TOwned<TkpFilter> NewDefaultFilter() {
  return TOwned<TkpFilter>(static_cast<TkpFilter *>(DefaultFilterClass().Create()));
}

// --- start-up ------------------------------------------------------------------------------------

namespace {

bool &RasterStarted() {
  static bool started = false;
  return started;
}

} // namespace

// Starts are not counted: after two calls a single FreeGDIP marks the layer stopped.
void InitGDIP() { RasterStarted() = true; }

void FreeGDIP() { RasterStarted() = false; }

bool GdiPlusStarted() { return RasterStarted(); }

int FindImageEncoder(std::string_view mime_type, ImageFormat *format) {
  // The result is the position in this table, so reordering it changes what callers receive:
  // "image/png" gives 4, "image/jpg" gives -1. On a miss format keeps its old value.
  static constexpr std::pair<std::string_view, ImageFormat> kEncoders[] = {
      {"image/bmp", ImageFormat::Bmp},
      {"image/jpeg", ImageFormat::Jpeg},
      {"image/gif", ImageFormat::Gif},
      {"image/tiff", ImageFormat::Tiff},
      {"image/png", ImageFormat::Png}};
  for (int i = 0; i < static_cast<int>(std::size(kEncoders)); ++i)
    if (kEncoders[i].first == mime_type) {
      if (format)
        *format = kEncoders[i].second;
      return i;
    }
  return -1;
}
