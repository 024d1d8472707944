#pragma once
// TkpCanvasGdiPlus: the toolkit's canvas, drawing through the raster layer's painter
// (platform/gfx/painter.h). It is created either on a pixel buffer of its own (Create: Width x
// Height premultiplied ARGB pixels, rows top-down, shown on a window with FlushBuffer) or on a
// TkpBitmap's pixels (CreateFromBitmap). Its operations are split over several files:
//   kp_canvas_gdiplus.cpp          construction, buffer, flushing, clearing, bitmap binding
//   kp_canvas_gdiplus_state.cpp    saved states, transform, clipping
//   kp_canvas_gdiplus_brushes.cpp  fill brushes and stroke pens
//   kp_canvas_gdiplus_shapes.cpp   lines, rectangles, ellipses, paths, pies, highlight
//   kp_canvas_gdiplus_text.cpp     text and fonts
//   kp_canvas_gdiplus_bitmaps.cpp  bitmaps, picture strips and GIF frames

#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_color.h"

#include "platform/gfx/painter.h"
#include "platform/pixels.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TkpCaptionCache;
struct TkpCanvasClass;

class TkpCanvasGdiPlus : public TkpCanvas {
  TAMSEL_CLASS(TkpCanvasGdiPlus, TkpCanvas)
public:
  // A buffered canvas of Width x Height (each at least 1 once built; 0 x 0 builds nothing).
  TkpCanvasGdiPlus(int Width, int Height);
  // A canvas drawing into the bitmap's pixels; the bitmap must outlive its use (a canvas whose
  // bitmap is gone or empty draws nothing).
  explicit TkpCanvasGdiPlus(TkpBitmap *Bitmap);
  ~TkpCanvasGdiPlus() override;

  static TkpCanvasGdiPlus *Create(int Width, int Height) {
    return new TkpCanvasGdiPlus(Width, Height);
  }
  static TkpCanvasGdiPlus *CreateFromBitmap(TkpBitmap *Bitmap) {
    return new TkpCanvasGdiPlus(Bitmap);
  }
  // This canvas as a canvas class (what the toolkit installs unless another is).
  static const TkpCanvasClass &Class();
  // The address of a row of the bitmap's pixels; null outside 0 .. Height - 1 or without
  // pixels.
  static uint32_t *GetBitmapRowBits(TkpBitmap *Bitmap, int Row);

  // The surface's rectangle form of a toolkit rectangle.
  static plat::gfx::RectF ToGdiPlusRect(const TkpRect &Rect);

  // --- buffer (kp_canvas_gdiplus.cpp) ---------------------------------------------------------
  void FlushBuffer(bool Transparent, int X, int Y, TkpDC DC) override;
  void FlushBufferRect(bool Transparent, int X, int Y, TkpDC DC, const TkpRect &Rect) override;
  void FreeBuffer() override;
  void ResizeBuffer(int Width, int Height) override;
  void Clear(uint32_t Color) override;
  void ClearRect(const TkpRect &Rect, uint32_t Color) override;

  // --- states, transform, clip (kp_canvas_gdiplus_state.cpp) ----------------------------------
  void SetMatrix(const TkpMatrix &M) override;
  void MultyMatrix(const TkpMatrix &M) override;
  uint32_t SaveCanvas() override;
  void RestoreCanvas(uint32_t State) override;
  void SetClipRects(std::span<const TkpRect> Rects) override;
  void IntersectClipRect(const TkpRect &Rect) override;
  void ExcludeClipRect(const TkpRect &Rect) override;
  void ResetClipRect() override;
  void IntersectClipWithCorners(const TkpRect &Rect, float XRadius, float YRadius,
                                TkpCorners Corners, TkpCornerType CornerType) override;
  TkpRegionHandle GetHrgnWithCorners(const TkpRect &Rect, float XRadius, float YRadius,
                                     TkpCorners Corners, TkpCornerType CornerType) override;

  // --- shapes (kp_canvas_gdiplus_shapes.cpp) ---------------------------------------------------
  void DrawLine(const TkpPoint &P1, const TkpPoint &P2, float Opacity) override;
  void FillRect(const TkpRect &Rect, float XRadius, float YRadius, TkpCorners Corners,
                float Opacity, TkpCornerType CornerType) override;
  void DrawRect(const TkpRect &Rect, float XRadius, float YRadius, TkpCorners Corners,
                float Opacity, TkpCornerType CornerType) override;
  void DrawRectInset(const TkpRect &Rect, float XRadius, float YRadius, TkpCorners Corners,
                     float Opacity, TkpCornerType CornerType) override;
  void FillEllipse(const TkpRect &Rect, float Opacity) override;
  void DrawEllipse(const TkpRect &Rect, float Opacity) override;
  bool PtInPath(const TkpPoint &Point, const TkpRect &Rect, const TkpPathData *Path) override;
  void FillPath(const TkpPathData *Path, const TkpRect &Rect, float Opacity) override;
  void DrawPath(const TkpPathData *Path, const TkpRect &Rect, float Opacity) override;
  void FillHightlight(const TkpRect &Rect, float XRadius, float YRadius, TkpCorners Corners,
                      float Opacity, TkpCornerType CornerType, int32_t TopAlpha, int32_t FadeAlpha,
                      int32_t EdgeY, int32_t CurveY, int32_t Shade) override;
  void DrawRoundLine(float X, float Y, float Width, float Height, float Thickness, float StartAngle,
                     float SweepAngle, float Opacity) override;
  void DrawPie(float X, float Y, float Width, float Height, float StartAngle, float SweepAngle,
               float Opacity) override;
  void FillPie(float X, float Y, float Width, float Height, float StartAngle, float SweepAngle,
               float Opacity) override;

