#pragma once
// TkpCanvas: the abstract drawing surface of the 2D toolkit. It keeps the drawing state (fill,
// stroke and its settings, font, transform, saved states), fixes the drawing operations as
// virtual operations, and builds those that other operations express: polygons, arcs and
// side-selective rectangle outlines through a temporary path, text width and height through
// the text measuring, and copies of a buffered surface's pixels. TkpCanvasGdiPlus is the
// implementation, which the toolkit's start-up installs as the class bitmaps and scenes
// instantiate.
//
// Painting code brackets a frame with BeginScene and EndScene, sets Fill, Stroke and the stroke
// settings (or Font) before each shape, and puts transform and clip changes between SaveCanvas
// and RestoreCanvas. Every operation catches its own failures: bad input draws nothing.

#include "rtl/enum_info.h"
#include "rtl/persistent.h"
#include "rtl/wide_string.h"
#include "vector/graphics/kp_enums.h"
#include "vector/graphics/kp_path_data.h"
#include "vector/graphics/kp_pen.h"
#include "vector/graphics/kp_types.h"

#include "platform/event_loop.h"
#include "platform/geometry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TkpBitmap;
class TkpBrush;
class TkpCanvas;
class TkpFont;
class TkpWideStrings;
class TStream;
namespace plat {
class Window;
}

enum TkpSide : int32_t { plSideTop = 0, plSideLeft = 1, plSideBottom = 2, plSideRight = 3 };
// A set of TkpSide: bit N stands for the side of value N.
using TkpSides = uint32_t;
inline constexpr TkpSides AllSides = 0xF;
constexpr TkpSides SideBit(TkpSide side) { return 1u << side; }

TAMSEL_ENUM(TkpTextAlign, plTextAlignCenter, plTextAlignNear, plTextAlignFar);

// The colour adjustment of the bitmap operations, laid out without filler as the widgets store
// it: hue in degrees (0 keeps), saturation, contrast and gamma in percent (100 keeps),
// brightness in percent of full intensity (0 keeps).
#pragma pack(push, 1)
struct TkpColorAdjust {
  bool Enabled = false;
  int32_t Hue = 0;
  int32_t Saturation = 100;
  int32_t Brightness = 0;
  int32_t Contrast = 100;
  int32_t Gamma = 100;
};
#pragma pack(pop)
static_assert(sizeof(TkpColorAdjust) == 21);

// A frame dimension of a multi-frame picture (time frames of an animation, pages).
struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0, D3 = 0;
  uint8_t D4[8] = {};
  friend bool operator==(const TGUID &, const TGUID &) = default;
};

// Where a buffered canvas shows its pixels: a window of the platform layer.
using TkpDC = plat::Window *;

// A shape as whole surface pixels (the rounded-corner outline of GetHrgnWithCorners), for
// callers that shape windows or test points. The caller owns it.
struct TkpRegion {
  std::vector<plat::IntRect> Rects;
  bool Contains(int x, int y) const;
};
using TkpRegionHandle = std::unique_ptr<TkpRegion>;

// One saved drawing state; State is the surface's own saved state, kpFreeSaveSlot when the slot
// is free. The slot owns its copies of the fill, the stroke and the font.
inline constexpr uint32_t kpFreeSaveSlot = 0xFFFFFFFFu;
struct TkpSaveData {
  uint32_t State = kpFreeSaveSlot;
  TkpMatrix Matrix;
  TOwned<TkpBrush> Fill;
  TOwned<TkpBrush> Stroke;
  float StrokeThickness = 0;
  TkpStrokeCap StrokeCap = plCapFlat;
  TkpStrokeJoin StrokeJoin = plJoinMiter;
  TkpStrokeDash StrokeDash = plDashSolid;
  std::vector<float> StrokeDashPattern;
  float StrokeDashOffset = 0;
  TOwned<TkpFont> Font;
};
using TkpSaveDataArray = std::vector<TkpSaveData>;

class TkpCanvas : public TPersistent {
  TAMSEL_CLASS(TkpCanvas, TPersistent)
public:
  ~TkpCanvas() override;

