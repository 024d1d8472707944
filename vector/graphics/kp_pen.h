#pragma once
// Line attributes: the stroke enumerations, the line part of a pen (TkpPen joins it to a
// brush), and XPen, a plain colour pen with an on/off switch (the scene's guider line).

#include "rtl/enum_info.h"
#include "rtl/value_object.h"
#include "vector/graphics/kp_types.h"

#include <cstdint>

TAMSEL_ENUM(TkpStrokeCap, plCapFlat, plCapRound);
TAMSEL_ENUM(TkpStrokeJoin, plJoinMiter, plJoinRound, plJoinBevel);
TAMSEL_ENUM(TkpStrokeDash, plDashSolid, plDashDash, plDashDot, plDashDashDot, plDashDashDotDot,
            plDashCustom);

// What a pen adds to a brush. Each setter returns whether the value changed, for the pen to
// notify; a negative size becomes 0. Each value is streamed only when it is not its default.
struct TkpPenLine {
  TkpStrokeCap Cap = plCapFlat;
  TkpStrokeJoin Join = plJoinMiter;
  TkpStrokeDash Dash = plDashSolid;
  int32_t Size = 1;

  bool SetCap(TkpStrokeCap value);
  bool SetJoin(TkpStrokeJoin value);
  bool SetDash(TkpStrokeDash value);
  bool SetSize(int32_t value);
  friend bool operator==(const TkpPenLine &, const TkpPenLine &) = default;
};

class XPen : public TValueObject {
  TAMSEL_CLASS(XPen, TValueObject)
public:
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value) { Store(m_color, value); }
  int32_t Size() const { return m_size; }
  // A value of 0 or less becomes 1; a value other than the current one notifies even then.
  void SetSize(int32_t value);
  TkpStrokeDash Style() const { return m_style; }
  void SetStyle(TkpStrokeDash value) { Store(m_style, value); }
  TkpStrokeCap Cap() const { return m_cap; }
  void SetCap(TkpStrokeCap value) { Store(m_cap, value); }
  TkpStrokeJoin Join() const { return m_join; }
  void SetJoin(TkpStrokeJoin value) { Store(m_join, value); }

private:
  bool m_enabled = false;
  TkpColor m_color = 0xFF000000u;
  int32_t m_size = 1;
  TkpStrokeDash m_style = plDashSolid;
  TkpStrokeCap m_cap = plCapFlat;
  TkpStrokeJoin m_join = plJoinMiter;
};
