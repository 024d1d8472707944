/*
 * Keeps a pixel buffer and the textures that canvases made from it in step. Each change of size
 * goes through Recreate, which has the registered canvases drop their textures before the old
 * pixels go. Writers call Map with modify, fill the buffer, then call Unmap, which marks the
 * texture for upload and notifies. The loaders run a filter that fills the bitmap with that
 * notification held back, and notify once themselves on success.
 */
#include "scene3d/dv_bitmap.h"

#include "rtl/class_builder.h"
#include "rtl/filer.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_filter.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_color.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Holds Unmap's notification while a filter fills the bitmap, so that a load notifies once and
// only when it succeeds.
class [[nodiscard]] QuietUnmap {
public:
  // A count, not a flag, so guards can nest: it goes 0, 1, 2, 1, 0, and Unmap notifies again only
  // at 0. The destructor also restores it when a filter throws.
  explicit QuietUnmap(int &count) : m_count(count) { ++m_count; }
  ~QuietUnmap() { --m_count; }

private:
  int &m_count;
};

} // namespace

TdvBitmap::TdvBitmap(int width, int height) : m_width(width), m_height(height) { Recreate(); }

// The result of the load is not passed on: a failed load still returns a bitmap object, not null.
TOwned<TdvBitmap> TdvBitmap::CreateFromStream(TStream &stream) {
  auto bitmap = MakeOwned<TdvBitmap>();
  bitmap->LoadFromStream(stream);
  return bitmap;
}

void TdvBitmap::BeforeDestruction() {
  // A copy: each canvas takes itself out of the list while it is walked.
  const std::vector<TWeakRef<TdvCanvas>> canvases = m_canvases;
  for (const auto &ref : canvases)
    if (TdvCanvas *canvas = ref.Get())
      canvas->DestroyBitmap(this);
  m_canvases.clear();
  Super::BeforeDestruction();
}

void TdvBitmap::SetSize(int width, int height) {
  // The same size keeps the pixels as they are; they are cleared only when a side differs.
  if (width == m_width && height == m_height)
    return;
  m_width = width;
  m_height = height;
  Recreate();
}

void TdvBitmap::Recreate() {
  // Walks a copy because DestroyBitmap makes the canvas remove itself from m_canvases. A canvas
  // must register again for its next texture.
  const std::vector<TWeakRef<TdvCanvas>> canvases = m_canvases;
  for (const auto &ref : canvases)
    if (TdvCanvas *canvas = ref.Get())
      canvas->DestroyBitmap(this);
  // Assigning a new vector releases the old memory before the new block is requested, so the two
  // are not held at once; clear() would keep the capacity.
  m_bits = std::vector<uint32_t>();
  m_width = std::max(m_width, 0);
  m_height = std::max(m_height, 0);
  if (!BitmapSizeAllowed(m_width, m_height))
    m_width = m_height = 0;
  if (m_width > 0 && m_height > 0) {
    try {
      // The cast makes the product size_t: 50000 x 50000 is 2,500,000,000, which would overflow
      // int.
      m_bits.assign(static_cast<size_t>(m_width) * m_height, 0);
    } catch (const std::bad_alloc &) {
      // The buffer is still empty here, so the sides have to say so too.
      m_width = m_height = 0;
    }
  }
  m_need_update = true;
}

void TdvBitmap::Clear(TdvColor color) {
  if (m_bits.empty())
    return;
  // The buffer holds premultiplied pixels, so 0x00FF0000, red with alpha 0, is stored as 0.
  std::fill(m_bits.begin(), m_bits.end(), plPremultyAlpha(color));
  m_need_update = true;
}

bool TdvBitmap::Map(uint32_t *&bits, bool modify) {
  bits = Bits();
  if (!bits)
    return false;
  // A read-only Map does not reset the flag, so a change still waiting for its Unmap is not lost.
  // The first Unmap uses it up and a second one does nothing.
  if (modify)
    m_modified = true;
  return true;
}

void TdvBitmap::Unmap() {
  if (!m_modified)
    return;
  m_modified = false;
  m_need_update = true;
  if (m_quiet == 0)
    Changed();
}

// --- canvases ---------------------------------------------------------------------------------

void TdvBitmap::AddCanvas(TdvCanvas *canvas) {
  if (canvas && !HasCanvas(canvas))
    m_canvases.emplace_back(canvas);
}

