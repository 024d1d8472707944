/*
 * Supplies the fallback services for when no scene layer is installed: two empty operations and a
 * plain background fill.
 */
#include "vector/graphics/kp_scene_services.h"

#include "platform/gfx/color.h"
#include "vector/graphics/kp_color.h"

void IkpSceneServices::PaintVisual(TComponent *, TkpCanvas *, const TkpRect &, float) {}

void IkpSceneServices::PaintParentBackground(plat::Handle, plat::gfx::MutablePixels dest,
                                             const plat::IntRect &area) {
  constexpr auto kFormColor = static_cast<TkpWinColor>(0x8000000F); // the system's clBtnFace
  plat::gfx::fill_rect(dest, area, plat::gfx::premultiply(plColorFromVCL(kFormColor)));
}

void IkpSceneServices::UpdateSceneLang(IplScene *) {}

IkpSceneServices &DefaultSceneServices() {
  // Built on first use, so it is ready even when asked for during another unit's static
  // initialisation.
  static IkpSceneServices none;
  return none;
}
