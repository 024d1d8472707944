/*
 * Makes the launcher's background from the best source the settings and desktop offer.
 * BuildBackground picks the source and fills one working bitmap through LoadFile, LoadPixmap or
 * LoadGrab, then passes it to Target, through MakeBlurredBackground when blur is on. On the way it
 * records the wallpaper's path, size and pixmap id, and WallpaperWatchTick compares the desktop
 * with these values. The tick only marks a change in m_tag; the next tick does the rebuild.
 */
#include "launcher/background_picture.h"

#include "platform/window.h"
#include "scene3d/dv_bitmap.h"
#include "util/file_utils.h"
#include "vector/core/kp_blur.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_canvas_class.h"

#include <algorithm>
#include <cmath>

TOwned<TkpBitmap> MakeBlurredBackground(TkpBitmap &Source, int32_t Radius) {
  if (Source.IsEmpty())
    return nullptr;
  // The height keeps the picture's proportions, rounded down: 1920 x 1080 gives 1080 * 200 / 1920
  // = 112. The product is taken in 64 bits so that a tall picture cannot overflow it, and a very
  // flat one (3000 x 10 gives 0) still gets one row.
  const int height = std::max(
      1, static_cast<int>(int64_t{Source.Height()} * kBackgroundBlurWidth / Source.Width()));
  TOwned<TkpBitmap> small = MakeOwned<TkpBitmap>(kBackgroundBlurWidth, height);
  if (small->IsEmpty())
    return nullptr;
  const TkpCanvasClass &cls = SceneCanvasClass();
  TkpCanvas *canvas = cls.CreateFromBitmap ? cls.CreateFromBitmap(small.get()) : nullptr;
  if (!canvas)
    return nullptr;
  const TkpRect whole{0, 0, static_cast<float>(kBackgroundBlurWidth), static_cast<float>(height)};
  canvas->DrawBitmap(
      &Source, {0, 0, static_cast<float>(Source.Width()), static_cast<float>(Source.Height())},
      whole, 1.0f, true);
  canvas->Fill()->SetStyle(plBrushSolid);
  canvas->Fill()->SetSolidColor(0xFF000000u);
  canvas->FillRect(whole, 0, 0, AllCorners, 0.1f);
  // Drawing ends here, before Blur changes the pixels of the same bitmap.
  cls.Free(canvas);
  Blur(nullptr, small.get(), Radius, true);
  return small;
}

WideString TBackgroundPicture::CurrentWallpaperPath() const {
  return m_desktop.WallpaperPath ? m_desktop.WallpaperPath() : WideString();
}

uint64_t TBackgroundPicture::CurrentPixmapId() const {
  return m_desktop.Windows ? m_desktop.Windows->wallpaper_id() : 0;
}

bool TBackgroundPicture::LoadFile(const WideString &Path, TkpBitmap &B) const {
  const plat::IntRect &m = m_desktop.Monitor;
  return !m.empty() &&
         B.LoadThumbnailFromFile(Path, static_cast<float>(m.width()),
                                 static_cast<float>(m.height()), false) &&
         !B.IsEmpty();
}

bool TBackgroundPicture::LoadPixmap(TkpBitmap &B) const {
  const plat::IntRect &m = m_desktop.Monitor;
  plat::PixelBuffer wallpaper;
  if (m.empty() || !m_desktop.Windows || !m_desktop.Windows->grab_wallpaper(wallpaper) ||
      wallpaper.empty())
    return false;
  // The monitor's part; a pixmap smaller than the screen shows tiled, as the root draws it.
  plat::PixelBuffer part(m.width(), m.height());
  if (part.empty())
    return false;
  for (int y = 0; y < part.height; ++y) {
    // The remainder of a negative number is negative in C++, and a monitor left of or above the
    // origin has negative coordinates. Adding the size and taking the remainder again brings it
    // into range: -100 on a pixmap 1920 wide becomes 1820.
    const int sy = ((m.top + y) % wallpaper.height + wallpaper.height) % wallpaper.height;
    for (int x = 0; x < part.width; ++x) {
      const int sx = ((m.left + x) % wallpaper.width + wallpaper.width) % wallpaper.width;
      part.at(x, y) = wallpaper.at(sx, sy);
    }
  }
  B.TakePixels(std::move(part));
  return !B.IsEmpty();
}

