#pragma once
// TdvFont: the face of the 3D canvas's text: family, size in pixels, style.

#include "rtl/enum_info.h"
#include "rtl/value_object.h"

#include <string>

TAMSEL_ENUM_OF(TdvFontStyle, uint8_t, dvFontRegular, dvFontBold, dvFontItalic, dvFontBoldItalic);

class TdvFont : public TValueObject {
  TAMSEL_CLASS(TdvFont, TValueObject)
public:
  // Stored when it differs from "Tahoma", letter case included.
  const std::string &Family() const { return m_family; }
  void SetFamily(const std::string &value) { Store(m_family, value); }
  float Size() const { return m_size; }
  void SetSize(float value);
  TdvFontStyle Style() const { return m_style; }
  void SetStyle(TdvFontStyle value);

  // From a TdvFont or a 2D TkpFont: family, size and style, one notification. A 2D style
  // without a 3D one (underline, strikeout) keeps the previous style. False for other sources.
  bool Assign(const TPersistent *source) override;

protected:
  // Into a 2D TkpFont: family, size and style through its setters.
  bool AssignTo(TPersistent *dest) const override;

private:
  std::string m_family = "Tahoma";
  float m_size = 12;
  TdvFontStyle m_style = dvFontRegular;
};
