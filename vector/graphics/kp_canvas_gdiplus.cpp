/*
 * Gives a canvas its pixels and its painter, and shows those pixels on a window. A buffered canvas
 * owns its pixels, while a bitmap canvas borrows the bitmap's, so Graphics() compares them with
 * the remembered target before handing out the painter. Resizing or rebuilding drops the painter
 * first, and its transform and clip go with it. The flush calls meet in Flush, which cuts the area
 * to buffer and client before copying or blending.
 */
#include "vector/graphics/kp_canvas_gdiplus.h"

#include "vector/graphics/kp_caption_cache.h"

#include "rtl/class_builder.h"

#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_pixels.h"
#include "vector/graphics/kp_scene_services.h"

#include "platform/gfx/color.h"
#include "platform/window.h"
#include "rtl/numbers.h"

#include <algorithm>
#include <cmath>

namespace {

// A null bitmap gives an empty view, so callers need to test only empty().
plat::gfx::MutablePixels BitmapPixels(TkpBitmap *bitmap) {
  return bitmap ? bitmap->MutableView() : plat::gfx::MutablePixels{};
}

} // namespace

TAMSEL_PUBLISH(TkpCanvasGdiPlus, b) {}

// m_buffered has to be set before ResizeBuffer, which reads it to choose between allocating pixels
// and looking for a bitmap's.
TkpCanvasGdiPlus::TkpCanvasGdiPlus(int Width, int Height) {
  m_buffered = true;
  ResizeBuffer(Width, Height);
  FontChanged();
}

TkpCanvasGdiPlus::TkpCanvasGdiPlus(TkpBitmap *Bitmap) {
  RememberBitmap(Bitmap);
  BuildFromBitmap(Bitmap);
  FontChanged();
}

TkpCanvasGdiPlus::~TkpCanvasGdiPlus() { FreeBuffer(); }

