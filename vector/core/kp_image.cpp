#include "vector/core/kp_image.h"

#include "rtl/class_builder.h"

#include "rtl/numbers.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_object_refs.h"

#include "platform/gfx/resample.h"

#include <algorithm>
#include <cmath>

namespace {

// Beyond this many units a side is no picture anyone sees, and the surface's coordinates would
// no longer hold it.
constexpr float kMaxImageSide = 4194304;

// The largest scaled copy an image keeps (16 MB: a full 2560 x 1600 screen); larger pictures are
// resampled at every draw.
constexpr int64_t kMaxScaledPixels = int64_t{2560} * 1600;

// A surface size that is whole to within this is drawn 1:1 from the scaled copy.
constexpr double kWholeTolerance = 1e-3;

// Side * Scale as a whole number of surface pixels, 0 when it is not whole.
int WholePixels(double side, double scale) {
  const double pixels = side * scale;
  const double rounded = std::nearbyint(pixels);
  return rounded >= 1 && rounded <= kMaxImageSide && std::fabs(pixels - rounded) <= kWholeTolerance
             ? static_cast<int>(rounded)
             : 0;
}

// A margin pair cut down in proportion so that together they fit Size; NaN and negative
// margins count as 0.
void FitMargins(float &near, float &far, float size) {
  near = near > 0 ? near : 0;
  far = far > 0 ? far : 0;
  if (near + far > size) {
    const float scale = size / (near + far);
    near *= scale;
    far *= scale;
  }
}

} // namespace

struct TkpImage::ScaledCopy {
  TObjectId source = 0; // the picture's id: never reused, unlike its address
  uint32_t version = 0;
  int source_width = 0, source_height = 0;
  bool nearest = false;
  TOwned<TkpBitmap> pixels = MakeOwned<TkpBitmap>();
};

TkpImage::TkpImage(TComponent *owner)
    : TkpVisualObject(owner), m_bitmap(MakeOwned<TkpBitmap>()),
      m_bitmap_margins(MakeOwned<TkpBounds>()) {
  m_bitmap->OnChange = TNotifyEvent::Bind<&TkpImage::BitmapNotify>(this);
  m_bitmap->OnLoadNotify = TDelegate<void(TObject *, int32_t)>::Bind<&TkpImage::BitmapLoaded>(this);
  m_bitmap->OnBeforeReallocate = TNotifyEvent::Bind<&TkpImage::BeforeReallocate>(this);
  m_bitmap_margins->OnChange = TNotifyEvent::Bind<&TkpImage::MarginsNotify>(this);
}

TkpImage::~TkpImage() = default;

void TkpImage::SetBitmap(const TkpBitmap *value) {
  if (!value)
    return;
  m_bitmap->Assign(value);
  Repaint();
}

void TkpImage::SetBitmapMargins(const TkpBounds *value) {
  if (value)
    m_bitmap_margins->Assign(value);
}

void TkpImage::DoBitmapChanged() {
  m_scaled.reset();
  UpdateEffects();
  Repaint();
}

void TkpImage::BitmapLoaded(TObject *, int32_t) {
  if (OnBitmapLoaded)
    OnBitmapLoaded(this);
  if (!HasState(csDestroying))
    Repaint();
}

Variant TkpImage::GetData() const { return ObjectToVariant(m_bitmap.get()); }

void TkpImage::SetData(const Variant &value) {
  if (VarIsObject(value)) {
    if (auto *source = dynamic_cast<TPersistent *>(VariantToObject(value)))
      m_bitmap->Assign(source);
    return;
  }
  m_bitmap->LoadFromFile(value.ToWideString(), 0);
}

