/*
 * Keeps one block of premultiplied pixels in step with its size, and with the canvas and cached
 * image built over it. The size setters store the wanted size first and then call Reallocate,
 * which has ForgetPixels make the dependents let go before the memory does. Pixel edits such as
 * Clear finish by raising the need-update flag and the version, then notify. IsOpaque uses that
 * version to tell whether its last answer still holds. TakePixels and CopyFrom bring in whole
 * pictures and keep the memory when the size stays.
 */
#include "vector/graphics/kp_bitmap.h"

#include "rtl/class_builder.h"

#include "platform/gfx/image.h"
#include "platform/gfx/resample.h"
#include "rtl/numbers.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_pixels.h"
#include "vector/graphics/kp_registry.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Built on first use, so it is ready even when another static initializer asks for it.
TkpCanvasClass &CanvasClass() {
  static TkpCanvasClass cls;
  return cls;
}

// Clamps in 64 bits before narrowing, so a coordinate beyond the int range ends at a bound instead
// of wrapping.
int ClampToInt(int64_t value, int low, int high) {
  return static_cast<int>(std::clamp<int64_t>(value, low, high));
}

} // namespace

const TkpCanvasClass &DefaultCanvasClass() { return CanvasClass(); }

// Affects canvases made from now on; a bitmap that already has one still frees it with the
// function stored beside it.
void SetDefaultCanvasClass(const TkpCanvasClass &cls) { CanvasClass() = cls; }

// The sides are tested before the product, and the product is formed in 64 bits: 65535 x 65535 is
// 4294836225, too large for an int. Zero sides pass.
bool BitmapSizeAllowed(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && width <= plat::gfx::kMaxImageSide &&
         height <= plat::gfx::kMaxImageSide &&
         width * height <= plat::gfx::DecodeLimits().max_pixels;
}

// --- construction and size -----------------------------------------------------------------------

TkpBitmap::TkpBitmap(int width, int height) : m_height(height), m_width(width) {
  Reallocate(false); // nobody listens yet
}

TkpBitmap *TkpBitmap::CreateFromStream(TStream &stream) {
  auto *bitmap = new TkpBitmap(0, 0);
  bitmap->LoadFromStream(stream);
  return bitmap;
}

// The caller owns the result. The mask is applied only when all sizes agree and the result got its
// memory.
TkpBitmap *TkpBitmap::CreateFromBitmapAndMask(const TkpBitmap *bitmap, const TkpBitmap *mask) {
  auto *result = new TkpBitmap(bitmap ? bitmap->m_width : 0, bitmap ? bitmap->m_height : 0);
  if (bitmap && mask && mask->m_width == bitmap->m_width && mask->m_height == bitmap->m_height &&
      !result->IsEmpty()) {
    result->m_pixels = bitmap->m_pixels;
    plat::gfx::alpha_from_red(result->MutableView(), mask->View());
  }
  return result;
}

// The handle is cleared after the event, so the listener can still read it from the sender.
void TkpBitmap::BeforeDestruction() {
  OnReleaseImage(this);
  m_handle = nullptr;
  Super::BeforeDestruction();
}

TkpBitmap::~TkpBitmap() { ReleaseCanvas(); }

// The member is cleared before the call, so code run by the free function finds no canvas here.
void TkpBitmap::ReleaseCanvas() {
  TkpCanvas *canvas = m_canvas;
  m_canvas = nullptr;
  if (canvas && m_canvas_free)
    m_canvas_free(canvas);
}

void TkpBitmap::ForgetPixels() {
  OnBeforeReallocate(this);
  OnReleaseImage(this);
  m_handle = nullptr;
  ReleaseCanvas();
  // Assigning a new vector gives the memory back, where clear() would keep its capacity.
  m_pixels = std::vector<uint32_t>();
}

// Expects the wanted size in m_width and m_height and corrects them when it cannot be had. The old
// picture is lost in every case.
void TkpBitmap::Reallocate(bool notify) {
  ForgetPixels();
  if (m_width < 0)
    m_width = 0;
  if (m_height < 0)
    m_height = 0;
  if (!BitmapSizeAllowed(m_width, m_height))
    m_width = m_height = 0;
  // One zero side allocates nothing but keeps the other side, so the size can be set in two steps:
  // from 0 x 0, SetWidth(100) gives 100 x 0 and SetHeight(50) then allocates 5000 words.
  if (m_width > 0 && m_height > 0) {
    try {
      m_pixels.assign(static_cast<size_t>(m_width) * m_height, 0);
    } catch (const std::bad_alloc &) {
      m_width = m_height = 0;
    }
  }
  if (!m_pixels.empty() && notify)
    Changed(); // the fresh memory is already clear
  MarkWritten();
}

void TkpBitmap::SetWidth(int value) {
  if (value == m_width)
    return;
  m_width = value;
  Reallocate(true);
}

void TkpBitmap::SetHeight(int value) {
  if (value == m_height)
    return;
  m_height = value;
  Reallocate(true);
}

