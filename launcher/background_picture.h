#pragma once
// The background picture of the main window: the desktop's wallpaper (or a picture the user
// chose), shrunk to 200 pixels wide, darkened slightly and blurred, for a GUI image to stretch
// over the monitor; and the watch that rebuilds it when the wallpaper changes.
//
// The source, in order: the custom picture (when "CustomBackgroundPicture" is on and the file
// exists); else the wallpaper file the desktop names; else the wallpaper pixmap the desktop
// published on the root window (the chosen monitor's part); else a grab of the monitor, taken
// only while the launcher is hidden (while it shows, the last such grab is used again). A named
// file that cannot be read leaves the previous picture, so a broken wallpaper shows the
// scene's fill colour at start, never a black grab. UI thread only; nothing throws.

#include "launcher/launcher_settings.h"
#include "platform/geometry.h"
#include "platform/pixels.h"
#include "rtl/object.h"
#include "rtl/wide_string.h"

#include <cstdint>
#include <functional>

class TdvBitmap;
class TkpBitmap;
namespace plat {
class WindowSystem;
}

enum class TBackgroundSource : uint8_t {
  None, // nothing could be read; the picture was left as it was
  CustomPicture,
  WallpaperFile,
  WallpaperPixmap,
  ScreenGrab,
};

// What a build reads of the desktop. Empty seams read nothing.
struct TBackgroundDesktop {
  std::function<WideString()> WallpaperPath; // GetWallpaperPath in the program
  plat::WindowSystem *Windows = nullptr;     // the pixmap, its id and the screen grab
  plat::IntRect Monitor;                     // the chosen monitor, screen pixels
  std::function<bool()> LauncherShown;       // a grab is taken only while this says false
};

// The width the picture is shrunk to before blurring; the GUI image stretches it back.
inline constexpr int kBackgroundBlurWidth = 200;

// Shrinks Source to kBackgroundBlurWidth x trunc(height x 200 / width), darkens it by opaque
// black at opacity 0.1 and blurs it, alpha included, with Radius in its own pixels. Null for
// an empty source.
TOwned<TkpBitmap> MakeBlurredBackground(TkpBitmap &Source, int32_t Radius);

class TBackgroundPicture {
public:
  explicit TBackgroundPicture(TBackgroundDesktop Desktop) : m_desktop(std::move(Desktop)) {}

  // Builds the picture from the first source that gives one and hands it to Target; blurred
  // when "BackgroundBlur" is on, else the source at the monitor's size (a picture file fitted
  // into it). A custom picture stops the watch, any other source starts it.
  TBackgroundSource BuildBackground(const LauncherSettings &Settings, TdvBitmap &Target);

  // One tick of the wallpaper watch. Rebuilds when the previous tick saw a change, then
  // compares the wallpaper file's path and size (without a file, the pixmap's id) with those
  // remembered. False when the watch is to stop: the window is closing or the custom picture
  // is in use.
  bool WallpaperWatchTick(const LauncherSettings &Settings, TdvBitmap &Target, bool Closing);
  // Whether the last build wants the watch to run.
  bool WatchWanted() const { return m_watch; }
  // A change was seen and is applied on the next tick.
  bool RebuildPending() const { return m_tag == 1; }

  TBackgroundSource LastSource() const { return m_source; }
  void SetMonitor(const plat::IntRect &Monitor) { m_desktop.Monitor = Monitor; }

private:
  WideString CurrentWallpaperPath() const;
  uint64_t CurrentPixmapId() const;
  // The source picture into B at the monitor's size; false when the source gives none.
  bool LoadFile(const WideString &Path, TkpBitmap &B) const;
  bool LoadPixmap(TkpBitmap &B) const;
  bool LoadGrab(TkpBitmap &B);

  TBackgroundDesktop m_desktop;
  TBackgroundSource m_source = TBackgroundSource::None;
  WideString m_path;        // the wallpaper file last seen
  int64_t m_size = 0;       // its size in bytes
  uint64_t m_pixmap = 0;    // the wallpaper pixmap last seen
  plat::PixelBuffer m_grab; // the last grab taken while hidden
  bool m_watch = false;
  int m_tag = 0;
};
