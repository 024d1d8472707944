#pragma once
// Reading and writing picture files and picture data: PNG, JPEG, GIF (with frames, delays and
// loop count), TIFF (with pages), BMP and ICO (reading only). Data is recognised by its
// signature, never by a file name. Every decoder checks the picture's size against the limits
// before allocating and fails cleanly on truncated or corrupt data: false, with Out empty.
// All of these are safe on any thread.

#include "platform/gfx/image.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat::gfx {

// Largest picture file read whole.
constexpr size_t kMaxPictureFileBytes = size_t{512} << 20;

// Picture data held in a string (as files are read) seen as bytes.
inline std::span<const uint8_t> byte_span(std::string_view bytes) {
  return {reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()};
}

ImageFormat sniff_image_format(std::span<const uint8_t> data);

bool decode_image(std::span<const uint8_t> data, Image &out, const DecodeLimits &limits = {});
bool load_image_file(const std::string &path, Image &out, const DecodeLimits &limits = {});

// The format and size from the header alone; false when the data is not a readable picture
// header. An icon reports its best entry (see decode_icon_entry).
bool probe_image(std::span<const uint8_t> data, ImageInfo &out);
bool probe_image_file(const std::string &path, ImageInfo &out);

// The first frame scaled to exactly Width x Height with a high-quality filter. JPEG data is
// decoded at a reduced size first when that is still at least as large as the target, which
// makes thumbnails of large photos cheap. Source width and height are reported when the header
// was readable.
bool decode_image_scaled(std::span<const uint8_t> data, int width, int height, PixelBuffer &out,
                         int *source_width = nullptr, int *source_height = nullptr,
                         const DecodeLimits &limits = {});

// Icon files hold several pictures; the entries in file order.
struct IconEntry {
  int width = 0;
  int height = 0;
  int bit_count = 0;
  bool png = false;
};
std::vector<IconEntry> icon_entries(std::span<const uint8_t> data);
// One entry decoded; an icon as a whole decodes to its largest entry with the most colours.
bool decode_icon_entry(std::span<const uint8_t> data, int index, PixelBuffer &out,
                       const DecodeLimits &limits = {});

struct EncodeOptions {
  int quality = -1;   // JPEG quality 0..100 (held to that range); -1 for the default 75
  int loop_count = 0; // GIF animations: repetitions, 0 forever
};

// Encodes the pixels (premultiplied; undone where the format stores straight colour). JPEG drops
// alpha; GIF keeps pixels with alpha of at least 128 and makes the rest transparent. False for
// an empty picture, Unknown or Ico.
bool encode_image(PixelsView pixels, ImageFormat format, std::vector<uint8_t> &out,
                  const EncodeOptions &options = {});
// Several frames: a GIF animation (each frame's delay) or a multi-page TIFF; other formats write
// the first frame. Frames must share one size.
bool encode_frames(std::span<const ImageFrame> frames, ImageFormat format,
                   std::vector<uint8_t> &out, const EncodeOptions &options = {});

// Writes the picture atomically (a temporary file renamed over Path); false on any failure, and
// then Path is untouched.
bool save_image_file(const std::string &path, PixelsView pixels, ImageFormat format,
                     const EncodeOptions &options = {});

// The format a file name asks for by its extension, compared in lower case: .jpg .jpeg .bmp
// .png .tif .tiff .gif; Unknown for anything else.
ImageFormat format_for_extension(std::string_view path);
// The format a name asks for, compared in lower case: jpeg, jpg, png, bmp, tif, tiff, gif;
// Unknown for anything else.
ImageFormat format_for_name(std::string_view name);

// Encoder options as text: space-separated "name=value" pairs. Returns the value of the last
// option named "quality" (any letter case, name and value trimmed), NonNumber when that value is
// not a whole number, and nothing when no such option is present.
std::optional<int> quality_option(std::string_view params, int non_number);

} // namespace plat::gfx
