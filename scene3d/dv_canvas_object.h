#pragma once
// What the 3D canvas reads of the objects of the 3D object tree: a visual object's absolute
// matrix and, for a camera, the object it looks at. The object tree implements it; the canvas
// layer below it needs nothing else of it.

#include "scene3d/dv_types.h"

class TObject;

class IdvCanvasObject {
public:
  // The object's matrix in scene space: rows 0..2 its X, Y and Z axes, row 3 its position.
  virtual TdvMatrix GetAbsoluteMatrix() = 0;
  // The object a camera looks at, itself an IdvCanvasObject; null when none (and for objects
  // that are no camera).
  virtual TObject *CameraTarget() = 0;

protected:
  ~IdvCanvasObject() = default;
};