plat::gfx::RectF TkpCanvasGdiPlus::ToGdiPlusRect(const TkpRect &Rect) {
  return {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
}

// --- the surface -----------------------------------------------------------------------------

void TkpCanvasGdiPlus::BuildFromBitmap(TkpBitmap *bitmap) {
  m_graphics.reset();
  m_target = {};
  const plat::gfx::MutablePixels pixels = BitmapPixels(bitmap);
  m_width = pixels.width;
  m_height = pixels.height;
  if (pixels.empty())
    return;
  m_graphics = plat::gfx::make_painter(pixels);
  // The target is remembered only together with a painter, so the two are either both set or both
  // empty.
  if (m_graphics)
    m_target = pixels;
}

plat::gfx::Painter *TkpCanvasGdiPlus::Graphics() {
  if (m_buffered || !m_graphics)
    return m_graphics.get();
  // A canvas on a bitmap follows the bitmap's pixels: gone or reallocated, the old surface is
  // dropped (with its transform and clip) before anything draws into freed memory.
  const plat::gfx::MutablePixels now = BitmapPixels(Bitmap());
  // The size is compared as well as the address, since new pixels of another shape may land at the
  // same address.
  if (now.data != m_target.data || now.width != m_target.width || now.height != m_target.height)
    BuildFromBitmap(Bitmap());
  return m_graphics.get();
}

void TkpCanvasGdiPlus::FreeBuffer() {
  // The painter goes before the pixels it draws into.
  m_graphics.reset();
  m_target = {};
  if (m_buffered) {
    m_section = plat::PixelBuffer();
    m_handle = 0;
    m_buffer_bits = nullptr;
  }
}

void TkpCanvasGdiPlus::ResizeBuffer(int Width, int Height) {
  if (Width == m_width && Height == m_height)
    return;
  FreeBuffer();
  // A size below 1 is raised, so 0 x 20 builds a 1 x 20 buffer. The old contents are not carried
  // over.
  m_width = std::max(1, Width);
  m_height = std::max(1, Height);
  if (m_buffered) {
    // A size the raster layer refuses, or memory that cannot be had, leaves no buffer.
    if (!plat::gfx::allocate_pixels(m_section, m_width, m_height) || m_section.empty())
      return;
    m_buffer_bits = m_section.pixels.data();
    // The handle is just the address of the first pixel, so it is stale once the buffer is freed
    // or resized.
    m_handle = reinterpret_cast<uintptr_t>(m_buffer_bits);
    m_target = plat::gfx::mutable_view(m_section);
  } else {
    m_target = BitmapPixels(Bitmap());
    if (m_target.empty())
      return;
  }
  m_graphics = plat::gfx::make_painter(m_target);
  if (!m_graphics)
    FreeBuffer();
}

uint32_t *TkpCanvasGdiPlus::GetBitmapRowBits(TkpBitmap *Bitmap, int Row) {
  const plat::gfx::MutablePixels pixels = BitmapPixels(Bitmap);
  if (pixels.empty() || Row < 0 || Row >= pixels.height)
    return nullptr;
  return pixels.row(Row);
}

// --- showing the buffer ------------------------------------------------------------------------

void TkpCanvasGdiPlus::Flush(bool transparent, int x, int y, TkpDC dc, const plat::IntRect &area) {
  if (!dc || m_section.empty())
    return;
  // The area is in buffer pixels with right and bottom exclusive; x and y place the buffer in the
  // client. A 100 x 50 buffer shown at 10, 5 in an 80 x 40 client gives dest 10, 5, 80, 40.
  const plat::IntRect source = area.intersected({0, 0, m_section.width, m_section.height});
  const plat::IntSize client = dc->client_size();
  const plat::IntRect dest =
      plat::IntRect{source.left + x, source.top + y, source.right + x, source.bottom + y}
          .intersected({0, 0, client.width, client.height});
  if (dest.empty())
    return;
  // With no offset, buffer and client coordinates agree, so the buffer is presented without a
  // copy.
  if (!transparent && x == 0 && y == 0) {
    dc->present(m_section.view(), dest);
    return;
  }
  // The window shows a client-sized picture: the part lands at its place in a picture of the
  // size the area needs, over the parent's background when transparent.
  plat::PixelBuffer frame;
  if (!plat::gfx::allocate_pixels(frame, dest.right, dest.bottom))
    return;
  const plat::gfx::MutablePixels out = plat::gfx::mutable_view(frame);
  if (transparent)
    SceneServices().PaintParentBackground(m_parent, out, dest);
  for (int row = dest.top; row < dest.bottom; ++row) {
    // Subtracting y turns a client row back into a buffer row; dest was cut from the shifted
    // source, so it stays in range.
    const uint32_t *src = m_section.pixels.data() + static_cast<size_t>(row - y) * m_section.width;
    uint32_t *dst = out.row(row);
    for (int col = dest.left; col < dest.right; ++col) {
      const uint32_t s = src[col - x];
      if (!transparent) {
        dst[col] = s;
        continue;
      }
      // Source over the background, premultiplied.
      const uint32_t keep = 255 - (s >> 24);
      const uint32_t d = dst[col];
      auto channel = [&](int shift) {
        return std::min<uint32_t>(255, ((s >> shift) & 0xFF) + ((d >> shift) & 0xFF) * keep / 255)
               << shift;
      };
      dst[col] = channel(24) | channel(16) | channel(8) | channel(0);
    }
  }
  dc->present(frame.view(), dest);
}

void TkpCanvasGdiPlus::FlushBuffer(bool Transparent, int X, int Y, TkpDC DC) {
  Flush(Transparent, X, Y, DC, {0, 0, m_width, m_height});
}

void TkpCanvasGdiPlus::FlushBufferRect(bool Transparent, int X, int Y, TkpDC DC,
                                       const TkpRect &Rect) {
  // Infinities and NaN have no whole-pixel form, so such a rectangle shows nothing.
  if (!std::isfinite(Rect.Left) || !std::isfinite(Rect.Top) || !std::isfinite(Rect.Right) ||
      !std::isfinite(Rect.Bottom))
    return;
  const TRect whole = plWholeRect(Rect);
  const plat::IntRect area{whole.Left, whole.Top, whole.Right + 1, whole.Bottom + 1};
  Flush(Transparent, X, Y, DC, area);
}

// --- clearing ----------------------------------------------------------------------------------

void TkpCanvasGdiPlus::Clear(uint32_t Color) {
  if (plat::gfx::Painter *g = Graphics())
    g->clear(Color);
}

// Writes straight into the buffer, past the painter's transform and clip, so Rect is in buffer
// pixels. A canvas on a bitmap ignores the call.
void TkpCanvasGdiPlus::ClearRect(const TkpRect &Rect, uint32_t Color) {
  if (!m_buffered || !m_buffer_bits)
    return;
  if (!std::isfinite(Rect.Left) || !std::isfinite(Rect.Top) || !std::isfinite(Rect.Right) ||
      !std::isfinite(Rect.Bottom))
    return;
  auto whole = [](double v) {
    return static_cast<int>(std::clamp<double>(v, -(1 << 30), 1 << 30));
  };
  // Left and top are truncated, right and bottom rounded: 10.6 to 20.6 clears columns 10 up to,
  // but not including, 21.
  int left = whole(Trunc(Rect.Left)), top = whole(Trunc(Rect.Top));
  int right = whole(Round(Rect.Right)), bottom = whole(Round(Rect.Bottom));
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, m_width), bottom = std::min(bottom, m_height);
  // A reversed rectangle becomes empty instead of negative. In a 100-wide buffer, a left of 150
  // also lifts right to 150, and the test below then skips the fill.
  bottom = std::max(bottom, top), right = std::max(right, left);
  if (left <= m_width && top <= m_height)
    plFillLongwordRect(m_buffer_bits, m_width, m_height, left, top, right, bottom, Color);
}

