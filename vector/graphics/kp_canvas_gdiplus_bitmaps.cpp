// Bitmaps, picture strips and GIF frames of TkpCanvasGdiPlus.

#include "vector/graphics/kp_canvas_gdiplus.h"

void TkpCanvasGdiPlus::DrawBitmap(TkpBitmap *, const TkpRect &, const TkpRect &, float, bool) {}

void TkpCanvasGdiPlus::DrawThumbnail(TkpBitmap *, float, float) {}

void TkpCanvasGdiPlus::DrawBitmapEx(TkpBitmap *, const TkpRect &, const TkpRect &, float,
                                    const TkpColorAdjust &, bool) {}

void TkpCanvasGdiPlus::DrawTileBitmap(TkpBitmap *, const TkpRect &, const TkpRect &, float,
                                      const TkpColorAdjust &, bool) {}

void TkpCanvasGdiPlus::DrawGpBitmap(uint32_t, const TkpRect &, const TkpRect &, float, bool) {}

int32_t TkpCanvasGdiPlus::GifCreate(const std::string &) { return 0; }

void TkpCanvasGdiPlus::GifFree(int32_t) {}

float TkpCanvasGdiPlus::GifWidth(int32_t) { return 0; }

float TkpCanvasGdiPlus::GifHeight(int32_t) { return 0; }

bool TkpCanvasGdiPlus::GifSetFrameDimensionInfo(int32_t, TGUID &, bool &, int32_t &) {
  return false;
}

void TkpCanvasGdiPlus::GifSelectActiveFrame(int32_t, const TGUID &, uint32_t) {}

void TkpCanvasGdiPlus::GifSetDefaultDelays(int32_t, int32_t *, int32_t) {}

void TkpCanvasGdiPlus::GifDrawBitmapEx(int32_t, const TkpRect &, const TkpRect &, float,
                                       const TkpColorAdjust &, bool) {}

void TkpCanvasGdiPlus::GifDrawTileBitmap(int32_t, const TkpRect &, const TkpRect &, float,
                                         const TkpColorAdjust &, bool) {}

void TkpCanvasGdiPlus::LoadListPicFormFile(std::span<TkpBitmap *const>, int32_t,
                                           const std::string &) {}

void TkpCanvasGdiPlus::GetPicWH(const WideString &, int32_t &Width, int32_t &Height) {
  Width = 0;
  Height = 0;
}

void TkpCanvasGdiPlus::LoadListPicFromStrings(TkpBitmap *&, TkpWideStrings *, bool) {}

void TkpCanvasGdiPlus::FlipBitmap(int32_t, float) {}

void TkpCanvasGdiPlus::DrawBitmapHigh(TkpBitmap *, const TkpRect &, const TkpRect &, float) {}
