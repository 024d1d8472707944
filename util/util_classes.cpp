/*
 * Passes the static class info of three utility classes to RegisterClass, one after another.
 */
#include "util/util_classes.h"

#include "rtl/class_info.h"
#include "util/xhttp_get.h"
#include "util/xtimer.h"

void RegisterUtilClasses() {
  for (const TClassInfo *cls :
       {&TXTimerMgr::StaticClassInfo(), &TXTimer::StaticClassInfo(), &TXHTTPGet::StaticClassInfo()})
    RegisterClass(*cls);
}
