#include "rtl/persistent.h"

#include "rtl/class_info.h"

bool TPersistent::Assign(const TPersistent *source) { return source && source->AssignTo(this); }

std::string TPersistent::GetNamePath() const { return ClassName(); }

const TClassInfo &TPersistent::StaticClassInfo() {
  static const TClassInfo info = ClassInfoBuilder<TPersistent>("TPersistent").Build();
  return info;
}
