#include "forms/forms_classes.h"

#include "forms/timer.h"
#include "rtl/class_info.h"

void RegisterFormsClasses() {
  for (const TClassInfo *cls : {&TTimer::StaticClassInfo()})
    RegisterClass(*cls);
}
