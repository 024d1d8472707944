#pragma once
// TkpImageList: an image list of the toolkit's own bitmaps, placed on forms like the class
// library's and named by action lists. Add fits a picture into a new Width x Height bitmap;
// the pictures stream with the form as the binary property "Images": an int32 count, then per
// picture an int32 byte length and the picture as TkpBitmap::SaveToStream writes it (PNG),
// little-endian. Any picture the codecs read is read back (JPEG too).
//
// Bad input: Add of a missing or empty picture answers -1 and adds nothing; reading checks every
// count and length against the bytes left and keeps the pictures read before any damage.

#include "forms/image_list.h"
#include "rtl/streams.h"

#include <vector>

class TkpBitmap;

class TkpImageList : public TCustomImageList {
  TAMSEL_CLASS(TkpImageList, TCustomImageList)
public:
  explicit TkpImageList(TComponent *owner);
  ~TkpImageList() override;
  void BeforeDestruction() override;

  // The index of the new picture: Bitmap fitted into Width x Height (proportions kept, never
  // enlarged, centred) at full opacity; -1 when nothing was added.
  int Add(const TkpBitmap *bitmap);
  void Clear() override;
  int Count() const override { return static_cast<int>(m_bitmaps.size()); }
  // The stored picture; null outside 0 .. Count - 1.
  TkpBitmap *Images(int index) const;

  // "Images", written only when the list holds a picture.
  void DefineProperties(TFiler &filer) override;
  void WriteImages(TStream &stream) const;
  // Appends the pictures the stream holds, up to the first damage.
  void ReadImages(TStream &stream);

private:
  std::vector<TOwned<TkpBitmap>> m_bitmaps;
};
