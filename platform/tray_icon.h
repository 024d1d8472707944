#pragma once
// An icon in the desktop's notification area (the system tray).
//
// Pointer input over the icon reaches the loop target the icon was made for, as the mouse
// messages of a window (msg::MouseMove, msg::LButtonDown, ..., msg::MouseLeave) with mk:: flags
// in wParam and the pointer's screen position (PackPoint) in lParam. Without a tray host the
// icon waits for one and docks when it appears; nothing fails meanwhile.

#include "platform/pixels.h"

namespace plat {

class TrayIcon {
public:
  virtual ~TrayIcon() = default;
  // The picture, premultiplied; the host's slot decides the size it is scaled to.
  virtual void set_picture(const PixelBuffer &picture) = 0;
  virtual void set_visible(bool visible) = 0;
  virtual bool visible() const = 0;
  // A host shows the icon now.
  virtual bool docked() const = 0;
};

} // namespace plat
