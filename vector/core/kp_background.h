#pragma once
// The small visual classes beside the control: TkpBackground (a control that fills itself; the
// root of every style tree), TkpContent (the content area of a control, whose children stream
// as its parent's) and TkpLayout (a plain container that paints nothing; the controls layer
// builds the other layouts on it).

#include "vector/core/kp_control.h"

class TkpBrush;

class TkpBackground : public TkpControl {
  TAMSEL_CLASS(TkpBackground, TkpControl)
public:
  explicit TkpBackground(TComponent *owner);
  ~TkpBackground() override;
  // No fill (style none, colour #FFE0E0E0) after construction.
  TkpBrush *Fill() const { return m_fill.get(); }
  void SetFill(const TkpBrush *value);
  virtual void FillChanged();
  void Paint() override;
  // A background with a fill of its own, or the root of a transparent scene, hides its style
  // copy while its children paint.
  void PaintChildren() override;

private:
  void FillNotify(TObject *) { FillChanged(); }
  bool HidesStyle();
  TOwned<TkpBrush> m_fill;
};

class TkpContent : public TkpVisualObject {
  TAMSEL_CLASS(TkpContent, TkpVisualObject)
public:
  using TkpVisualObject::TkpVisualObject;
  // Lays out its own children, then its parent's (once: the parent's layout lays it out again).
  void Realign() override;

private:
  bool m_realigning = false;
};

// The plain container: groups and places its children, paints nothing and is not hit itself
// (HitTest off).
class TkpLayout : public TkpVisualObject {
  TAMSEL_CLASS(TkpLayout, TkpVisualObject)
public:
  explicit TkpLayout(TComponent *owner);
};
