#pragma once
// The callout rectangle: a rectangle (radii, corner shapes, chosen sides) with a triangular
// pointer on one side, like a speech bubble; the folder view of the launcher draws an opened
// folder's background with one.

#include "rtl/enum_info.h"
#include "vector/core/kp_shapes.h"

TAMSEL_ENUM(TkpCalloutPosition, plCalloutTop, plCalloutLeft, plCalloutBottom, plCalloutRight);

class TkpCalloutRectangle : public TkpRectangle {
  TAMSEL_CLASS(TkpCalloutRectangle, TkpRectangle)
public:
  explicit TkpCalloutRectangle(TComponent *owner);
  ~TkpCalloutRectangle() override;
  void Paint() override;

  float CalloutWidth() const { return m_callout_width; }
  void SetCalloutWidth(float value) { StoreOutline(m_callout_width, value); }
  float CalloutLength() const { return m_callout_length; }
  void SetCalloutLength(float value) { StoreOutline(m_callout_length, value); }
  TkpCalloutPosition CalloutPosition() const { return m_callout_position; }
  void SetCalloutPosition(TkpCalloutPosition value) { StoreOutline(m_callout_position, value); }
  float CalloutOffset() const { return m_callout_offset; }
  void SetCalloutOffset(float value) { StoreOutline(m_callout_offset, value); }

  // The outline as the last build left it, in local coordinates, running clockwise from the
  // top-left corner and never closed.
  const TkpPathData *Path() const { return m_path.get(); }
  // Builds the outline from the current settings and ShapeRect.
  void BuildPath();

private:
  template <class T, class V> void StoreOutline(T &field, V value) {
    if (!StoreChanged(field, value))
      return;
    BuildPath();
    Repaint();
  }

  TOwned<TkpPathData> m_path;
  float m_callout_width = 23, m_callout_length = 11, m_callout_offset = 0;
  TkpCalloutPosition m_callout_position = plCalloutTop;
};
