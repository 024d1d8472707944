#pragma once
// What the 3D canvas reads of the objects of the 3D object tree: a visual object's absolute
// matrix, for a camera the object it looks at, and for a light its kind, position and direction.
// The object tree implements them; the canvas needs nothing else of it.

#include "scene3d/dv_types.h"

#include <cstdint>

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

// The kinds of light a canvas draws, and what it reads of a light for a frame.
enum class TdvCanvasLightKind : uint8_t { Directional, Point, Spot };
struct TdvCanvasLightValues {
  TdvCanvasLightKind kind = TdvCanvasLightKind::Directional;
  TdvPoint position;           // in scene space
  TdvPoint direction{0, 1, 0}; // in scene space
};
// Implemented by the light objects of the object tree.
class IdvCanvasLight {
public:
  virtual TdvCanvasLightValues CanvasLightValues() = 0;

protected:
  ~IdvCanvasLight() = default;
};
