#pragma once
// Picture codecs of the toolkit. Every load and save of a picture file or stream goes through one
// exchangeable codec class: TkpFilter is its base, TkpFilterGdiPlus the implementation over the
// raster layer's codecs, installed as DefaultFilterClass. Callers make a fresh instance for each
// operation (NewDefaultFilter); a filter keeps no state and is safe on worker threads as long as
// the bitmap it fills is not shared.

#include "platform/gfx/image.h"
#include "rtl/persistent.h"
#include "rtl/streams.h"
#include "rtl/wide_string.h"
#include "vector/graphics/kp_types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TkpBitmap;

class TkpFilter : public TPersistent {
  TAMSEL_CLASS(TkpFilter, TPersistent)
public:
  // The file-name patterns the codec reads, ";"-separated.
  virtual std::string GetFileTypes() const { return {}; }
  // (width, height) of the picture in the file; (0, 0) when it is no picture or cannot be read.
  virtual TkpPoint GetImageSize(WideStringView /*file_name*/) { return {}; }
  // Replaces the bitmap by the picture turned by Rotate degrees; false (bitmap untouched) when
  // the file holds no picture with an area.
  virtual bool LoadFromFile(WideStringView file_name, TkpBitmap &bitmap, float rotate) = 0;
  // The picture shrunk (never enlarged) to fit FitWidth x FitHeight, keeping its proportions.
  virtual bool LoadThumbnailFromFile(WideStringView file_name, float fit_width, float fit_height,
                                     bool use_embedded, TkpBitmap &bitmap) = 0;
  // The same, also reporting the picture's own size (0 x 0 when it cannot be decoded; unchanged
  // when the file cannot be read).
  virtual bool LoadThumbnailFromFile2(WideStringView file_name, float fit_width, float fit_height,
                                      bool use_embedded, TkpBitmap &bitmap, int &source_width,
                                      int &source_height) = 0;
  // The format follows the extension (.jpg .jpeg .bmp .png .tif .tiff .gif; anything else writes
  // nothing). Params: space-separated options, "quality=N" for JPEG.
  virtual void SaveToFile(WideStringView file_name, TkpBitmap &bitmap,
                          const std::string &params) = 0;
  // Decodes from the stream's position to its end and draws the picture over the bitmap, sized
  // to the picture (cleared first when the size changes).
  virtual bool LoadFromStream(TStream &stream, TkpBitmap &bitmap) = 0;
  // Format: jpeg, jpg, png, bmp, tif, tiff, gif; anything else writes PNG.
  virtual void SaveToStream(TStream &stream, TkpBitmap &bitmap, const std::string &params,
                            const std::string &format) = 0;
};

class TkpFilterGdiPlus : public TkpFilter {
  TAMSEL_CLASS(TkpFilterGdiPlus, TkpFilter)
public:
  std::string GetFileTypes() const override;
  TkpPoint GetImageSize(WideStringView file_name) override;
  bool LoadFromFile(WideStringView file_name, TkpBitmap &bitmap, float rotate) override;
  bool LoadThumbnailFromFile(WideStringView file_name, float fit_width, float fit_height,
                             bool use_embedded, TkpBitmap &bitmap) override;
  bool LoadThumbnailFromFile2(WideStringView file_name, float fit_width, float fit_height,
                              bool use_embedded, TkpBitmap &bitmap, int &source_width,
                              int &source_height) override;
  void SaveToFile(WideStringView file_name, TkpBitmap &bitmap, const std::string &params) override;
  bool LoadFromStream(TStream &stream, TkpBitmap &bitmap) override;
  void SaveToStream(TStream &stream, TkpBitmap &bitmap, const std::string &params,
                    const std::string &format) override;
};

// The codec class every load and save uses; TkpFilterGdiPlus until another is installed. A class
// that does not derive from TkpFilter or cannot be created (an abstract one) is refused (false).
const TClassInfo &DefaultFilterClass();
bool SetDefaultFilterClass(const TClassInfo &cls);
// A fresh instance of DefaultFilterClass.
TOwned<TkpFilter> NewDefaultFilter();

// --- start-up of the raster layer ----------------------------------------------------------------

// Starts the raster layer for the program (nothing when started). Our raster layer needs no
// library loading, so pictures load and save before this as well; it only marks the state.
// What must be freed at the end goes on the toolkit's one shutdown list (AddToolkitShutdown).
void InitGDIP();
// Marks the layer stopped.
void FreeGDIP();
bool GdiPlusStarted();

// The index of the image encoder for a MIME type, compared exactly ("image/bmp", "image/jpeg",
// "image/gif", "image/tiff", "image/png" in that order); -1 for any other. Format receives the
// encoder's picture format.
int FindImageEncoder(std::string_view mime_type, plat::gfx::ImageFormat *format = nullptr);
