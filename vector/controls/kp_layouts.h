#pragma once
// Invisible containers that place their children: the grid layout (a flow of equal cells), the
// scaled layout (children drawn scaled from a design size), the split layout (no behaviour of its
// own) and the non-PL layout, which keeps a window control of the class library over its area
// of the scene. The plain container, TkpLayout, belongs to the scene core
// (vector/core/kp_background.h).

#include "forms/control.h"
#include "vector/core/kp_background.h"
#include "vector/graphics/kp_enums.h"

class TkpTimer;

// Places every visual child, visible or not, in child order in cells of ItemWidth x ItemHeight
// inside its margins, each inset by the child's padding; a row (or, vertically, a column) wraps
// when the next cell would end beyond the area.
class TkpGridLayout : public TkpVisualObject {
  TAMSEL_CLASS(TkpGridLayout, TkpVisualObject)
public:
  using TkpVisualObject::TkpVisualObject;
  float ItemWidth() const { return m_item_width; }
  // Cut to a finite size no smaller than 0.
  void SetItemWidth(float value);
  float ItemHeight() const { return m_item_height; }
  void SetItemHeight(float value);
  TkpOrientation Orientation() const { return m_orientation; }
  void SetOrientation(TkpOrientation value) { StoreRealign(m_orientation, value); }
  void Realign() override;

private:
  float m_item_width = 64;
  float m_item_height = 64;
  TkpOrientation m_orientation = plHorizontal;
  bool m_realigning = false;
};

// Hands its children a matrix that scales x by Width / OriginalWidth and y by Height /
// OriginalHeight, so they keep the layout of the design size at any size.
class TkpScaledLayout : public TkpVisualObject {
  TAMSEL_CLASS(TkpScaledLayout, TkpVisualObject)
public:
  explicit TkpScaledLayout(TComponent *owner);
  float OriginalWidth() const { return m_original_width; }
  // At least 1 (also for a value that is not a number).
  void SetOriginalWidth(float value);
  float OriginalHeight() const { return m_original_height; }
  void SetOriginalHeight(float value);

  TkpMatrix GetChildrenMatrix() override;
  void SetWidth(float value) override;
  void SetHeight(float value) override;
  void SetBounds(float x, float y, float width, float height) override;
  // Skipped while the layout sits in a scroll box that is inside an update.
  void Realign() override;

private:
  void ScaleChanged();
  float m_original_width;
  float m_original_height;
};

class TkpSplitLayout : public TkpVisualObject {
  TAMSEL_CLASS(TkpSplitLayout, TkpVisualObject)
public:
  explicit TkpSplitLayout(TComponent *owner);
};

// Keeps a window control of the class library (parented to the scene window) on the layout's
// absolute rectangle, edges rounded to whole pixels, and visible exactly while the layout and
// its visual ancestors are; a 100 ms timer checks the visibility while the control shows. The
// control is held weakly: freeing it clears the property.
class TkpNonPLLayout : public TkpLayout {
  TAMSEL_CLASS(TkpNonPLLayout, TkpLayout)
public:
  explicit TkpNonPLLayout(TComponent *owner);
  ~TkpNonPLLayout() override;

  TControl *NonPLControl() const { return m_control.Get(); }
  // Refuses the scene's own host component, which cannot be placed over itself.
  void SetNonPLControl(TControl *value);

  void Realign() override;
  void MatrixChanged() override;
  // The inherited answer, copied into the control's Visible when it differs.
  bool CheckParentVisible() override;

private:
  void PlaceControl();
  void TimerTick(TObject *) { CheckParentVisible(); }

  TWeakRef<TControl> m_control;
  TOwned<TkpTimer> m_timer;
};
