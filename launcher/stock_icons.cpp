/*
 * Fills a folder with PNG pictures for the launcher's special item names, taken from the desktop's
 * icon theme. StockIconNames holds the table that pairs each file name with its theme icon names;
 * WriteStockIcons walks it, passes over files that already exist, and loads, encodes and writes
 * the rest. Failures are not reported one by one: an icon that fails is just absent from the
 * returned count.
 */
#include "launcher/stock_icons.h"

#include "platform/gfx/file_icon.h"
#include "platform/gfx/image_codec.h"
#include "rtl/failure.h"
#include "rtl/file_stream.h"
#include "util/file_utils.h"

#include <filesystem>

namespace {

constexpr int kIconSize = 128;

} // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid;
// the views in it point at string literals. Names with one meaning share a list, yet each gets a
// file of its own: Network and 网络 both try network-workgroup first.
const std::vector<std::pair<WideString, std::vector<std::string_view>>> &StockIconNames() {
  using Names = std::vector<std::string_view>;
  static const Names computer{"computer", "user-home"};
  static const Names documents{"folder-documents", "folder"};
  static const Names music{"folder-music", "folder"};
  static const Names pictures{"folder-pictures", "folder"};
  static const Names trash{"user-trash", "user-trash-full"};
  static const Names control{"preferences-system", "preferences-desktop"};
  static const Names network{"network-workgroup", "network-wired"};
  static const Names desktop{"user-desktop", "desktop"};
  static const Names browser{"web-browser", "applications-internet"};
  static const Names run{"system-run", "utilities-terminal"};
  static const Names shutdown{"system-shutdown"};
  static const Names restart{"system-reboot", "system-shutdown"};
  static const Names logout{"system-log-out", "system-shutdown"};
  static const Names sleep{"system-suspend", "system-shutdown"};
  static const Names monitor{"video-display", "preferences-desktop-display"};
  static const Names dial{"network-wired", "network-workgroup"};
  static const std::vector<std::pair<WideString, Names>> table{
      {u"My Computer", computer},
      {u"Computer", computer},
      {u"我的电脑", computer},
      {u"My Document", documents},
      {u"Document", documents},
      {u"我的文档", documents},
      {u"My Music", music},
      {u"Music", music},
      {u"My Pictures", pictures},
      {u"Pictures", pictures},
      {u"RecycleBin", trash},
      {u"回收站", trash},
      {u"ControlPanel", control},
      {u"控制面板", control},
      {u"Network", network},
      {u"网络", network},
      {u"网上邻居", network},
      {u"Desktop", desktop},
      {u"桌面", desktop},
      {u"Internet Explorer", browser},
      {u"Browser", browser},
      {u"IE", browser},
      {u"Run", run},
      {u"运行", run},
      {u"Shutdown Dialog", shutdown},
      {u"Shutdown", shutdown},
      {u"Restart", restart},
      {u"Logout", logout},
      {u"Sleep", sleep},
      {u"ShowDesktop", desktop},
      {u"显示桌面", desktop},
      {u"CloseMonitor", monitor},
      {u"RasLink", dial},
      {u"OpenRasLink", dial},
      {u"Disk", {"drive-harddisk"}},
      {u"Folder", {"folder"}},
      {u"http", browser},
      {u"ftp", {"folder-remote", "network-server"}},
  };
  return table;
}

int WriteStockIcons(WideStringView folder) {
  if (folder.empty())
    return 0;
  const WideString base = IncludeTrailingSlash(folder);
  // The error is not looked at: when the folder cannot be created, the writes below fail and are
  // not counted.
  std::error_code ec;
  std::filesystem::create_directories(WideToUtf8(base), ec);
  int written = 0;
  for (const auto &entry : StockIconNames()) {
    const std::vector<std::string_view> &theme_names = entry.second;
    const std::string file = WideToUtf8(base + entry.first + u".png");
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing and is left alone.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
      continue;
    Guarded([&] {
      // Moves on to the next name only when a picture does not load. If the theme has no
      // system-reboot, Restart.png gets the system-shutdown picture.
      for (std::string_view theme_name : theme_names) {
        plat::PixelBuffer picture;
        if (!plat::gfx::load_icon(std::string(theme_name), kIconSize, picture) || picture.empty())
          continue;
        std::vector<uint8_t> png;
        if (plat::gfx::encode_image(picture.view(), plat::gfx::ImageFormat::Png, png) &&
            WriteFileAtomic(file, png))
          ++written;
        // Ends the search for this entry only, even when encoding or writing failed; the outer
        // loop then takes the next entry.
        return;
      }
    });
  }
  return written;
}