  // --- text (kp_canvas_gdiplus_text.cpp) -------------------------------------------------------
  void FontChanged() override;
  bool LoadFontFromStream(TStream *Stream) override;
  void FillText(const TkpRect &Rect, const TkpRect &Rect2, const WideString &Text, bool WordWrap,
                float Opacity, TkpTextAlign TextAlign, TkpTextAlign VTextAlign) override;
  void CalcTextRect(TkpRect &Rect, const TkpRect &Rect2, const WideString &Text, bool WordWrap,
                    TkpTextAlign TextAlign, TkpTextAlign VTextAlign) override;
  bool TextToPath(TkpPathData *Path, const TkpRect &Rect, const WideString &Text, bool WordWrap,
                  TkpTextAlign TextAlign, TkpTextAlign VTextAlign) override;
  void FillTextEx(const TkpRect &Rect, const TkpRect &Rect2, const WideString &Text, bool WordWrap,
                  float Opacity, TkpTextAlign TextAlign, TkpTextAlign VTextAlign,
                  TkpStringTrimming Trimming, int32_t FormatFlags, bool Outline, float OutlineWidth,
                  uint32_t OutlineColor, bool OutlineUnder, bool Halo, float HaloOffset,
                  uint32_t HaloColor, bool Shadow, float ShadowX, float ShadowY,
                  uint32_t ShadowColor) override;
  void GetPrivateFontFamily(const WideString &FileName, WideString &Family) override;
  bool LoadFontFromFile(const WideString &FileName) override;
  void CalcTextRectEx(TkpRect &Rect, const TkpRect &Rect2, const WideString &Text, bool WordWrap,
                      TkpTextAlign TextAlign, TkpTextAlign VTextAlign, TkpStringTrimming Trimming,
                      int32_t FormatFlags) override;
  void SetTextContrast(int32_t Value) override;
  // Frees the process-wide text state (private fonts and their lists, the generic family);
  // the toolkit's shutdown calls it.
  static void FreeTextGlobals();

  // --- bitmaps (kp_canvas_gdiplus_bitmaps.cpp) -------------------------------------------------
  void DrawBitmap(TkpBitmap *Bitmap, const TkpRect &SrcRect, const TkpRect &DstRect, float Opacity,
                  bool HighSpeed) override;
  void DrawThumbnail(TkpBitmap *Bitmap, float Width, float Height) override;
  void DrawBitmapEx(TkpBitmap *Bitmap, const TkpRect &SrcRect, const TkpRect &DstRect,
                    float Opacity, const TkpColorAdjust &Adjust, bool HighSpeed) override;
  void DrawTileBitmap(TkpBitmap *Bitmap, const TkpRect &SrcRect, const TkpRect &DstRect,
                      float Opacity, const TkpColorAdjust &Adjust, bool HighSpeed) override;
  void DrawGpBitmap(uint32_t Image, const TkpRect &SrcRect, const TkpRect &DstRect, float Opacity,
                    bool HighSpeed) override;
  int32_t GifCreate(const std::string &FileName) override;
  void GifFree(int32_t Image) override;
  float GifWidth(int32_t Image) override;
  float GifHeight(int32_t Image) override;
  bool GifSetFrameDimensionInfo(int32_t Image, TGUID &Dimension, bool &IsTime,
                                int32_t &FrameCount) override;
  void GifSelectActiveFrame(int32_t Image, const TGUID &Dimension, uint32_t Index) override;
  void GifSetDefaultDelays(int32_t Image, int32_t *Delays, int32_t Count) override;
  void GifDrawBitmapEx(int32_t Image, const TkpRect &SrcRect, const TkpRect &DstRect, float Opacity,
                       const TkpColorAdjust &Adjust, bool HighSpeed) override;
  void GifDrawTileBitmap(int32_t Image, const TkpRect &SrcRect, const TkpRect &DstRect,
                         float Opacity, const TkpColorAdjust &Adjust, bool HighSpeed) override;
  void LoadListPicFormFile(std::span<TkpBitmap *const> Bitmaps, int32_t Count,
                           const std::string &FileName) override;
  void GetPicWH(const WideString &FileName, int32_t &Width, int32_t &Height) override;
  void LoadListPicFromStrings(TkpBitmap *&Bitmap, TkpWideStrings *Files, bool Mirror) override;
  void FlipBitmap(int32_t Kind, float Offset) override;
  void DrawBitmapHigh(TkpBitmap *Bitmap, const TkpRect &SrcRect, const TkpRect &DstRect,
                      float Opacity) override;

