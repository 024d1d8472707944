/*
 * Picks a codec by the first bytes of the data when reading, and by the requested format when
 * writing. decode_image and probe_image share sniff_image_format, so a file's name plays no part
 * in reading it; the file variants read the whole file under a size limit and pass it on. On the
 * writing side encode_image and encode_frames call each other: GIF and TIFF go to the frame
 * encoders, PNG, JPEG and BMP to the single-picture ones.
 */
#include "platform/gfx/image_codec.h"

#include "platform/gfx/codecs/codecs.h"
#include "platform/gfx/resample.h"
#include "rtl/file_stream.h"
#include "rtl/numbers.h"
#include "rtl/text.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace plat::gfx {

namespace codec {

// The sides are tested before the product, so the 64-bit multiplication sees only bounded values
// and cannot overflow. decode_gif relies on this before allocating its canvas.
bool size_allowed(int64_t width, int64_t height, const DecodeLimits &limits) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= std::min(limits.max_pixels, kMaxImagePixels);
}

} // namespace codec

ImageFormat sniff_image_format(std::span<const uint8_t> data) {
  // Data shorter than the signature fails on the size test, before std::equal could read past its
  // end.
  auto starts = [&](std::initializer_list<uint8_t> bytes) {
    return data.size() >= bytes.size() && std::equal(bytes.begin(), bytes.end(), data.begin());
  };
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
    return ImageFormat::Png;
  if (starts({0xFF, 0xD8, 0xFF}))
    return ImageFormat::Jpeg;
  if (starts({'G', 'I', 'F', '8'}))
    return ImageFormat::Gif;
  // TIFF in both byte orders: 42 marks the classic form and 43 BigTIFF, stored low byte first
  // after II and high byte first after MM.
  if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42}) || starts({'I', 'I', 43, 0}) ||
      starts({'M', 'M', 0, 43}))
    return ImageFormat::Tiff;
  if (starts({'B', 'M'}))
    return ImageFormat::Bmp;
  // Byte 2 is the type, 1 for icons and 2 for cursors; decode_ico takes both.
  if (starts({0, 0, 1, 0}) || starts({0, 0, 2, 0}))
    return ImageFormat::Ico;
  return ImageFormat::Unknown;
}

bool decode_image(std::span<const uint8_t> data, Image &out, const DecodeLimits &limits) {
  out = Image();
  switch (sniff_image_format(data)) {
  case ImageFormat::Png:
    return codec::decode_png(data, out, limits);
  case ImageFormat::Jpeg:
    return codec::decode_jpeg(data, out, limits);
  case ImageFormat::Gif:
    return codec::decode_gif(data, out, limits);
  case ImageFormat::Tiff:
    return codec::decode_tiff(data, out, limits);
  case ImageFormat::Bmp:
    return codec::decode_bmp(data, out, limits);
  case ImageFormat::Ico:
    return codec::decode_ico(data, out, limits);
  case ImageFormat::Unknown:
    break;
  }
  return false;
}

bool load_image_file(const std::string &path, Image &out, const DecodeLimits &limits) {
  std::string bytes;
  // Cleared here as well, because a failed read does not reach decode_image.
  out = Image();
  return ReadWholeFile(path, bytes, kMaxPictureFileBytes) == TFileReadStatus::Ok &&
         decode_image(byte_span(bytes), out, limits);
}

bool probe_image(std::span<const uint8_t> data, ImageInfo &out) {
  out = ImageInfo();
  switch (sniff_image_format(data)) {
  case ImageFormat::Png:
    return codec::probe_png(data, out);
  case ImageFormat::Jpeg:
    return codec::probe_jpeg(data, out);
  case ImageFormat::Gif:
    return codec::probe_gif(data, out);
  case ImageFormat::Tiff:
    return codec::probe_tiff(data, out);
  case ImageFormat::Bmp:
    return codec::probe_bmp(data, out);
  case ImageFormat::Ico:
    return codec::probe_ico(data, out);
  case ImageFormat::Unknown:
    break;
  }
  return false;
}

bool probe_image_file(const std::string &path, ImageInfo &out) {
  std::string bytes;
  out = ImageInfo();
  return ReadWholeFile(path, bytes, kMaxPictureFileBytes) == TFileReadStatus::Ok &&
         probe_image(byte_span(bytes), out);
}

bool decode_image_scaled(std::span<const uint8_t> data, int width, int height, PixelBuffer &out,
                         int *source_width, int *source_height, const DecodeLimits &limits) {
  out = PixelBuffer();
  ImageInfo info;
  if (!probe_image(data, info))
    return false;
  // Set before the target size is tested, so a caller learns the source size even when the scaling
  // is refused or the decoding fails.
  if (source_width)
    *source_width = info.width;
  if (source_height)
    *source_height = info.height;
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
    return false;
  Image image;
  // The JPEG decoder is also told the target size; resize_pixels is still asked for the exact
  // width and height afterwards.
  const bool decoded = info.format == ImageFormat::Jpeg
                           ? codec::decode_jpeg(data, image, limits, width, height)
                           : decode_image(data, image, limits);
  if (!decoded)
    return false;
  out = resize_pixels(image.pixels().view(), width, height, Filter::Good);
  return !out.empty();
}

