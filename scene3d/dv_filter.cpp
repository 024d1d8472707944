/*
 * Carries pictures between the 3D bitmap and the 2D toolkit's codecs. A load decodes into a
 * scratch 2D bitmap and copies the pixels across only once decoding has succeeded; a save copies
 * the pixels out first and then encodes the scratch copy. NewDefaultFilter makes the 2D codec
 * object, while dvNewDefaultFilter makes the 3D filter from one class pointer shared by the whole
 * program, which dvSetDefaultFilterClass replaces after a trial creation.
 */
#include "scene3d/dv_filter.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_bitmap.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_filter.h"

#include <cstring>

namespace {

// Returns the pointer itself by reference, so the setter can write through it. Being a function
// static, it is set on first use and does not depend on the order in which source files are
// initialised.
const TClassInfo *&FilterClass() {
  static const TClassInfo *cls = &TdvFilterGdiPlus::StaticClassInfo();
  return cls;
}

// The 2D picture into the 3D bitmap: its size, then the words through Map and Unmap (which
// marks the texture for upload and notifies). False when the 3D bitmap gets no pixels.
bool CopyInto(const TkpBitmap &picture, TdvBitmap &bitmap) {
  if (picture.IsEmpty())
    return false;
  bitmap.SetSize(picture.Width(), picture.Height());
  uint32_t *bits;
  // The copy below is sized by the picture, so a bitmap that did not take that size must be
  // refused or the copy would overrun it. Map comes last, so no early return leaves the bitmap
  // mapped.
  if (bitmap.Width() != picture.Width() || bitmap.Height() != picture.Height() ||
      !bitmap.Map(bits, true))
    return false;
  // One block copy, four bytes a pixel: 640 x 480 gives 1,228,800 bytes. The cast comes first so
  // that the whole product is computed in size_t.
  std::memcpy(bits, picture.Bits(),
              static_cast<size_t>(picture.Width()) * picture.Height() * sizeof(uint32_t));
  bitmap.Unmap();
  return true;
}

// A 2D bitmap of the 3D bitmap's size and pixels (empty for an empty one).
void CopyOut(TdvBitmap &bitmap, TkpBitmap &picture) {
  picture.SetSize(bitmap.Width(), bitmap.Height());
  uint32_t *bits;
  if (picture.IsEmpty() || picture.Width() != bitmap.Width() ||
      picture.Height() != bitmap.Height() || !bitmap.Map(bits, false))
    return;
  std::memcpy(picture.Bits(), bits,
              static_cast<size_t>(bitmap.Width()) * bitmap.Height() * sizeof(uint32_t));
  bitmap.Unmap();
}

} // namespace

TAMSEL_PUBLISH(TdvFilter, b) {}
TAMSEL_PUBLISH(TdvFilterGdiPlus, b) {}

std::string TdvFilterGdiPlus::GetFileTypes() const {
  return "*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff;*.gif";
}

TdvPoint TdvFilterGdiPlus::GetImageSize(WideStringView file_name) const {
  const auto filter = NewDefaultFilter();
  if (!filter)
    return {};
  const TkpPoint size = filter->GetImageSize(file_name);
  return {size.X, size.Y, 0};
}

// The loaders leave the 3D bitmap as it was when the 2D side cannot read the picture.
bool TdvFilterGdiPlus::LoadFromFile(WideStringView file_name, float rotate, TdvBitmap &bitmap) {
  TLocal<TkpBitmap> picture(0, 0);
  return picture.LoadFromFile(file_name, rotate) && CopyInto(picture, bitmap);
}

bool TdvFilterGdiPlus::LoadThumbnailFromFile(WideStringView file_name, float fit_width,
                                             float fit_height, bool use_embedded,
                                             TdvBitmap &bitmap) {
  TLocal<TkpBitmap> picture(0, 0);
  return picture.LoadThumbnailFromFile(file_name, fit_width, fit_height, use_embedded) &&
         CopyInto(picture, bitmap);
}

bool TdvFilterGdiPlus::LoadFromStream(TStream &stream, TdvBitmap &bitmap) {
  TLocal<TkpBitmap> picture(0, 0);
  const auto filter = NewDefaultFilter();
  return filter && filter->LoadFromStream(stream, picture) && CopyInto(picture, bitmap);
}

void TdvFilterGdiPlus::SaveToFile(WideStringView file_name, TdvBitmap &bitmap,
                                  const std::string &params) {
  TLocal<TkpBitmap> picture(0, 0);
  CopyOut(bitmap, picture);
  if (const auto filter = NewDefaultFilter())
    filter->SaveToFile(file_name, picture, params);
}

void TdvFilterGdiPlus::SaveToStream(TStream &stream, TdvBitmap &bitmap, const std::string &format,
                                    const std::string &params) {
  TLocal<TkpBitmap> picture(0, 0);
  CopyOut(bitmap, picture);
  // The 2D filter takes params before format, the reverse of this method's own order.
  if (const auto filter = NewDefaultFilter())
    filter->SaveToStream(stream, picture, params, format);
}

const TClassInfo &dvDefaultFilterClass() { return *FilterClass(); }

bool dvSetDefaultFilterClass(const TClassInfo &cls) {
  // This test is what makes the static_cast in dvNewDefaultFilter valid.
  if (!cls.InheritsFrom(TdvFilter::StaticClassInfo()))
    return false;
  TObject *probe = cls.Create(); // abstract classes give none
  if (!probe)
    return false;
  probe->Free();
  // Only the address is kept, so the class info must outlive its use as the default.
  FilterClass() = &cls;
  return true;
}

TOwned<TdvFilter> dvNewDefaultFilter() {
  return TOwned<TdvFilter>(static_cast<TdvFilter *>(dvDefaultFilterClass().Create()));
}