  // --- brushes and pens (kp_canvas_gdiplus_brushes.cpp) ---------------------------------------
  // Build the fill brush, or the stroke brush and pen, laid out over Rect and weakened by
  // Opacity. A resource brush is first replaced by the brush it resolves to.
  void PrepareFillBrush(const TkpRect &Rect, float Opacity);
  void PrepareStrokePen(const TkpRect &Rect, float Opacity);
  // What every outline drawing does first: the painter with the stroke brush and pen built for
  // Rect at Opacity, or null when nothing is to be drawn (no painter, no stroke, a stroke that
  // builds no brush).
  plat::gfx::Painter *BeginStroke(const TkpRect &Rect, float Opacity);
  // Fill Rect, or a surface path laid out over Rect, with Fill (a visual brush paints its
  // object clipped to the shape).
  void FillRectangleArea(const TkpRect &Rect, float Opacity);
  void FillPathArea(const plat::gfx::Path &Path, const TkpRect &Rect, float Opacity);

  // The pixels of a bitmap as the surface draws them, read in place (nothing is cached or
  // copied); empty for no bitmap or an empty one. Clears the bitmap's NeedUpdate.
  plat::PixelsView PrepareBitmapImage(TkpBitmap *Bitmap);
  // Forgets a cached image of the bitmap (its Handle); there is none to free.
  void ReleaseBitmapImage(TObject *Sender);

  // The drawing context; null while the canvas has no surface (a failed or empty buffer, a
  // bitmap that is gone or empty).
  plat::gfx::Painter *Graphics();
  // The painter's transform, MultyMatrix included.
  TkpMatrix DrawingMatrix() override;
  // Forgets the kept pictures of captions (FillTextEx keeps them within a byte budget).
  void FreeCaptionPictures();
  // The kept pictures; null before the first caption that keeps one.
  const TkpCaptionCache *CaptionPictures() const { return m_captions.get(); }

protected:
  // Whether Fill or Stroke paints nothing at all (style plBrushNone, or no brush).
  bool FillIsNone() const;
  bool StrokeIsNone() const;

  // The built fill brush, stroke brush and stroke pen; no brush draws nothing.
  std::optional<plat::gfx::Paint> m_fill_brush;
  std::optional<plat::gfx::Paint> m_stroke_brush;
  plat::gfx::Pen m_stroke_pen;
  // The resolved family of Font (the text operations).
  std::string m_font_family = "Microsoft YaHei";
  // 96 / the surface's resolution; surfaces here are 96 dots per inch.
  float m_dpi_factor = 1.0f;
  // Text rendering: 5 for the sharper (grid-fitted) kind, 4 for plain anti-aliasing.
  int32_t m_text_rendering_hint = 5;
  int32_t m_text_contrast = 0;
  // How pictures are sampled (HighSpeed picks the nearest pixel); picture fills follow it.
  plat::gfx::Filter m_interpolation = plat::gfx::Filter::Good;

private:
  void BuildFromBitmap(TkpBitmap *bitmap);
  // The visual brush: its object painted into Rect, clipped to Rect or to Clip (a surface path).
  void PaintVisual(const TkpRect &Rect, float Opacity, const plat::gfx::Path *Clip);
  void Flush(bool transparent, int x, int y, TkpDC dc, const plat::IntRect &area);
  // A plain text laid out lately in a box of Box's size at the same fraction of a pixel, and the
  // whole-pixel Offset from that box to Box; laid out now (and kept) when there is none.
  const plat::gfx::TextLayout &KeptTextLayout(const std::string &utf8,
                                              const plat::gfx::FontSpec &font,
                                              const plat::gfx::RectF &box,
                                              const plat::gfx::TextFormat &format,
                                              plat::gfx::PointF &offset);

  plat::PixelBuffer m_section; // the buffer of a buffered canvas
  // Captions with halo or shadow as drawn, made on the first such caption.
  std::unique_ptr<TkpCaptionCache> m_captions;
  std::string m_caption_key; // the key of the last one looked up
  // Plain texts as laid out for FillText, most recently used first: a page of equal controls
  // lays out each caption once.
  struct KeptText {
    std::string utf8;
    plat::gfx::FontSpec font;
    plat::gfx::TextFormat format;
    plat::gfx::TextLayout layout;
  };
  std::vector<KeptText> m_kept_texts;
  // Kept between calls so that a warm canvas allocates nothing for them: the clip rectangles
  // as the surface takes them, and the outline of a shape (ShapePath in the shapes file).
  std::vector<plat::gfx::RectF> m_clip_rects;
  plat::gfx::Path m_shape_path;
  std::unique_ptr<plat::gfx::Painter> m_graphics;
  plat::gfx::MutablePixels m_target; // what m_graphics draws into
};

// An ARGB colour from a Windows colour value (system colours resolved) and an alpha 0..1 (at
// least 1 gives 255); opaque white on failure.
uint32_t FloatMakeColor(TkpWinColor Color, float Alpha);
// The same with a percentage (100 and more give 255).
uint32_t PercentMakeColor(int32_t Percent, TkpWinColor Color);