void TkpBitmap::Resize(int width, int height, bool notify) {
  if (width == m_width && height == m_height)
    return;
  m_width = width;
  m_height = height;
  Reallocate(notify);
  // Reallocate stays silent when no pixels result, so this call is what reports a change to an
  // empty bitmap.
  if (notify)
    Changed();
}

// With an unchanged size the words are copied in place, so the canvas and cached image stay and
// only the need-update flag tells them of new content.
void TkpBitmap::TakePixels(plat::PixelBuffer &&pixels) {
  if (pixels.width == m_width && pixels.height == m_height && !m_pixels.empty() &&
      pixels.pixels.size() == m_pixels.size()) {
    std::copy(pixels.pixels.begin(), pixels.pixels.end(), m_pixels.begin()); // same memory
  } else {
    ForgetPixels();
    // A buffer whose length does not match its size is dropped whole: 4 x 3 needs exactly 12
    // words, otherwise the bitmap becomes 0 x 0.
    const bool whole = pixels.pixels.size() == static_cast<size_t>(pixels.width) * pixels.height;
    m_pixels = whole ? std::move(pixels.pixels) : std::vector<uint32_t>();
    m_width = m_pixels.empty() ? 0 : pixels.width;
    m_height = m_pixels.empty() ? 0 : pixels.height;
  }
  MarkWritten();
}

// --- pixels ------------------------------------------------------------------------------------

bool TkpBitmap::IsOpaque() const {
  if (m_pixels.empty())
    return false;
  // Alpha is the top byte of a word, so alpha 255 means a value of at least 0xFF000000. The scan
  // stops at the first pixel below that.
  if (m_opaque_data != m_pixels.data() || m_opaque_version != m_pixels_version) {
    m_opaque = std::all_of(m_pixels.begin(), m_pixels.end(),
                           [](uint32_t pixel) { return pixel >= 0xFF000000u; });
    m_opaque_data = m_pixels.data();
    m_opaque_version = m_pixels_version;
  }
  return m_opaque;
}

void TkpBitmap::KnowOpaque(bool opaque) const {
  m_opaque = opaque && !m_pixels.empty();
  m_opaque_data = m_pixels.data();
  m_opaque_version = m_pixels_version;
}

// The version moves when the pointer is handed out, not when it is written through, so ask again
// for each new round of writes.
uint32_t *TkpBitmap::GetRowBits(int row) {
  ++m_pixels_version;
  if (m_pixels.empty() || row < 0 || row >= m_height)
    return nullptr;
  return m_pixels.data() + static_cast<size_t>(row) * m_width;
}

uint32_t TkpBitmap::Pixels(int x, int y) const {
  if (m_pixels.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height)
    return 0;
  return m_pixels[static_cast<size_t>(y) * m_width + x];
}

void TkpBitmap::Clear(TkpColor color) {
  if (m_pixels.empty())
    return;
  plat::gfx::fill_pixels(MutableView(), plPremultyAlpha(color));
  PixelsChanged();
}

void TkpBitmap::ClearRect(const TkpRect &rect, TkpColor color) {
  if (m_pixels.empty())
    return;
  const int left = ClampToInt(Trunc(rect.Left), 0, m_width);
  const int top = ClampToInt(Trunc(rect.Top), 0, m_height);
  // An inverted rectangle becomes an empty one here. Left 1.7 and Right 3.5 give 1 and 4, within a
  // wide enough bitmap.
  const int right = std::max(left, ClampToInt(Round(rect.Right), 0, m_width));
  const int bottom = std::max(top, ClampToInt(Round(rect.Bottom), 0, m_height));
  plFillLongwordRect(m_pixels.data(), m_width, m_height, left, top, right, bottom,
                     plPremultyAlpha(color));
  MarkWritten();
}

void TkpBitmap::FlipHorizontal() {
  plat::gfx::flip_rows(MutableView());
  PixelsChanged();
}

void TkpBitmap::FlipVertical() {
  plat::gfx::mirror_rows(MutableView());
  PixelsChanged();
}

void TkpBitmap::InvertAlpha() {
  plat::gfx::invert_alpha(MutableView());
  PixelsChanged();
}

void TkpBitmap::FillColor(TkpColor color) {
  plat::gfx::fill_color_keep_coverage(MutableView(), color);
  PixelsChanged();
}

// An empty result can also mean that the mask's memory could not be had.
std::vector<uint8_t> TkpBitmap::GetAlphaMask() const {
  try {
    return plat::gfx::alpha_mask(View());
  } catch (const std::bad_alloc &) {
    return {};
  }
}

void TkpBitmap::ExcludeAlphaMask(std::span<const uint8_t> mask, int offset_x, int offset_y) {
  plat::gfx::exclude_alpha_mask(MutableView(), mask, offset_x, offset_y);
  PixelsChanged();
}

// --- copying -------------------------------------------------------------------------------------

