#pragma once
// TkpGradient: colour stops (a collection of TkpGradientPoint) along a line between two relative
// positions, or radial under a transform; owned by brushes. Changing a point does not notify the
// gradient; its own setters, positions and transform do.

#include "rtl/collection.h"
#include "rtl/enum_info.h"
#include "rtl/value_object.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_transform.h"
#include "vector/graphics/kp_types.h"

#include <cstdint>
#include <string>
#include <string_view>

TAMSEL_ENUM(TkpGradientStyle, plLinearGradient, plRadialGradient);
TAMSEL_ENUM_OF(TkpGradientDirection, uint8_t, gdVertical, gdHorizontal, gdForwardDiagonal,
               gdBackwardDiagonal);

class TkpGradientPoint : public TCollectionItem {
  TAMSEL_CLASS(TkpGradientPoint, TCollectionItem)
public:
  explicit TkpGradientPoint(TCollection *collection);

  // The colour as text ("#AARRGGBB"); a text that does not parse gives 0. No notification.
  std::string Color() const;
  void SetColor(const std::string &value);
  TkpColor IntColor() const { return m_color; }
  void SetIntColor(TkpColor value) { m_color = value; }
  float Offset() const { return m_offset; }
  void SetOffset(float value) { m_offset = value; }

  // From another point: its colour and offset.
  bool Assign(const TPersistent *source) override;

private:
  TkpColor m_color = 0;
  float m_offset = 0;
};

class TkpGradientPoints : public TCollection {
  TAMSEL_CLASS(TkpGradientPoints, TCollection)
public:
  TkpGradientPoints();
  // The point at Index, null outside the range.
  TkpGradientPoint *Points(int index) const;
  TkpGradientPoint *AddPoint(TkpColor color, float offset);
};

class TkpGradient : public TValueObject {
  TAMSEL_CLASS(TkpGradient, TValueObject)
public:
  // Opaque black at 0 and opaque white at 1, linear from (0, 0) to (0, 1): top to bottom.
  TkpGradient();

  TkpGradientPoints *Points() const { return m_points.get(); }
  // Copies the items of the given collection.
  void SetPoints(const TkpGradientPoints *value);
  TkpPosition *StartPosition() const { return m_start_position.get(); }
  void SetStartPosition(const TkpPosition *value) { m_start_position->Assign(value); }
  TkpPosition *StopPosition() const { return m_stop_position.get(); }
  void SetStopPosition(const TkpPosition *value) { m_stop_position->Assign(value); }
  TkpTransform *RadialTransform() const { return m_radial_transform.get(); }
  void SetRadialTransform(const TkpTransform *value) { m_radial_transform->Assign(value); }

  TkpGradientStyle Style() const { return m_style; }
  void SetStyle(TkpGradientStyle value) { Store(m_style, value); }
  // Used by the widgets' own gradient painting, not by the canvas's gradient brush.
  TkpGradientDirection Direction() const { return m_direction; }
  void SetDirection(TkpGradientDirection value) { Store(m_direction, value); }

  // The first and second point's colour; 0 when that point is missing, and then the setter
  // does nothing.
  TkpColor StartColor() const;
  void SetStartColor(TkpColor value);
  TkpColor StopColor() const;
  void SetStopColor(TkpColor value);
  // Write-only colour texts of the first and second point, without notification.
  void SetColor(const std::string &text);
  void SetColor1(const std::string &text);

  // The colour at T (held to 0..1): 0 with fewer than two points, the first colour before the
  // first offset, the last after the last; otherwise the last point at or before T (in
  // collection order) interpolated towards the next when that lies further on.
  TkpColor InterpolateColor(float t) const;

  // From another gradient, notified once: points, style, then the radial transform (radial
  // source) or the stop and start positions. Direction is not copied.
  bool Assign(const TPersistent *source) override;

  bool IsLinear() const { return m_style == plLinearGradient; }
  bool IsRadial() const { return m_style == plRadialGradient; }

private:
  void PartChanged(TObject *) { Changed(); }
  void SetPointColor(int index, TkpColor value);

  TOwned<TkpGradientPoints> m_points;
  TOwned<TkpPosition> m_start_position;
  TOwned<TkpPosition> m_stop_position;
  TkpGradientStyle m_style = plLinearGradient;
  TOwned<TkpTransform> m_radial_transform;
  TkpGradientDirection m_direction = gdVertical;
};
