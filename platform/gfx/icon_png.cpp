/*
 * Turns a file into a small PNG. save_file_icon_png, the last function, picks the route: existing
 * files with a thumbnail extension are decoded and centred in a transparent box, others take the
 * desktop's icon. On the icon route file_icon_picture lays the icon out on a 256-pixel square and
 * stored_icon_picture trims it again, so both depend on small icons sitting in the top-left 48
 * pixels.
 */
#include "platform/gfx/icon_png.h"

#include "platform/gfx/file_icon.h"
#include "platform/gfx/image_codec.h"
#include "platform/gfx/resample.h"
#include "rtl/file_stream.h"
#include "rtl/text.h"

#include <cmath>
#include <filesystem>

namespace plat::gfx {
namespace {

std::string lower_extension(const std::string &path) {
  return LowerCase(std::filesystem::path(path).extension().string());
}

// The error_code form returns false for a path that cannot be examined instead of throwing;
// folders do not count either.
bool exists(const std::string &path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// ".tiff" is missing here and added in is_image_file, so such a file counts as an image but is
// saved with its icon.
bool thumbnail_extension(const std::string &ext) {
  return ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".bmp" || ext == ".gif";
}

// Halves to the even neighbour, as the placing of fitted pictures rounds.
int centred(int room, int size) { return static_cast<int>(std::nearbyint((room - size) / 2.0)); }

} // namespace

bool is_image_file(const std::string &path) {
  const std::string ext = lower_extension(path);
  return exists(path) && (thumbnail_extension(ext) || ext == ".tiff");
}

PixelBuffer thumbnail_picture(const std::string &source, int box) {
  PixelBuffer out;
  // The box is made before the source is read, so a failure further down still returns a picture
  // of the expected size.
  if (!allocate_pixels(out, box, box) || out.empty())
    return out;
  std::string bytes;
  ImageInfo info;
  if (ReadWholeFile(source, bytes, kMaxPictureFileBytes) != TFileReadStatus::Ok ||
      !probe_image(byte_span(bytes), info))
    return out;
  // A 400 x 200 source in a box of 128 becomes 128 x 64 and is placed at (0, 32).
  int width = info.width, height = info.height;
  fit_size(width, height, box, box);
  PixelBuffer picture;
  if (decode_image_scaled(byte_span(bytes), width, height, picture))
    copy_into(mutable_view(out), centred(box, width), centred(box, height), picture.view());
  return out;
}

bool save_thumbnail_png(const std::string &source, const std::string &target) {
  const PixelBuffer picture = thumbnail_picture(source);
  return save_image_file(target, picture.view(), ImageFormat::Png);
}

bool file_icon_picture(const std::string &path, PixelBuffer &out) {
  out = PixelBuffer();
  PixelBuffer icon;
  if (!load_file_icon(path, kShellIconSize, icon) || icon.empty())
    return false;
  PixelBuffer square;
  if (!allocate_pixels(square, kShellIconSize, kShellIconSize))
    return false;
  // Both sides are at least 1 here, as an empty icon was turned away above, so the divisions below
  // are sound.
  const int longest = std::max(icon.width, icon.height);
  // A 32 x 16 icon grows to 48 x 24, while a 64 x 32 one grows to 256 x 128 and sits 128 / 2 = 64
  // pixels down.
  const int target = longest > kSmallIconSize ? kShellIconSize : kSmallIconSize;
  // The lower bound of 1 below matters for very thin icons: 1 x 600 would otherwise round to a
  // width of 0.
  int width = icon.width, height = icon.height;
  // Fitted to the target square on the longer side, enlarging as well as shrinking.
  width =
      std::max(1, static_cast<int>(std::nearbyint(static_cast<double>(width) * target / longest)));
  height =
      std::max(1, static_cast<int>(std::nearbyint(static_cast<double>(height) * target / longest)));
  const PixelBuffer scaled = resize_pixels(icon.view(), width, height, Filter::Good);
  // Small icons go to the corner, not the centre, because stored_icon_picture looks for them
  // there.
  if (target == kShellIconSize)
    copy_into(mutable_view(square), centred(target, width), centred(target, height), scaled.view());
  else
    copy_into(mutable_view(square), 0, 0, scaled.view());
  // The result is handed over at the very end, so a false return leaves the caller with the empty
  // buffer set at the start.
  out = std::move(square);
  return true;
}

PixelBuffer stored_icon_picture(PixelsView icon) {
  if (icon.empty())
    return {};
  if (icon.width > kSmallIconSize || icon.height > kSmallIconSize) {
    // Rows 0 to 47 are scanned from x = 48 and later rows from x = 0, which passes over just the
    // corner that would be kept.
    for (int y = 0; y < icon.height; ++y)
      for (int x = y < kSmallIconSize ? kSmallIconSize : 0; x < icon.width; ++x)
        if (icon.at(x, y) >> 24)
          return copy_pixels(icon); // something beyond the corner: keep the whole picture
    return copy_rect(icon, {0, 0, kSmallIconSize, kSmallIconSize});
  }
  return copy_pixels(icon);
}

bool save_icon_png(PixelsView icon, const std::string &target) {
  const PixelBuffer stored = stored_icon_picture(icon);
  return save_image_file(target, stored.view(), ImageFormat::Png);
}

bool save_file_icon_png(const std::string &source, const std::string &target) {
  // The choice rests on the extension, so a picture that cannot be decoded gets a transparent
  // thumbnail and does not fall back to its icon.
  if (exists(source) && thumbnail_extension(lower_extension(source)))
    return save_thumbnail_png(source, target);
  PixelBuffer icon;
  return file_icon_picture(source, icon) && save_icon_png(icon.view(), target);
}

} // namespace plat::gfx