  // --- the virtual operations, in their fixed order -----------------------------------------
  // (AssignTo, DefineProperties and Assign are the persistent base's.)
  virtual void FontChanged() {}
  // Construction (Create, CreateFromBitmap) is done by the implementation's constructors.
  virtual bool BeginScene() { return true; }
  virtual void EndScene() {}
  virtual void FlushBuffer(bool Transparent, int X, int Y, TkpDC DC) = 0;
  virtual void FlushBufferRect(bool Transparent, int X, int Y, TkpDC DC, const TkpRect &Rect) = 0;
  virtual void FreeBuffer() = 0;
  virtual void ResizeBuffer(int Width, int Height) = 0;
  virtual void Clear(uint32_t Color) = 0;
  virtual void ClearRect(const TkpRect &Rect, uint32_t Color) = 0;
  // GetBitmapRowBits is class-level: the static below.
  virtual void SetMatrix(const TkpMatrix &M) { m_matrix = M; }
  virtual void MultyMatrix(const TkpMatrix &) {}
  virtual uint32_t SaveCanvas() = 0;
  virtual void RestoreCanvas(uint32_t State) = 0;
  virtual void SetClipRects(std::span<const TkpRect> Rects) = 0;
  virtual void IntersectClipRect(const TkpRect &Rect) = 0;
  virtual void ExcludeClipRect(const TkpRect &Rect) = 0;
  virtual void ResetClipRect() = 0;
  virtual void DrawLine(const TkpPoint &P1, const TkpPoint &P2, float Opacity) = 0;
  virtual void FillRect(const TkpRect &Rect, float XRadius, float YRadius, TkpCorners Corners,
                        float Opacity, TkpCornerType CornerType = plCornerRound) = 0;
  virtual void DrawRect(const TkpRect &Rect, float XRadius, float YRadius, TkpCorners Corners,
                        float Opacity, TkpCornerType CornerType = plCornerRound) = 0;
  virtual void FillEllipse(const TkpRect &Rect, float Opacity) = 0;
  virtual void DrawEllipse(const TkpRect &Rect, float Opacity) = 0;
  virtual bool PtInPath(const TkpPoint &Point, const TkpRect &Rect, const TkpPathData *Path) = 0;
  virtual void FillPath(const TkpPathData *Path, const TkpRect &Rect, float Opacity) = 0;
  virtual void DrawPath(const TkpPathData *Path, const TkpRect &Rect, float Opacity) = 0;
  virtual void DrawBitmap(TkpBitmap *Bitmap, const TkpRect &SrcRect, const TkpRect &DstRect,
                          float Opacity, bool HighSpeed = false) = 0;
  virtual void DrawThumbnail(TkpBitmap *Bitmap, float Width, float Height) = 0;
  virtual void FillPolygon(const TkpPolygon &Polygon, float Opacity);
  virtual void DrawPolygon(const TkpPolygon &Polygon, float Opacity);
  virtual bool LoadFontFromStream(TStream *) { return false; }
  virtual void FillText(const TkpRect &Rect, const TkpRect &Rect2, const WideString &Text,
                        bool WordWrap, float Opacity, TkpTextAlign TextAlign = plTextAlignCenter,
                        TkpTextAlign VTextAlign = plTextAlignCenter) = 0;
  virtual void CalcTextRect(TkpRect &Rect, const TkpRect &Rect2, const WideString &Text,
                            bool WordWrap, TkpTextAlign TextAlign = plTextAlignCenter,
                            TkpTextAlign VTextAlign = plTextAlignCenter) = 0;
  virtual bool TextToPath(TkpPathData *Path, const TkpRect &Rect, const WideString &Text,
                          bool WordWrap, TkpTextAlign TextAlign = plTextAlignCenter,
                          TkpTextAlign VTextAlign = plTextAlignCenter) = 0;
  virtual void IntersectClipWithCorners(const TkpRect &Rect, float XRadius, float YRadius,
                                        TkpCorners Corners,
                                        TkpCornerType CornerType = plCornerRound) = 0;
  virtual TkpRegionHandle GetHrgnWithCorners(const TkpRect &Rect, float XRadius, float YRadius,
                                             TkpCorners Corners,
                                             TkpCornerType CornerType = plCornerRound) = 0;
  virtual void DrawRectInset(const TkpRect &Rect, float XRadius, float YRadius, TkpCorners Corners,
                             float Opacity, TkpCornerType CornerType = plCornerRound) = 0;
  virtual void DrawBitmapEx(TkpBitmap *Bitmap, const TkpRect &SrcRect, const TkpRect &DstRect,
                            float Opacity, const TkpColorAdjust &Adjust,
                            bool HighSpeed = false) = 0;
  virtual void DrawTileBitmap(TkpBitmap *Bitmap, const TkpRect &SrcRect, const TkpRect &DstRect,
                              float Opacity, const TkpColorAdjust &Adjust,
                              bool HighSpeed = false) = 0;
  virtual void DrawGpBitmap(uint32_t Image, const TkpRect &SrcRect, const TkpRect &DstRect,
                            float Opacity, bool HighSpeed = false) = 0;
  virtual void FillHightlight(const TkpRect &Rect, float XRadius, float YRadius, TkpCorners Corners,
                              float Opacity, TkpCornerType CornerType, int32_t TopAlpha,
                              int32_t FadeAlpha, int32_t EdgeY, int32_t CurveY, int32_t Shade) = 0;
  virtual int32_t GifCreate(const std::string &FileName) = 0;
  virtual void GifFree(int32_t Image) = 0;
  virtual float GifWidth(int32_t Image) = 0;
  virtual float GifHeight(int32_t Image) = 0;
  virtual bool GifSetFrameDimensionInfo(int32_t Image, TGUID &Dimension, bool &IsTime,
                                        int32_t &FrameCount) = 0;
  virtual void GifSelectActiveFrame(int32_t Image, const TGUID &Dimension, uint32_t Index) = 0;
  virtual void GifSetDefaultDelays(int32_t Image, int32_t *Delays, int32_t Count) = 0;
  virtual void GifDrawBitmapEx(int32_t Image, const TkpRect &SrcRect, const TkpRect &DstRect,
                               float Opacity, const TkpColorAdjust &Adjust,
                               bool HighSpeed = false) = 0;
  virtual void GifDrawTileBitmap(int32_t Image, const TkpRect &SrcRect, const TkpRect &DstRect,
                                 float Opacity, const TkpColorAdjust &Adjust,
                                 bool HighSpeed = false) = 0;
  virtual void LoadListPicFormFile(std::span<TkpBitmap *const> Bitmaps, int32_t Count,
                                   const std::string &FileName) = 0;
  virtual void GetPicWH(const WideString &FileName, int32_t &Width, int32_t &Height) = 0;
  virtual void LoadListPicFromStrings(TkpBitmap *&Bitmap, TkpWideStrings *Files, bool Mirror) = 0;
  virtual void FillTextEx(const TkpRect &Rect, const TkpRect &Rect2, const WideString &Text,
                          bool WordWrap, float Opacity, TkpTextAlign TextAlign,
                          TkpTextAlign VTextAlign, TkpStringTrimming Trimming, int32_t FormatFlags,
                          bool Outline, float OutlineWidth, uint32_t OutlineColor,
                          bool OutlineUnder, bool Halo, float HaloOffset, uint32_t HaloColor,
                          bool Shadow, float ShadowX, float ShadowY, uint32_t ShadowColor) = 0;
  virtual void GetPrivateFontFamily(const WideString &FileName, WideString &Family) = 0;
  virtual void FlipBitmap(int32_t Kind, float Offset) = 0;
  virtual bool LoadFontFromFile(const WideString &) { return false; }
  virtual void DrawBitmapHigh(TkpBitmap *Bitmap, const TkpRect &SrcRect, const TkpRect &DstRect,
                              float Opacity) = 0;
  virtual void DrawRoundLine(float X, float Y, float Width, float Height, float Thickness,
                             float StartAngle, float SweepAngle, float Opacity) = 0;
  virtual void DrawPie(float X, float Y, float Width, float Height, float StartAngle,
                       float SweepAngle, float Opacity) = 0;
  virtual void FillPie(float X, float Y, float Width, float Height, float StartAngle,
                       float SweepAngle, float Opacity) = 0;
  virtual void CalcTextRectEx(TkpRect &Rect, const TkpRect &Rect2, const WideString &Text,
                              bool WordWrap, TkpTextAlign TextAlign, TkpTextAlign VTextAlign,
                              TkpStringTrimming Trimming, int32_t FormatFlags) = 0;
  virtual void SetTextContrast(int32_t Value) = 0;