void TkpImage::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  TkpBitmap *bitmap = m_bitmap->ResourceBitmap();
  if (!bitmap)
    bitmap = m_bitmap.get();
  if (bitmap->IsEmpty())
    return;
  const float w = Width(), h = Height();
  if (!(w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide))
    return;
  const float opacity = GetAbsoluteOpacity();
  if (!m_bitmap_margins->MarginEmpty()) {
    PaintNineSlice(*canvas, *bitmap, opacity);
    return;
  }
  const TkpRect whole{0, 0, static_cast<float>(bitmap->Width()),
                      static_cast<float>(bitmap->Height())};
  const TkpRect local{0, 0, w, h};
  switch (m_wrap_mode) {
  case plImageOriginal: {
    const uint32_t state = canvas->SaveCanvas();
    canvas->IntersectClipRect(local);
    canvas->DrawBitmap(bitmap, whole, whole, opacity, true);
    canvas->RestoreCanvas(state);
    break;
  }
  case plImageFit: {
    TkpRect fitted = whole;
    plFitRect(fitted, local);
    if (!PaintScaled(*canvas, *bitmap, fitted, opacity))
      canvas->DrawBitmap(bitmap, whole, fitted, opacity, m_disable_interpolation);
    break;
  }
  case plImageStretch:
    if (!PaintScaled(*canvas, *bitmap, local, opacity))
      canvas->DrawBitmap(bitmap, whole, local, opacity, m_disable_interpolation);
    break;
  case plImageTile:
    PaintTiles(*canvas, *bitmap, opacity);
    break;
  }
}

bool TkpImage::PaintsOpaquely(const TkpRect &area) {
  // Subclasses may paint otherwise; effects, handlers and a see-through object change pixels.
  if (&ClassInfo() != &TkpImage::StaticClassInfo() || !Visible() || HasEffect() || OnBeforePaint ||
      m_wrap_mode != plImageStretch || !m_bitmap_margins->MarginEmpty() ||
      !(GetAbsoluteOpacity() >= 1))
    return false;
  const TkpBitmap *bitmap = m_bitmap->ResourceBitmap();
  if (!bitmap)
    bitmap = m_bitmap.get();
  if (bitmap->IsEmpty() || Width() != static_cast<float>(bitmap->Width()) ||
      Height() != static_cast<float>(bitmap->Height()) || !bitmap->IsOpaque())
    return false;
  // Moved by whole pixels only: the picture's pixels land unchanged on surface pixels.
  const TkpMatrix m = GetAbsoluteMatrix();
  if (m.m11 != 1 || m.m22 != 1 || m.m12 != 0 || m.m21 != 0 || m.m13 != 0 || m.m23 != 0 ||
      m.m33 != 1 || m.m31 != std::floor(m.m31) || m.m32 != std::floor(m.m32))
    return false;
  return m.m31 <= std::floor(area.Left) && m.m32 <= std::floor(area.Top) &&
         m.m31 + Width() >= std::ceil(area.Right) && m.m32 + Height() >= std::ceil(area.Bottom);
}

bool TkpImage::PaintScaled(TkpCanvas &canvas, const TkpBitmap &bitmap, const TkpRect &dst,
                           float opacity) {
  const TkpMatrix m = canvas.DrawingMatrix();
  // Only a scale (and a move): a turned or mirrored picture is resampled at every draw.
  if (m.m12 != 0 || m.m21 != 0 || m.m13 != 0 || m.m23 != 0 || !(m.m11 > 0) || !(m.m22 > 0))
    return false;
  const int width = WholePixels(double(dst.Right) - dst.Left, m.m11);
  const int height = WholePixels(double(dst.Bottom) - dst.Top, m.m22);
  if (width == 0 || height == 0 || int64_t{width} * height > kMaxScaledPixels ||
      (width == bitmap.Width() && height == bitmap.Height()))
    return false; // not whole pixels, too large, or no scaling at all
  const bool stale =
      !m_scaled || m_scaled->source != bitmap.Id() || m_scaled->version != bitmap.PixelsVersion() ||
      m_scaled->source_width != bitmap.Width() || m_scaled->source_height != bitmap.Height() ||
      m_scaled->nearest != m_disable_interpolation || m_scaled->pixels->Width() != width ||
      m_scaled->pixels->Height() != height;
  if (stale) {
    if (!m_scaled)
      m_scaled = std::make_unique<ScaledCopy>();
    const plat::gfx::Filter filter =
        m_disable_interpolation ? plat::gfx::Filter::Nearest : plat::gfx::Filter::Good;
    m_scaled->pixels->TakePixels(plat::gfx::resize_pixels(bitmap.View(), width, height, filter));
    m_scaled->source = bitmap.Id();
    m_scaled->version = bitmap.PixelsVersion();
    m_scaled->source_width = bitmap.Width();
    m_scaled->source_height = bitmap.Height();
    m_scaled->nearest = m_disable_interpolation;
    if (m_scaled->pixels->Width() != width || m_scaled->pixels->Height() != height) {
      m_scaled.reset(); // no memory for the copy
      return false;
    }
  }
  const TkpRect whole{0, 0, static_cast<float>(width), static_cast<float>(height)};
  canvas.DrawBitmap(m_scaled->pixels.get(), whole, dst, opacity, true);
  return true;
}