void TdvBitmap::RemoveCanvas(TdvCanvas *canvas) {
  if (!canvas)
    return;
  // Matched by Id, since the address of a freed canvas can be reused by a new one.
  const TObjectId id = canvas->Id();
  // Entries of freed canvases go too.
  std::erase_if(m_canvases,
                [id](const TWeakRef<TdvCanvas> &ref) { return ref.Id() == id || !ref.Get(); });
}

bool TdvBitmap::HasCanvas(const TdvCanvas *canvas) const {
  if (!canvas)
    return false;
  const TObjectId id = canvas->Id();
  return std::any_of(m_canvases.begin(), m_canvases.end(),
                     [id](const TWeakRef<TdvCanvas> &ref) { return ref.Id() == id; });
}

// --- files and streams --------------------------------------------------------------------------

bool TdvBitmap::LoadFromFile(WideStringView file_name, float rotate) {
  const TOwned<TdvFilter> filter = dvNewDefaultFilter();
  bool loaded = false;
  if (filter) {
    // The guard ends with this block, before Changed is called. Without it, a filter that unmaps
    // the bitmap would cause a second notification.
    QuietUnmap quiet(m_quiet);
    loaded = filter->LoadFromFile(file_name, rotate, *this);
  }
  if (loaded)
    Changed();
  return loaded;
}

bool TdvBitmap::LoadFromStream(TStream &stream) {
  const TOwned<TdvFilter> filter = dvNewDefaultFilter();
  bool loaded = false;
  if (filter) {
    QuietUnmap quiet(m_quiet);
    loaded = filter->LoadFromStream(stream, *this);
  }
  if (loaded)
    Changed();
  return loaded;
}

void TdvBitmap::SaveToStream(TStream &stream) {
  // With no default filter nothing is written to the stream.
  if (const TOwned<TdvFilter> filter = dvNewDefaultFilter())
    filter->SaveToStream(stream, *this, "png", {});
}

void TdvBitmap::DefineProperties(TFiler &filer) {
  filer.DefineBinaryProperty(
      "PNG", [this](TStream &stream) { LoadFromStream(stream); },
      [this](TStream &stream) { SaveToStream(stream); }, !IsEmpty());
}

// --- copying ------------------------------------------------------------------------------------

void TdvBitmap::CopyPixels(const uint32_t *source, int width, int height) {
  SetSize(width, height);
  // SetSize may have ended with other sides than asked for, so they are compared before copying.
  // When they match, the buffer has exactly width x height pixels: 4 x 3 copies 12 pixels, 48
  // bytes.
  if (source && !m_bits.empty() && m_width == width && m_height == height)
    std::memcpy(m_bits.data(), source, m_bits.size() * sizeof(uint32_t));
}

bool TdvBitmap::Assign(const TPersistent *source) {
  if (source == this)
    return true;
  // A null source fails each cast and ends in the inherited Assign.
  if (const auto *canvas = dynamic_cast<const TdvCanvas *>(source)) {
    SetSize(canvas->Width(), canvas->Height());
    if (!m_bits.empty())
      canvas->CopyToBits(m_bits.data());
  } else if (const auto *bitmap = dynamic_cast<const TdvBitmap *>(source)) {
    CopyPixels(bitmap->Bits(), bitmap->m_width, bitmap->m_height);
  } else if (const auto *picture = dynamic_cast<const TkpBitmap *>(source)) {
    CopyPixels(picture->Bits(), picture->Width(), picture->Height());
  } else {
    return Super::Assign(source);
  }
  // Needed here because SetSize returns early for an equal size and leaves the flag alone.
  m_need_update = true;
  Changed();
  return true;
}

bool TdvBitmap::AssignTo(TPersistent *dest) const {
  auto *picture = dynamic_cast<TkpBitmap *>(dest);
  if (!picture)
    return Super::AssignTo(dest);
  picture->SetSize(m_width, m_height);
  // Copies only if the picture took the size, since the byte count comes from this bitmap.
  if (picture->Width() == m_width && picture->Height() == m_height && !m_bits.empty())
    std::memcpy(picture->Bits(), m_bits.data(), m_bits.size() * sizeof(uint32_t));
  picture->BitmapChanged();
  return true;
}

TAMSEL_PUBLISH(TdvBitmap, b) {}
