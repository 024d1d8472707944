#pragma once
// Pictures for the launcher's icon cache: a picture file becomes a thumbnail, any other file the
// desktop's icon for it, both written as PNG. Safe on worker threads; every routine leaves its
// target file unwritten when a step fails.

#include "platform/pixels.h"

#include <string>

namespace plat::gfx {

constexpr int kThumbnailBox = 128;
constexpr int kShellIconSize = 256; // the largest icon size, as icons are fetched
constexpr int kSmallIconSize = 48;

// True when the file exists and its lower-case extension is .jpg .jpeg .png .bmp .gif or .tiff.
bool is_image_file(const std::string &path);

// A Box x Box transparent picture with the source picture fitted into it: shrunk keeping its
// proportions (never enlarged) and centred. A file that cannot be decoded gives the transparent
// picture.
PixelBuffer thumbnail_picture(const std::string &source, int box = kThumbnailBox);
// Writes thumbnail_picture as PNG (also the transparent one for an unreadable picture).
bool save_thumbnail_png(const std::string &source, const std::string &target);

// The file's icon as the shell hands it over: kShellIconSize square, with an icon of 48 pixels
// or less at its own size (small ones enlarged to 48) in the top-left corner and any other
// scaled to fill it.
bool file_icon_picture(const std::string &path, PixelBuffer &out);

// What is stored of such an icon: cut to its top-left 48 x 48 pixels when nothing (no alpha
// other than 0) lies at or beyond pixel 48 in either direction, else the whole picture.
PixelBuffer stored_icon_picture(PixelsView icon);
bool save_icon_png(PixelsView icon, const std::string &target);

// A picture file (extension .jpg .jpeg .png .bmp .gif, existing) gets its thumbnail; anything
// else, also a missing file, its icon (a .tiff file too).
bool save_file_icon_png(const std::string &source, const std::string &target);

} // namespace plat::gfx
