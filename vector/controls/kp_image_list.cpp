/*
 * Keeps a list of owned bitmaps and streams them as one binary property. Add draws a scaled copy
 * at the list's current picture size, so the caller's bitmap stays its own, while ReadImages
 * stores decoded pictures at whatever size they were saved with. Both append to the same vector
 * and then call Change, so indexes follow the order of adding and reading never replaces what is
 * there.
 */
#include "vector/controls/kp_image_list.h"

#include "platform/gfx/resample.h"
#include "rtl/class_builder.h"
#include "rtl/filer.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_geometry.h"

#include <cstdint>

namespace {

// The shifts fix the byte order whatever the host's own is: 258 goes out as 02 01 00 00.
void WriteInt32(TStream &stream, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                            static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
  stream.WriteBuffer(bytes, 4);
}

// On a short read the result is false and value keeps what it held.
bool ReadInt32(TStream &stream, int32_t &value) {
  uint8_t bytes[4];
  if (!stream.ReadBuffer(bytes, 4))
    return false;
  // Each byte is widened to uint32_t before its shift, since a top byte of 128 or more shifted as
  // a plain int would run into the sign bit.
  value = static_cast<int32_t>(bytes[0] | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
                               (uint32_t{bytes[3]} << 24));
  return true;
}

} // namespace

TkpImageList::TkpImageList(TComponent *owner) : TCustomImageList(owner) {
  SetWidth(32);
  SetHeight(32);
}

TkpImageList::~TkpImageList() = default;

void TkpImageList::BeforeDestruction() {
  m_bitmaps.clear();
  Super::BeforeDestruction();
}

int TkpImageList::Add(const TkpBitmap *bitmap) {
  if (!bitmap || bitmap->IsEmpty())
    return -1;
  auto picture = MakeOwned<TkpBitmap>(Width(), Height());
  if (picture->IsEmpty())
    return -1;
  TkpRect r{0, 0, static_cast<float>(bitmap->Width()), static_cast<float>(bitmap->Height())};
  // A 64x32 picture in a 32x32 list becomes 32x16 with Top at 8. Both scales are then 0.5, and the
  // translation comes after the scaling so that it counts in target pixels.
  plFitRect(r, {0, 0, static_cast<float>(Width()), static_cast<float>(Height())});
  const double sx = (r.Right - r.Left) / bitmap->Width();
  const double sy = (r.Bottom - r.Top) / bitmap->Height();
  plat::gfx::draw_pixels(
      picture->MutableView(), bitmap->View(),
      plat::gfx::Affine::scaling(sx, sy).then(plat::gfx::Affine::translation(r.Left, r.Top)),
      plat::gfx::Filter::Good, 1.0f);
  m_bitmaps.push_back(std::move(picture));
  Change();
  return Count() - 1;
}

void TkpImageList::Clear() {
  m_bitmaps.clear();
  Super::Clear();
}

TkpBitmap *TkpImageList::Images(int index) const {
  return index >= 0 && index < Count() ? m_bitmaps[static_cast<size_t>(index)].get() : nullptr;
}

void TkpImageList::WriteImages(TStream &stream) const {
  WriteInt32(stream, Count());
  for (const auto &bitmap : m_bitmaps) {
    // The length stands ahead of the picture, so each one is encoded into memory first to learn
    // its size.
    TMemoryStream picture;
    bitmap->SaveToStream(picture);
    WriteInt32(stream, static_cast<int32_t>(picture.Size()));
    picture.SaveToStream(stream);
  }
}

void TkpImageList::ReadImages(TStream &stream) {
  int32_t count = 0;
  if (!ReadInt32(stream, count) || count < 0)
    return;
  bool added = false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t size = 0;
    // The length is compared with the bytes left before anything is allocated, so a damaged value
    // cannot ask for more memory than the stream could fill.
    if (!ReadInt32(stream, size) || size <= 0 || size > stream.Size() - stream.Position())
      break;
    TMemoryStream picture;
    if (!picture.SetSize(size) || stream.Read(picture.Memory(), size) != size)
      break;
    TOwned<TkpBitmap> bitmap(TkpBitmap::CreateFromStream(picture));
    if (!bitmap || bitmap->IsEmpty())
      break; // no picture: the rest is not trusted either
    m_bitmaps.push_back(std::move(bitmap));
    added = true;
  }
  // One Change covers the whole batch, including a batch cut short by damage.
  if (added)
    Change();
}

void TkpImageList::DefineProperties(TFiler &filer) {
  Super::DefineProperties(filer);
  filer.DefineBinaryProperty(
      "Images", [this](TStream &stream) { ReadImages(stream); },
      [this](TStream &stream) { WriteImages(stream); }, Count() > 0);
}

TAMSEL_PUBLISH(TkpImageList, b) {
  b.Integer("Width", &Self::Width, &Self::SetWidth).Default(32);
  b.Integer("Height", &Self::Height, &Self::SetHeight).Default(32);
}
