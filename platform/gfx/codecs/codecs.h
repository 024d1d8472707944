#pragma once
// Internal: the per-format readers and writers behind image_codec.h. Decoders leave Out empty
// when they fail; they never throw.

#include "platform/gfx/image.h"
#include "platform/gfx/image_codec.h"

#include <cstdint>
#include <span>
#include <vector>

namespace plat::gfx::codec {

// Width and height acceptable for one frame under the limits.
bool size_allowed(int64_t width, int64_t height, const DecodeLimits &limits);

bool decode_png(std::span<const uint8_t> data, Image &out, const DecodeLimits &limits);
bool probe_png(std::span<const uint8_t> data, ImageInfo &out);
bool encode_png(PixelsView pixels, std::vector<uint8_t> &out);

// Scale: the smallest picture wanted; the decoder may reduce the picture by 1/2, 1/4 or 1/8 as
// long as both sides stay at least this large (0 x 0 for the full size).
bool decode_jpeg(std::span<const uint8_t> data, Image &out, const DecodeLimits &limits,
                 int min_width = 0, int min_height = 0);
bool probe_jpeg(std::span<const uint8_t> data, ImageInfo &out);
bool encode_jpeg(PixelsView pixels, int quality, std::vector<uint8_t> &out);

bool decode_gif(std::span<const uint8_t> data, Image &out, const DecodeLimits &limits);
bool probe_gif(std::span<const uint8_t> data, ImageInfo &out);
bool encode_gif(std::span<const ImageFrame> frames, int loop_count, std::vector<uint8_t> &out);

bool decode_tiff(std::span<const uint8_t> data, Image &out, const DecodeLimits &limits);
bool probe_tiff(std::span<const uint8_t> data, ImageInfo &out);
bool encode_tiff(std::span<const ImageFrame> frames, std::vector<uint8_t> &out);

bool decode_bmp(std::span<const uint8_t> data, Image &out, const DecodeLimits &limits);
bool probe_bmp(std::span<const uint8_t> data, ImageInfo &out);
bool encode_bmp(PixelsView pixels, std::vector<uint8_t> &out);
// A device-independent bitmap as stored in an icon: the header's height counts the colour
// rows and the mask rows below them.
bool decode_icon_dib(std::span<const uint8_t> data, PixelBuffer &out, const DecodeLimits &limits);
bool probe_icon_dib(std::span<const uint8_t> data, int &width, int &height);

bool decode_ico(std::span<const uint8_t> data, Image &out, const DecodeLimits &limits);
bool probe_ico(std::span<const uint8_t> data, ImageInfo &out);
std::vector<IconEntry> list_icon_entries(std::span<const uint8_t> data);
bool decode_icon(std::span<const uint8_t> data, int index, PixelBuffer &out,
                 const DecodeLimits &limits);

} // namespace plat::gfx::codec
