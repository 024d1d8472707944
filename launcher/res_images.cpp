/*
 * Finds an image in the Images folder under ResFolder, matching both names without regard to case,
 * and loads it into a bitmap.
 */
#include "launcher/res_images.h"

#include "rtl/text.h"
#include "util/data_folders.h"
#include "vector/graphics/kp_bitmap.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The entry of Folder named Name without regard to case; the exact name first.
std::string FindEntry(const std::string &folder, const std::string &name) {
  std::error_code ec;
  const fs::path exact = fs::path(folder) / name;
  if (fs::exists(exact, ec))
    return exact.string();
  const WideString wanted = Utf8ToWide(name);
  // An unreadable folder sets ec and ends the search without throwing. With no match the exact
  // path is returned although nothing is there, so the caller's load has to report the failure.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (WideSameText(Utf8ToWide(it->path().filename().string()), wanted))
      return it->path().string();
  return exact.string();
}

} // namespace

WideString ResImageFile(WideStringView name) {
  std::string res = WideToUtf8(ResFolder);
  if (res.empty())
    return {};
  if (!res.empty() && res.back() == '/')
    res.pop_back();
  const std::string images = FindEntry(res, "Images");
  return Utf8ToWide(FindEntry(images, WideToUtf8(name)));
}

bool LoadResImage(TkpBitmap &bitmap, WideStringView name) {
  const WideString file = ResImageFile(name);
  return !file.empty() && bitmap.LoadFromFile(file);
}
