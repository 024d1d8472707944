#pragma once
// TkpCaret: the text caret of a visual object, a filled rectangle the object makes on first use
// (TkpVisualObject::CreateCaret). It is a style part (locked, not hit-tested) and never streamed;
// it blinks through a child animation bound as "caret" that the clock steps at a third of its
// rate.

#include "vector/core/kp_visual_object.h"

class TkpBrush;

class TkpCaret : public TkpVisualObject {
  TAMSEL_CLASS(TkpCaret, TkpVisualObject)
public:
  explicit TkpCaret(TComponent *owner);
  ~TkpCaret() override;

  // The fill: solid "#FF0000FF" at first.
  TkpBrush *Fill() const { return m_fill.get(); }
  void SetFill(const TkpBrush *value);
  void Paint() override;

private:
  void FillChanged(TObject *sender);

  TOwned<TkpBrush> m_fill;
};
