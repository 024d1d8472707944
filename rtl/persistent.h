#pragma once
// TPersistent: objects that can copy one another (Assign) and stream their published properties
// and the properties they define themselves (DefineProperties).

#include "rtl/object.h"

#include <string>

class TFiler;

class TPersistent : public TObject {
  TAMSEL_CLASS(TPersistent, TObject)
public:
  // Copies Source into this object; false (and nothing changed) when this class cannot copy
  // from Source's class. The default asks Source to assign itself to this object.
  virtual bool Assign(const TPersistent *source);
  // Custom streamed data ("Point", "PNG", "Path"): see TFiler::DefineProperty.
  virtual void DefineProperties(TFiler &) {}
  // The object's name as a designer shows it; the class name by default.
  virtual std::string GetNamePath() const;

protected:
  // Copies this object into Dest; false when it cannot.
  virtual bool AssignTo(TPersistent *) const { return false; }
};