  // The class-level row access of this class: none.
  static uint32_t *GetBitmapRowBits(TkpBitmap *, int) { return nullptr; }

  // --- operations of the canvas itself --------------------------------------------------------
  // A buffered canvas's pixels as a picture (through TkpBitmap::SaveToStream); nothing without a
  // buffer.
  void SaveToStream(TStream *Stream);
  // Width x Height pixels of the buffer copied to Bits; nothing without a buffer.
  void SaveToBits(uint32_t *Bits);
  // The measured size of one line of text (through CalcTextRect).
  float TextWidth(const WideString &Text);
  float TextHeight(const WideString &Text);
  // An elliptic arc around Center with radii Radius, angles in degrees, drawn into its own
  // bounds.
  void FillArc(const TkpPoint &Center, const TkpPoint &Radius, float StartAngle, float SweepAngle,
               float Opacity);
  void DrawArc(const TkpPoint &Center, const TkpPoint &Radius, float StartAngle, float SweepAngle,
               float Opacity);
  // Strokes only the sides in Sides; the corners in Corners are drawn whatever Sides says.
  void DrawRectSides(const TkpRect &Rect, float XRadius, float YRadius, TkpCorners Corners,
                     float Opacity, TkpSides Sides, TkpCornerType CornerType = plCornerRound);
  // A custom dash pattern (in multiples of the stroke thickness) and its start offset.
  void SetCustomDash(std::span<const float> Dash, float Offset);

