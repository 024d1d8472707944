// Drawing whatever a path text, a transform and shape settings from outside hold must never
// crash or wedge the canvas: afterwards a plain fill still draws.

#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_gradient.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Settings from the front of the input, zeros once it runs out.
class Settings {
public:
  // The bytes are borrowed, not copied, so the input must outlive this object.
  Settings(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  // Any bit pattern: NaN, infinities and huge values included.
  float Float() {
    // The first byte ends up highest: 3F 80 00 00 reads as 1.0.
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
      bits = bits << 8 | Byte();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  // Mostly ordinary values, now and then a raw one.
  float Coordinate() {
    const uint8_t kind = Byte();
    // Kinds 0 to 199 give -10 to 39.75 in quarter steps, reaching past both ends of the 24-pixel
    // canvas; from 200 on, four more bytes are read as a raw float. Exhausted input gives -10.
    return kind < 200 ? static_cast<float>(kind) / 4 - 10 : Float();
  }
  // The result stays within 128 million either way, so the product fits in 32 bits.
  int32_t Int() { return static_cast<int8_t>(Byte()) * (Byte() % 4 == 3 ? 1000000 : 1); }
  // A braced list is evaluated left to right, so the four reads happen in a fixed order and an
  // input replays the same way.
  TkpRect Rect() { return {Coordinate(), Coordinate(), Coordinate(), Coordinate()}; }
  std::string_view Rest() const {
    return {reinterpret_cast<const char *>(m_data + m_at), m_size - m_at};
  }

private:
  const uint8_t *m_data;
  size_t m_size;
  size_t m_at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The limit covers settings and path text together. With no raw floats, the settings before the
  // path take 27 or 28 bytes, leaving at most 37 for the text.
  Settings in(data, size > 64 ? 64 : size);
  TkpCanvasGdiPlus *canvas = TkpCanvasGdiPlus::Create(24, 24);

  // The fixed 0, 0 and 1 keep the transform affine; the other six values may still make it
  // singular or not finite.
  canvas->SetMatrix({in.Coordinate(), in.Coordinate(), 0, in.Coordinate(), in.Coordinate(), 0,
                     in.Coordinate(), in.Coordinate(), 1});
  canvas->SetStrokeThickness(in.Coordinate());
  canvas->SetStrokeCap(static_cast<TkpStrokeCap>(in.Byte() % 2));
  canvas->SetStrokeJoin(static_cast<TkpStrokeJoin>(in.Byte() % 3));
  const float dashes[] = {in.Coordinate(), in.Coordinate(), in.Coordinate()};
  if (in.Byte() & 1)
    canvas->SetCustomDash(dashes, in.Coordinate());
  TkpBrush *fill = canvas->Fill();
  fill->SetStyle(static_cast<TkpBrushStyle>(in.Byte() % 7));
  // Gives -100 to 155, so negative pattern numbers are tried too.
  fill->SetPatternStyle(in.Byte() - 100);
  fill->Gradient()->SetStyle(static_cast<TkpGradientStyle>(in.Byte() % 2));
  fill->Gradient()->Points()->AddPoint(0x80FF0000u, in.Coordinate());

  const TkpRect rect = in.Rect();
  const float rx = in.Coordinate(), ry = in.Coordinate(), opacity = in.Coordinate();
  const TkpCorners corners = in.Byte() % 16;
  const auto type = static_cast<TkpCornerType>(in.Byte() % 4);
  // Saved before the clip is chosen, so that RestoreCanvas can undo it after the drawing.
  const uint32_t saved = canvas->SaveCanvas();
  switch (in.Byte() % 4) {
  case 0:
    canvas->IntersectClipWithCorners(rect, rx, ry, corners, type);
    break;
  case 1:
    canvas->ExcludeClipRect(rect);
    break;
  case 2:
    canvas->SetClipRects({&rect, 1});
    break;
  default:
    break;
  }

  TkpPathData path;
  path.SetData(in.Rest());
  canvas->FillPath(&path, rect, opacity);
  canvas->DrawPath(&path, rect, opacity);
  canvas->PtInPath({rect.Left, rect.Top}, rect, &path);
  TkpPoint extent;
  const TkpPolygon polygon = path.MakePolygon(5, extent);
  canvas->FillPolygon(polygon, opacity);
  canvas->DrawPolygon(polygon, opacity);
  canvas->FillRect(rect, rx, ry, corners, opacity, type);
  canvas->DrawRect(rect, rx, ry, corners, opacity, type);
  canvas->DrawRectInset(rect, rx, ry, corners, opacity, type);
  // The exclusive or flips bits 0 and 2, so the sides differ from the corners: 15 gives 10.
  canvas->DrawRectSides(rect, rx, ry, corners, opacity, corners ^ 5, type);
  canvas->FillEllipse(rect, opacity);
  canvas->DrawRoundLine(rect.Left, rect.Top, rect.Right, rect.Bottom, rx, ry, opacity, opacity);
  canvas->FillPie(rect.Left, rect.Top, rect.Right, rect.Bottom, rx, ry, opacity);
  // Rest did not advance the read position, so these values reuse the first bytes of the path
  // text.
  canvas->FillHightlight(rect, rx, ry, corners, opacity, type, in.Int(), in.Int(), in.Int(),
                         in.Int(), corners & 1);
  canvas->GetHrgnWithCorners(rect, rx, ry, corners, type);
  canvas->RestoreCanvas(saved);

  // Clip, transform and fill go back to plain values, so that no setting from the input can hide
  // the check below.
  canvas->ResetClipRect();
  canvas->SetMatrix({});
  fill->SetStyle(plBrushSolid);
  fill->SetSolidColor(0xFFFFFFFFu);
  canvas->FillRect({0, 0, 2, 2}, 0, 0, 0, 1, plCornerRound);
  // The first pixel lies inside the 2 x 2 square, and opaque white at opacity 1 must replace
  // whatever was drawn there before.
  if (canvas->BufferBits()[0] != 0xFFFFFFFFu)
    std::abort();
  TObject::Free(canvas);
  return 0;
}