void TkpBitmap::CopyFrom(const TkpBitmap &source, bool notify) {
  // This call comes before the link is copied because resolving by name may fill the source's
  // m_resource. The pixels of this bitmap are left as they are.
  if (source.ResourceBitmap()) {
    m_resource = source.m_resource;
    m_resource_name = source.m_resource_name;
    return;
  }
  m_resource.Reset();
  m_resource_name.clear();
  Resize(source.m_width, source.m_height, notify);
  // The sizes differ when Resize could not get the memory; the copy is then skipped and the bitmap
  // stays empty.
  if (!m_pixels.empty() && m_pixels.size() == source.m_pixels.size())
    std::copy(source.m_pixels.begin(), source.m_pixels.end(), m_pixels.begin());
  // Must come before KnowOpaque, which ties its answer to the version current at that moment.
  MarkWritten();
  // A copy of pixels whose opacity is known is known as well: a picture copied every frame is
  // not scanned every frame.
  if (!m_pixels.empty() && source.m_opaque_data == source.m_pixels.data() &&
      source.m_opaque_version == source.m_pixels_version &&
      m_pixels.size() == source.m_pixels.size())
    KnowOpaque(source.m_opaque);
}

bool TkpBitmap::Assign(const TPersistent *source) {
  const auto *bitmap = dynamic_cast<const TkpBitmap *>(source);
  if (!bitmap)
    return TPersistent::Assign(source);
  // Spans the whole copy because Resize can call Changed twice, while an assignment is to be heard
  // once.
  TNotifyOnce once(*this);
  if (bitmap != this)
    CopyFrom(*bitmap, true);
  return true;
}

bool TkpBitmap::AssignNoChange(const TPersistent *source) {
  const auto *bitmap = dynamic_cast<const TkpBitmap *>(source);
  if (!bitmap)
    return false;
  if (bitmap != this)
    CopyFrom(*bitmap, false);
  return true;
}

void TkpBitmap::Rotate(float angle) {
  if (angle == 0 || !std::isfinite(angle))
    return;
  // The turned picture is complete in its own buffer before TakePixels drops the old one.
  // TakePixels is silent, hence the call after it.
  TakePixels(plat::gfx::turn_pixels(View(), angle, plat::gfx::Filter::Good));
  BitmapChanged();
}

TkpBitmap *TkpBitmap::CreateThumbnail(int width, int height) const {
  if (!BitmapSizeAllowed(width, height))
    return nullptr;
  auto *thumb = new TkpBitmap(width, height);
  if (!thumb->IsEmpty() && !IsEmpty()) {
    // Scaled by Width over the picture's width on both axes, from the top-left corner.
    const double s = static_cast<double>(width) / m_width;
    // The height plays no part in the scale: a 200 x 100 picture in a 50 x 50 thumbnail gets s =
    // 0.25 and covers 50 x 25.
    plat::gfx::draw_pixels(thumb->MutableView(), View(), plat::gfx::Affine::scaling(s, s),
                           plat::gfx::Filter::Good, 1.0f, plat::gfx::Edge::Pad);
  }
  return thumb;
}

// --- resource link -------------------------------------------------------------------------------

void TkpBitmap::SetResource(TComponent *value) {
  if (value == m_resource.Get())
    return;
  // The name follows the object, and becomes empty for null or an object that is not an
  // IkpLiveObject.
  m_resource = TWeakRef<TComponent>(value);
  const auto *live = dynamic_cast<const IkpLiveObject *>(value);
  m_resource_name = live ? live->ResourceName() : std::string();
  BitmapChanged();
}

void TkpBitmap::SetResourceName(const std::string &value) {
  if (value == m_resource_name)
    return;
  m_resource_name = value;
  BitmapChanged();
}

// Const although it may link the object found by name; m_resource is mutable for this.
TkpBitmap *TkpBitmap::ResourceBitmap() const {
  return ResolveResource(m_resource, m_resource_name, &IkpLiveObject::ResourceBitmap);
}

// --- drawing surface -----------------------------------------------------------------------------

TkpCanvas *TkpBitmap::Canvas() {
  ++m_pixels_version; // whoever asks for the canvas may draw
  if (!m_canvas) {
    const TkpCanvasClass &cls = DefaultCanvasClass();
    if (!cls.Installed())
      return nullptr;
    // The free function is kept with the canvas, so both come from the same class even if the
    // default is replaced later.
    m_canvas = cls.CreateFromBitmap(this);
    m_canvas_free = cls.Free;
  }
  return m_canvas;
}

TAMSEL_PUBLISH(TkpBitmap, b) {
  // The link is streamed through ResourceName only, and resolved again when the bitmap is asked
  // for.
  b.Object("Resource", &Self::Resource, &Self::SetResource).Stored(false);
  b.String("ResourceName", &Self::ResourceName, &Self::SetResourceName);
  b.Integer("Width", &Self::Width, &Self::SetWidth);
  b.Integer("Height", &Self::Height, &Self::SetHeight);
  b.Bool("NeedUpdate", &Self::NeedUpdate, &Self::SetNeedUpdate).Stored(false);
}