  // --- state ----------------------------------------------------------------------------------
  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  const TkpMatrix &Matrix() const { return m_matrix; }
  // The transform drawing goes through now, what MultyMatrix added included; Matrix for a
  // canvas that keeps no other.
  virtual TkpMatrix DrawingMatrix() { return m_matrix; }
  TkpBrush *Fill() const { return m_fill.get(); }
  TkpBrush *Stroke() const { return m_stroke.get(); }
  TkpFont *Font() const { return m_font.get(); }
  float StrokeThickness() const { return m_stroke_thickness; }
  void SetStrokeThickness(float value) { m_stroke_thickness = value; }
  TkpStrokeCap StrokeCap() const { return m_stroke_cap; }
  void SetStrokeCap(TkpStrokeCap value) { m_stroke_cap = value; }
  TkpStrokeJoin StrokeJoin() const { return m_stroke_join; }
  void SetStrokeJoin(TkpStrokeJoin value) { m_stroke_join = value; }
  TkpStrokeDash StrokeDash() const { return m_stroke_dash; }
  // Sets the kind with its pattern (offset 0); the current value again changes nothing, and
  // plDashCustom keeps the current pattern and offset.
  void SetStrokeDash(TkpStrokeDash value);
  const std::vector<float> &StrokeDashPattern() const { return m_stroke_dash_pattern; }
  float StrokeDashOffset() const { return m_stroke_dash_offset; }
  bool Buffered() const { return m_buffered; }
  // The buffer's first pixel (Width x Height words, rows top-down); null without a buffer.
  uint32_t *BufferBits() const { return m_buffer_bits; }
  // Non-zero while the canvas holds a buffer.
  uintptr_t Handle() const { return m_handle; }
  void SetHandle(uintptr_t value) { m_handle = value; }
  // The window whose background a transparent flush shows under the buffer.
  plat::Handle Parent() const { return m_parent; }
  void SetParent(plat::Handle value) { m_parent = value; }
  // The bitmap the canvas was created on; null for a buffered canvas or once it is freed.
  TkpBitmap *Bitmap() const;

protected:
  // Creates the stroke (solid opaque black), the fill (solid opaque white) and the font.
  TkpCanvas();
  // The persistent base's copy into another object: into a TkpBitmap, the surface's size and,
  // when buffered, its pixels.
  bool AssignTo(TPersistent *Dest) const override;
  void RememberBitmap(TkpBitmap *bitmap);

  int32_t m_width = 0;
  int32_t m_height = 0;
  TkpMatrix m_matrix;
  TOwned<TkpBrush> m_fill;
  TOwned<TkpBrush> m_stroke;
  float m_stroke_thickness = 0;
  TkpStrokeCap m_stroke_cap = plCapFlat;
  TkpStrokeJoin m_stroke_join = plJoinMiter;
  TkpStrokeDash m_stroke_dash = plDashSolid;
  std::vector<float> m_stroke_dash_pattern;
  float m_stroke_dash_offset = 0;
  TOwned<TkpFont> m_font;
  TkpSaveDataArray m_save_data;
  bool m_buffered = false;
  uint32_t *m_buffer_bits = nullptr;
  uintptr_t m_handle = 0;
  plat::Handle m_parent = 0;

private:
  void FontNotify(TObject *sender);
  // Builds a path, hands it to FillPath or DrawPath over its own bounds, and frees it.
  void DrawTemporaryPath(const TkpPathData &path, float opacity, bool fill);
  void PolygonPath(const TkpPolygon &polygon, bool close_last, TkpPathData &path) const;

  TObjectId m_bitmap_id = 0;
};
