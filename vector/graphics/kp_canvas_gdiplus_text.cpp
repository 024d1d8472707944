// Text and fonts of TkpCanvasGdiPlus.

#include "vector/graphics/kp_canvas_gdiplus.h"

void TkpCanvasGdiPlus::FontChanged() {}

bool TkpCanvasGdiPlus::LoadFontFromStream(TStream *) { return false; }

void TkpCanvasGdiPlus::FillText(const TkpRect &, const TkpRect &, const WideString &, bool, float,
                                TkpTextAlign, TkpTextAlign) {}

void TkpCanvasGdiPlus::CalcTextRect(TkpRect &, const TkpRect &, const WideString &, bool,
                                    TkpTextAlign, TkpTextAlign) {}

bool TkpCanvasGdiPlus::TextToPath(TkpPathData *, const TkpRect &, const WideString &, bool,
                                  TkpTextAlign, TkpTextAlign) {
  return false;
}

void TkpCanvasGdiPlus::FillTextEx(const TkpRect &, const TkpRect &, const WideString &, bool, float,
                                  TkpTextAlign, TkpTextAlign, TkpStringTrimming, int32_t, bool,
                                  float, uint32_t, bool, bool, float, uint32_t, bool, float, float,
                                  uint32_t) {}

void TkpCanvasGdiPlus::GetPrivateFontFamily(const WideString &, WideString &Family) {
  Family.clear();
}

bool TkpCanvasGdiPlus::LoadFontFromFile(const WideString &) { return false; }

void TkpCanvasGdiPlus::CalcTextRectEx(TkpRect &Rect, const TkpRect &Rect2, const WideString &Text,
                                      bool WordWrap, TkpTextAlign TextAlign,
                                      TkpTextAlign VTextAlign, TkpStringTrimming, int32_t) {
  CalcTextRect(Rect, Rect2, Text, WordWrap, TextAlign, VTextAlign);
}

void TkpCanvasGdiPlus::SetTextContrast(int32_t Value) { m_text_contrast = Value; }

void TkpCanvasGdiPlus::FreeTextGlobals() {}
