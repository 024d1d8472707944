#pragma once
// The 3D engine's image filters: TdvFilter is the base, TdvFilterGdiPlus the implementation over
// the 2D toolkit's bitmap and its codecs. Every load and save of a TdvBitmap goes through a fresh
// instance of the default filter class (dvNewDefaultFilter); a filter keeps no state.

#include "rtl/object.h"
#include "rtl/persistent.h"
#include "rtl/streams.h"
#include "rtl/wide_string.h"
#include "scene3d/dv_types.h"

#include <string>

class TClassInfo;
class TdvBitmap;

class TdvFilter : public TPersistent {
  TAMSEL_CLASS(TdvFilter, TPersistent)
public:
  // The picture file patterns it reads, ";"-separated; empty here.
  virtual std::string GetFileTypes() const { return {}; }
  // (width, height, 0) of the picture in the file; (0, 0, 0) here and for what is no picture.
  virtual TdvPoint GetImageSize(WideStringView /*file_name*/) const { return {}; }
  // Replace the bitmap by the picture; false, the bitmap unchanged, when it cannot be read.
  virtual bool LoadFromFile(WideStringView file_name, float rotate, TdvBitmap &bitmap) = 0;
  virtual bool LoadThumbnailFromFile(WideStringView file_name, float fit_width, float fit_height,
                                     bool use_embedded, TdvBitmap &bitmap) = 0;
  virtual bool LoadFromStream(TStream &stream, TdvBitmap &bitmap) = 0;
  // Params as "quality=90"; the format follows the file's extension.
  virtual void SaveToFile(WideStringView file_name, TdvBitmap &bitmap,
                          const std::string &params) = 0;
  // Format: png, jpg, jpeg, bmp, tif, tiff, gif.
  virtual void SaveToStream(TStream &stream, TdvBitmap &bitmap, const std::string &format,
                            const std::string &params) = 0;
};

// Decodes and encodes nothing itself: the 2D bitmap and the 2D default filter class do, and the
// pixels are copied word for word between the 2D and the 3D bitmap.
class TdvFilterGdiPlus : public TdvFilter {
  TAMSEL_CLASS(TdvFilterGdiPlus, TdvFilter)
public:
  std::string GetFileTypes() const override;
  TdvPoint GetImageSize(WideStringView file_name) const override;
  bool LoadFromFile(WideStringView file_name, float rotate, TdvBitmap &bitmap) override;
  bool LoadThumbnailFromFile(WideStringView file_name, float fit_width, float fit_height,
                             bool use_embedded, TdvBitmap &bitmap) override;
  bool LoadFromStream(TStream &stream, TdvBitmap &bitmap) override;
  void SaveToFile(WideStringView file_name, TdvBitmap &bitmap, const std::string &params) override;
  void SaveToStream(TStream &stream, TdvBitmap &bitmap, const std::string &format,
                    const std::string &params) override;
};

// The filter class every TdvBitmap load and save uses: TdvFilterGdiPlus until another is set.
// A class that does not derive from TdvFilter or cannot be created is refused (false).
const TClassInfo &dvDefaultFilterClass();
bool dvSetDefaultFilterClass(const TClassInfo &cls);
// A fresh instance of the default filter class.
TOwned<TdvFilter> dvNewDefaultFilter();