// --- bitmaps -----------------------------------------------------------------------------------

plat::PixelsView TkpCanvasGdiPlus::PrepareBitmapImage(TkpBitmap *Bitmap) {
  if (!Bitmap || Bitmap->IsEmpty())
    return {};
  // Nothing is cached over a bitmap's pixels (the surface reads them where they are), so no
  // release notification is needed: a bitmap freed with the canvas's own brushes must not call
  // back into a canvas that is being destroyed.
  Bitmap->SetNeedUpdate(false);
  // The view borrows the bitmap's pixels, so it must not be kept past a change to them.
  return Bitmap->View();
}

void TkpCanvasGdiPlus::ReleaseBitmapImage(TObject *Sender) {
  if (auto *bitmap = dynamic_cast<TkpBitmap *>(Sender))
    bitmap->SetHandle(nullptr);
}

// --- colours of the highlight ------------------------------------------------------------------

namespace {

// Alpha is on a 0 to 255 scale and clamped to it, so a negative one gives 0. The colour channels
// are not premultiplied.
uint32_t WithAlphaByte(double alpha, TkpWinColor color) {
  const TkpColor rgb = plColorFromVCL(color);
  const int64_t a = std::clamp<int64_t>(Round(alpha), 0, 255);
  return static_cast<uint32_t>(a) << 24 | (rgb & 0x00FFFFFFu);
}

} // namespace

uint32_t FloatMakeColor(TkpWinColor Color, float Alpha) {
  // Tested before finiteness, so positive infinity counts as opaque; NaN fails this test and ends
  // up white.
  if (Alpha >= 1)
    return WithAlphaByte(255, Color);
  if (!std::isfinite(Alpha))
    return 0xFFFFFFFFu; // no alpha can be made of it
  return WithAlphaByte(Alpha * 255.0, Color);
}

uint32_t PercentMakeColor(int32_t Percent, TkpWinColor Color) {
  // 20 percent gives alpha 51 (0x33).
  return Percent >= 100 ? WithAlphaByte(255, Color) : WithAlphaByte(Percent / 100.0 * 255.0, Color);
}

const TkpCanvasClass &TkpCanvasGdiPlus::Class() {
  // Built on the first call, so it can be used during static initialisation elsewhere.
  static const TkpCanvasClass cls = [] {
    TkpCanvasClass c;
    c.CreateFromBitmap = [](TkpBitmap *bitmap) -> TkpCanvas * { return CreateFromBitmap(bitmap); };
    c.Create = [](int width, int height) -> TkpCanvas * { return Create(width, height); };
    c.Free = [](TkpCanvas *canvas) { TObject::Free(canvas); };
    return c;
  }();
  return cls;
}

const TkpCanvasClass &SceneCanvasClass() {
  const TkpCanvasClass &cls = DefaultCanvasClass();
  // Asks for Create, which Installed() does not check: a class that can only draw on bitmaps is
  // passed over here. Create and Free come from the same class, so a canvas should be freed
  // through the class that made it.
  return cls.Create && cls.Free ? cls : TkpCanvasGdiPlus::Class();
}
