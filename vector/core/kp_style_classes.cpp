/*
 * Passes the class information of the control base, background, content, layout, resource and
 * language classes to RegisterClass, in the order listed.
 */
#include "vector/core/kp_style_classes.h"

#include "rtl/class_info.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_control.h"
#include "vector/core/kp_lang.h"
#include "vector/core/kp_resource_objects.h"
#include "vector/core/kp_resources.h"

void RegisterStyleClasses() {
  // The list holds addresses, so the class information itself isn't copied; a further class needs
  // its entry here.
  for (const TClassInfo *cls :
       {&TkpControl::StaticClassInfo(), &TkpBackground::StaticClassInfo(),
        &TkpContent::StaticClassInfo(), &TkpLayout::StaticClassInfo(),
        &TkpBrushObject::StaticClassInfo(), &TkpPathObject::StaticClassInfo(),
        &TkpBitmapObject::StaticClassInfo(), &TkpResources::StaticClassInfo(),
        &TkpLang::StaticClassInfo()})
    RegisterClass(*cls);
}
