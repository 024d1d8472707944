/*
 * Assign leaves the copying to the source's AssignTo; a null source gives false.
 */
#include "rtl/persistent.h"

#include "rtl/class_builder.h"

bool TPersistent::Assign(const TPersistent *source) { return source && source->AssignTo(this); }

std::string TPersistent::GetNamePath() const { return ClassName(); }

TAMSEL_PUBLISH(TPersistent, b) {}
