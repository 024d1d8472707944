#pragma once
// TdvDragObject: what the drag events of 3D objects receive. Source is the dragged 3D object, or
// the control a drag between controls started from, or null for a drop from another program;
// Files are the dropped names in their order, Data the first of them or the dropped text (always
// a text: dropped data never names an object).

#include "rtl/variant.h"
#include "rtl/wide_string.h"

#include <vector>

class TObject;

struct TdvDragObject {
  TObject *Source = nullptr;
  std::vector<WideString> Files;
  Variant Data;
};
