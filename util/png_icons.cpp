/*
 * Wraps the platform's picture routines for wide-text paths, converting them to UTF-8 and refusing
 * empty targets and missing icons before any platform call. The size functions at the end choose a
 * system image list index and turn an index into pixels.
 */
#include "util/png_icons.h"

#include "platform/gfx/icon_png.h"

bool IsImageFile(WideStringView path) { return plat::gfx::is_image_file(WideToUtf8(path)); }

bool SaveFileIconAsPng(WideStringView source, WideStringView target) {
  return !target.empty() && plat::gfx::save_file_icon_png(WideToUtf8(source), WideToUtf8(target));
}

bool SaveIconAsPng(const TIconPicture *icon, WideStringView target) {
  return icon && !icon->empty() && !target.empty() &&
         plat::gfx::save_icon_png(icon->view(), WideToUtf8(target));
}

bool GetFileIcon(WideStringView path, TIconPicture &icon) {
  // Filled separately because a failed fetch must leave the caller's icon untouched.
  TIconPicture found;
  if (path.empty() || !plat::gfx::file_icon_picture(WideToUtf8(path), found))
    return false;
  icon = std::move(found);
  return true;
}

bool SaveThumbnailAsPng(WideStringView source, WideStringView target) {
  return !target.empty() && plat::gfx::save_thumbnail_png(WideToUtf8(source), WideToUtf8(target));
}

int GetShellImageList(int size_index) {
  static constexpr int kSizes[] = {32, 16, 48, 16, plat::gfx::kShellIconSize};
  return size_index >= 0 && size_index < 5 ? kSizes[size_index] : 0;
}

bool IsVistaOrLater() { return true; }

int IconListSize() { return IsVistaOrLater() ? 4 : 2; }
