#pragma once
// Decoded pictures: one or more frames of premultiplied ARGB32 pixels, all of one size. An
// animation (GIF) has time frames with delays and a loop count; a multi-page picture (TIFF) has
// page frames; everything else has a single frame.

#include "platform/gfx/raster.h"

#include <cstdint>
#include <vector>

namespace plat::gfx {

enum class ImageFormat { Unknown, Png, Jpeg, Gif, Tiff, Bmp, Ico };

enum class FrameDimension {
  None, // a single picture
  Time, // frames of an animation
  Page, // pages of a multi-page picture
};

struct ImageFrame {
  PixelBuffer pixels;
  int delay_ms = 0; // how long an animation frame shows (the file's hundredths x 10)
};

struct Image {
  ImageFormat format = ImageFormat::Unknown;
  FrameDimension dimension = FrameDimension::None;
  std::vector<ImageFrame> frames;
  // Repetitions an animation asks for: 0 forever, -1 when the file names none (play once).
  int loop_count = -1;

  bool empty() const { return frames.empty() || frames.front().pixels.empty(); }
  int width() const { return frames.empty() ? 0 : frames.front().pixels.width; }
  int height() const { return frames.empty() ? 0 : frames.front().pixels.height; }
  // The first frame (an empty buffer for an empty image).
  const PixelBuffer &pixels() const;
};

// Bounds that decoders check before they allocate anything for a picture from outside.
struct DecodeLimits {
  int64_t max_pixels = int64_t{1} << 27;       // one frame
  int64_t max_total_pixels = int64_t{1} << 26; // all frames together; later frames are dropped
  int max_frames = 10000;
};

// What a header says, without decoding the pixels.
struct ImageInfo {
  ImageFormat format = ImageFormat::Unknown;
  int width = 0;
  int height = 0;
};

} // namespace plat::gfx