std::vector<IconEntry> icon_entries(std::span<const uint8_t> data) {
  try {
    return codec::list_icon_entries(data);
  } catch (const std::bad_alloc &) {
    // Running out of memory while listing looks the same to the caller as a file without entries.
    return {};
  }
}

bool decode_icon_entry(std::span<const uint8_t> data, int index, PixelBuffer &out,
                       const DecodeLimits &limits) {
  return codec::decode_icon(data, index, out, limits);
}

bool encode_image(PixelsView pixels, ImageFormat format, std::vector<uint8_t> &out,
                  const EncodeOptions &options) {
  out.clear();
  if (pixels.empty())
    return false;
  switch (format) {
  case ImageFormat::Png:
    return codec::encode_png(pixels, out);
  case ImageFormat::Jpeg:
    // A negative quality means the default of 75 and values above 100 become 100; 0 is passed on
    // as it is.
    return codec::encode_jpeg(pixels, options.quality < 0 ? 75 : std::min(options.quality, 100),
                              out);
  case ImageFormat::Bmp:
    return codec::encode_bmp(pixels, out);
  case ImageFormat::Gif:
  case ImageFormat::Tiff: {
    ImageFrame frame;
    // The frame encoders take ImageFrame and not a view, so the pixels are copied first; an empty
    // copy counts as failure.
    frame.pixels = copy_pixels(pixels);
    return !frame.pixels.empty() && encode_frames({&frame, 1}, format, out, options);
  }
  case ImageFormat::Ico:
  case ImageFormat::Unknown:
    break;
  }
  return false;
}

bool encode_frames(std::span<const ImageFrame> frames, ImageFormat format,
                   std::vector<uint8_t> &out, const EncodeOptions &options) {
  out.clear();
  if (frames.empty())
    return false;
  if (format == ImageFormat::Gif)
    return codec::encode_gif(frames, options.loop_count, out);
  if (format == ImageFormat::Tiff)
    return codec::encode_tiff(frames, out);
  // Other formats get the first picture alone. The calls cannot go round in circles, as
  // encode_image comes back here for GIF and TIFF only, which are handled above.
  return encode_image(frames.front().pixels.view(), format, out, options);
}

bool save_image_file(const std::string &path, PixelsView pixels, ImageFormat format,
                     const EncodeOptions &options) {
  std::vector<uint8_t> bytes;
  // The file is written only after encoding has succeeded.
  return encode_image(pixels, format, bytes, options) && WriteFileAtomic(path, bytes);
}

ImageFormat format_for_extension(std::string_view path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  // A dot before the last slash belongs to a directory: in /a.b/pic the dot is at 2 and the slash
  // at 4, so there is no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return ImageFormat::Unknown;
  const std::string ext = LowerCase(path.substr(dot + 1));
  if (ext == "jpg" || ext == "jpeg")
    return ImageFormat::Jpeg;
  if (ext == "bmp")
    return ImageFormat::Bmp;
  if (ext == "png")
    return ImageFormat::Png;
  if (ext == "tif" || ext == "tiff")
    return ImageFormat::Tiff;
  if (ext == "gif")
    return ImageFormat::Gif;
  return ImageFormat::Unknown;
}

ImageFormat format_for_name(std::string_view name) {
  const std::string n = LowerCase(name);
  if (n == "jpeg" || n == "jpg")
    return ImageFormat::Jpeg;
  if (n == "png")
    return ImageFormat::Png;
  if (n == "bmp")
    return ImageFormat::Bmp;
  if (n == "tif" || n == "tiff")
    return ImageFormat::Tiff;
  if (n == "gif")
    return ImageFormat::Gif;
  return ImageFormat::Unknown;
}

std::optional<int> quality_option(std::string_view params, int non_number) {
  std::optional<int> quality;
  // For "x=1 quality=80 quality=90" the first option is passed over, the second sets 80 and the
  // third replaces it with 90. Without a quality option the result stays empty.
  while (!params.empty()) {
    const size_t space = params.find(' ');
    const std::string_view option = params.substr(0, space);
    params = space == std::string_view::npos ? std::string_view() : params.substr(space + 1);
    const size_t equals = option.find('=');
    const std::string_view name = TrimView(option.substr(0, equals));
    if (!SameText(name, "quality"))
      continue;
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : TrimView(option.substr(equals + 1));
    int32_t number = 0;
    quality = TryStrToInt(value, number) ? number : non_number;
  }
  return quality;
}

} // namespace plat::gfx