bool TBackgroundPicture::LoadGrab(TkpBitmap &B) {
  const plat::IntRect &m = m_desktop.Monitor;
  if (m.empty() || !m_desktop.Windows)
    return false;
  // Without a LauncherShown function the launcher counts as hidden, so a grab is tried.
  const bool shown = m_desktop.LauncherShown && m_desktop.LauncherShown();
  if (!shown) {
    plat::PixelBuffer grab;
    // Only a grab of exactly the monitor's size replaces the kept one; after a failed attempt the
    // older grab is still there to use.
    if (m_desktop.Windows->grab_screen(m, grab) && grab.width == m.width() &&
        grab.height == m.height())
      m_grab = std::move(grab);
  }
  // A grab taken while the launcher shows would hold the launcher itself.
  if (m_grab.width != m.width() || m_grab.height != m.height())
    return false;
  // TakePixels gets a copy, because m_grab must survive for later builds that run while the
  // launcher shows.
  plat::PixelBuffer copy = m_grab;
  B.TakePixels(std::move(copy));
  return !B.IsEmpty();
}

TBackgroundSource TBackgroundPicture::BuildBackground(const LauncherSettings &Settings,
                                                      TdvBitmap &Target) {
  TOwned<TkpBitmap> b = MakeOwned<TkpBitmap>();
  TBackgroundSource source = TBackgroundSource::None;
  WideString file;
  if (Settings.CustomBackgroundPicture && FileExistsWide(Settings.BackgroundPicture)) {
    m_watch = false;
    file = Settings.BackgroundPicture;
    source = TBackgroundSource::CustomPicture;
  } else {
    // Recorded before anything is loaded, and kept even if loading fails, so the watch waits for
    // the next change instead of retrying the same wallpaper.
    m_path = CurrentWallpaperPath();
    m_size = FileSizeByName(m_path);
    m_pixmap = CurrentPixmapId();
    m_watch = true;
    if (FileExistsWide(m_path)) {
      file = m_path;
      source = TBackgroundSource::WallpaperFile;
    }
  }
  bool loaded = false;
  if (!file.empty()) {
    // LoadFile also fails when the monitor rectangle is empty; the picture then reaches Target
    // through the direct load, at its own size.
    loaded = LoadFile(file, *b);
    if (!loaded) {
      // Only the fitted load failed: the file as it is, unblurred.
      TOwned<TdvBitmap> direct = MakeOwned<TdvBitmap>();
      if (direct->LoadFromFile(file) && !direct->IsEmpty()) {
        Target.Assign(direct.get());
        m_source = source;
        return source;
      }
    }
  }
  // A named picture that cannot be read leaves the previous one; the desktop's pixmap may
  // still show the wallpaper, but a grab would only show an empty root.
  if (!loaded && source != TBackgroundSource::CustomPicture) {
    if (LoadPixmap(*b)) {
      loaded = true;
      source = TBackgroundSource::WallpaperPixmap;
    } else if (m_path.empty() && LoadGrab(*b)) {
      loaded = true;
      source = TBackgroundSource::ScreenGrab;
    }
  }
  // Target is left untouched here, and m_watch keeps the value chosen above, so a later wallpaper
  // change can still bring a picture.
  if (!loaded) {
    m_source = TBackgroundSource::None;
    return m_source;
  }
  if (Settings.BackgroundBlur) {
    // In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    const auto radius =
        static_cast<int32_t>(std::nearbyint(static_cast<double>(Settings.BackgroundBlurRadius)));
    if (TOwned<TkpBitmap> small = MakeBlurredBackground(*b, radius))
      Target.Assign(small.get());
  } else {
    Target.Assign(b.get());
  }
  m_source = source;
  return source;
}

bool TBackgroundPicture::WallpaperWatchTick(const LauncherSettings &Settings, TdvBitmap &Target,
                                            bool Closing) {
  if (Closing || !m_watch)
    return false;
  // Cleared before the build, so that the comparison below can mark a further change in this same
  // tick. The build may also switch to the custom picture, which ends the watch.
  if (m_tag == 1) {
    m_tag = 0;
    BuildBackground(Settings, Target);
    if (!m_watch)
      return false;
  }
  const WideString path = CurrentWallpaperPath();
  // A new path without a file is remembered but starts no rebuild. If the path became empty, the
  // next tick goes on to compare pixmap ids.
  if (path != m_path) {
    m_path = path;
    if (FileExistsWide(path))
      m_tag = 1;
  } else if (!path.empty()) {
    const int64_t size = FileSizeByName(path);
    if (size != m_size) {
      m_size = size;
      m_tag = 1;
    }
  } else {
    const uint64_t pixmap = CurrentPixmapId();
    if (pixmap != m_pixmap) {
      m_pixmap = pixmap;
      m_tag = 1;
    }
  }
  return true;
}
