#include "vector/controls/kp_controls_classes.h"

#include "rtl/class_info.h"
#include "vector/controls/kp_blur_rectangle.h"
#include "vector/controls/kp_callout.h"
#include "vector/controls/kp_ellipses.h"
#include "vector/graphics/kp_registry.h"
#include "vector/graphics/kp_toolkit.h"

void RegisterControlsClasses() {
  RegisterObjectClasses("Shapes", {&TkpSidesRectangle::StaticClassInfo(),
                                   &TkpBlurRectangle::StaticClassInfo(),
                                   &TkpEllipse::StaticClassInfo(), &TkpCircle::StaticClassInfo(),
                                   &TkpArc::StaticClassInfo(), &TkpPie::StaticClassInfo()});
  RegisterObjectClasses("Shapes", {&TkpCalloutRectangle::StaticClassInfo()});
}

void RegisterControlsToolkit() {
  static bool added = false;
  if (added)
    return;
  added = true;
  AddToolkitStartup(TkpStartupStage::Palette, RegisterControlsClasses);
}
