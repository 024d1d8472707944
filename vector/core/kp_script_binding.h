#pragma once
// What visual objects ask of two neighbours that live in higher layers: the data-binding core
// (the widget library's TCore) and the script runner (the script binding's host). Both are
// components a visual object refers to (its Core and Scripter properties); they implement these
// interfaces, and an object talks to them only through them. Tests use small doubles.

#include "rtl/variant.h"
#include "rtl/wide_string.h"
#include "vector/graphics/kp_types.h"

#include <memory>
#include <string>

class TkpVisualObject;

// The data-binding core: it keeps a list of bound objects and pushes values into them.
class IkpDataCore {
public:
  // Adds Object to the list once and makes this core its Core.
  virtual void BindObject(TkpVisualObject *object) = 0;
  // Clears Object's Core and takes it out of the list.
  virtual void UnbindObject(TkpVisualObject *object) = 0;
  // Pushes the current value into a bound Object (by its CoreFormat).
  virtual void RefreshObject(TkpVisualObject *object) = 0;
  // A handler name beginning with "!" (the "!" included).
  virtual void DoCommand(TkpVisualObject *sender, const WideString &text) = 0;
  // The drop text of a bound object.
  virtual void DoDragDrop(TkpVisualObject *sender, const WideString &text) = 0;

protected:
  ~IkpDataCore() = default;
};

// A script routine's live view of the caller's point: X and Y read and change it while the
// routine runs. The caller detaches it when the routine returns, so a reference a script kept
// afterwards reads (0, 0) and changes nothing.
class TkpPointRef : public TDispatchObject {
public:
  explicit TkpPointRef(TkpPoint *point) : m_point(point) {}
  float X() const { return m_point ? m_point->X : 0; }
  float Y() const { return m_point ? m_point->Y : 0; }
  void SetX(float value) {
    if (m_point)
      m_point->X = value;
  }
  void SetY(float value) {
    if (m_point)
      m_point->Y = value;
  }
  void Detach() { m_point = nullptr; }

private:
  TkpPoint *m_point;
};

// The script host that runs the routines named by handler names.
class IkpScriptRunner {
public:
  // Runs the routine Name with Args, the routine's parameters in reverse order (the Sender
  // last); Result takes what it returns. Failures stay inside.
  virtual void RunRoutine(const std::string &name, const Variant::Array &args, Variant &result) = 0;
  // Wraps a point reference as the Variant a routine receives for a point parameter.
  virtual Variant VarFromPointRef(const std::shared_ptr<TkpPointRef> &point) {
    return Variant(std::shared_ptr<TDispatchObject>(point));
  }

protected:
  ~IkpScriptRunner() = default;
};
