#pragma once
// TdvBounds: a 3D box of six edges (margins and paddings of 3D objects), streamed as the text
// "NewRect"; TdvBitmapRect: a texture's sub-rectangle, streamed edge by edge.

#include "rtl/value_object.h"

#include <string>
#include <string_view>

class TdvBounds : public TValueObject {
  TAMSEL_CLASS(TdvBounds, TValueObject)
public:
  float Left() const { return m_left; }
  float Top() const { return m_top; }
  float Right() const { return m_right; }
  float Bottom() const { return m_bottom; }
  float ZNear() const { return m_znear; }
  float ZFar() const { return m_zfar; }
  void SetLeft(float value) { Store(m_left, value); }
  void SetTop(float value) { Store(m_top, value); }
  void SetRight(float value) { Store(m_right, value); }
  void SetBottom(float value) { Store(m_bottom, value); }
  void SetZNear(float value) { Store(m_znear, value); }
  void SetZFar(float value) { Store(m_zfar, value); }
  bool Empty() const;

  // From other bounds: all six edges, one notification.
  bool Assign(const TPersistent *source) override;
  // "NewRect" (read and written) and the older four-edge "Rect" (read only). Reading notifies
  // nothing.
  void DefineProperties(TFiler &filer) override;

  // "(left,top,right,bottom,znear,zfar)", each number with three decimals unless whole;
  // written when any edge is not 0.
  bool NewRectStored() const { return !Empty(); }
  std::string NewRectText() const;
  // Each of the six tokens read as a number, a token that is not one as 0.
  void SetNewRectText(std::string_view text);
  // "(left,top,right,bottom)"; a text that does not parse gives zeros.
  void SetRectText(std::string_view text);

private:
  float m_left = 0, m_top = 0, m_right = 0, m_bottom = 0, m_znear = 0, m_zfar = 0;
};

class TdvBitmapRect : public TValueObject {
  TAMSEL_CLASS(TdvBitmapRect, TValueObject)
public:
  float Left() const { return m_left; }
  float Top() const { return m_top; }
  float Right() const { return m_right; }
  float Bottom() const { return m_bottom; }
  void SetLeft(float value) { Store(m_left, value); }
  void SetTop(float value) { Store(m_top, value); }
  void SetRight(float value) { Store(m_right, value); }
  void SetBottom(float value) { Store(m_bottom, value); }
  // All four edges are 0.
  bool Empty() const { return m_left == 0 && m_top == 0 && m_right == 0 && m_bottom == 0; }

  // From another rectangle: all four edges, one notification.
  bool Assign(const TPersistent *source) override;

private:
  float m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};