void TkpImage::PaintNineSlice(TkpCanvas &canvas, TkpBitmap &bitmap, float opacity) {
  const float w = static_cast<float>(bitmap.Width()), h = static_cast<float>(bitmap.Height());
  const float width = Width(), height = Height();
  const TkpRect margins = m_bitmap_margins->Rect();
  // The picture's margins and the object's, each pair kept within its side.
  float sl = margins.Left, sr = margins.Right, st = margins.Top, sb = margins.Bottom;
  float dl = sl, dr = sr, dt = st, db = sb;
  FitMargins(sl, sr, w);
  FitMargins(st, sb, h);
  FitMargins(dl, dr, width);
  FitMargins(dt, db, height);
  const float src_x[4] = {0, sl, w - sr, w}, src_y[4] = {0, st, h - sb, h};
  const float dst_x[4] = {0, dl, width - dr, width}, dst_y[4] = {0, dt, height - db, height};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const TkpRect src{src_x[col], src_y[row], src_x[col + 1], src_y[row + 1]};
      const TkpRect dst{dst_x[col], dst_y[row], dst_x[col + 1], dst_y[row + 1]};
      if (plIsRectEmpty(src) || plIsRectEmpty(dst))
        continue;
      canvas.DrawBitmap(&bitmap, src, dst, opacity, true);
    }
}

void TkpImage::PaintTiles(TkpCanvas &canvas, TkpBitmap &bitmap, float opacity) {
  const double w = bitmap.Width(), h = bitmap.Height();
  const TkpRect local = GetLocalRect();
  // Round(W / w) + 1 columns and Round(H / h) + 1 rows from the top-left corner, the clip cutting
  // the excess; only those meeting what the canvas shows are drawn.
  const double nx = static_cast<double>(Round(Width() / w));
  const double ny = static_cast<double>(Round(Height() / h));
  const TkpRect visible = VisibleLocalRect(&canvas, local);
  const double first_i = std::max(0.0, std::floor(visible.Left / w));
  const double last_i = std::min(nx, std::ceil(visible.Right / w) - 1);
  const double first_j = std::max(0.0, std::floor(visible.Top / h));
  const double last_j = std::min(ny, std::ceil(visible.Bottom / h) - 1);
  if (!(first_i <= last_i && first_j <= last_j))
    return;
  const TkpRect whole{0, 0, static_cast<float>(w), static_cast<float>(h)};
  const uint32_t state = canvas.SaveCanvas();
  canvas.IntersectClipRect(local);
  for (double i = first_i; i <= last_i; ++i)
    for (double j = first_j; j <= last_j; ++j)
      canvas.DrawBitmap(&bitmap, whole,
                        {static_cast<float>(i * w), static_cast<float>(j * h),
                         static_cast<float>(i * w + w), static_cast<float>(j * h + h)},
                        opacity, true);
  canvas.RestoreCanvas(state);
}

TAMSEL_PUBLISH(TkpImage, b) {
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap);
  b.Object("BitmapMargins", &Self::BitmapMargins, &Self::SetBitmapMargins);
  b.Enum("WrapMode", &Self::WrapMode, &Self::SetWrapMode).AlwaysStored();
  b.Bool("DisableInterpolation", &Self::DisableInterpolation, &Self::SetDisableInterpolation)
      .Default(false);
  b.Event("OnBitmapLoaded", &Self::OnBitmapLoaded);
}
