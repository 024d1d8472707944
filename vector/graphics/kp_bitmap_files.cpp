// TkpBitmap: files, streams and the streamed "PNG" property, all through the default filter.

#include "rtl/filer.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_filter.h"

#include <filesystem>

namespace {

// The error_code overload turns a failed lookup into false instead of an exception. Directories do
// not count as files.
bool FileExists(WideStringView file_name) {
  std::error_code ec;
  return !file_name.empty() &&
         std::filesystem::is_regular_file(std::filesystem::path(WideToUtf8(file_name)), ec);
}

} // namespace

// Shared by both file loaders, which differ only in notify. Listeners are told after the filter
// has succeeded, so a failed load is silent.
bool TkpBitmap::LoadThrough(WideStringView file_name, float rotate, bool notify) {
  if (!FileExists(file_name))
    return false;
  const auto filter = NewDefaultFilter();
  if (!filter || !filter->LoadFromFile(file_name, *this, rotate))
    return false;
  if (notify)
    BitmapChanged();
  return true;
}

bool TkpBitmap::LoadFromFile(WideStringView file_name, float rotate) {
  return LoadThrough(file_name, rotate, true);
}

bool TkpBitmap::LoadFromFileNoChange(WideStringView file_name, float rotate) {
  return LoadThrough(file_name, rotate, false);
}

// There is no file check here as in LoadThrough; a missing file is left to the filter to refuse.
bool TkpBitmap::LoadThumbnailFromFile(WideStringView file_name, float fit_width, float fit_height,
                                      bool use_embedded) {
  const auto filter = NewDefaultFilter();
  if (!filter ||
      !filter->LoadThumbnailFromFile(file_name, fit_width, fit_height, use_embedded, *this))
    return false;
  BitmapChanged();
  return true;
}

// The source size is filled in by the filter. When no filter can be made, both outputs keep the
// caller's values.
bool TkpBitmap::LoadThumbnailFromFile2(WideStringView file_name, float fit_width, float fit_height,
                                       bool use_embedded, int &source_width, int &source_height) {
  const auto filter = NewDefaultFilter();
  if (!filter || !filter->LoadThumbnailFromFile2(file_name, fit_width, fit_height, use_embedded,
                                                 *this, source_width, source_height))
    return false;
  BitmapChanged();
  return true;
}

// Nothing is returned, and without a filter nothing is written.
void TkpBitmap::SaveToFile(WideStringView file_name, const std::string &params) {
  if (const auto filter = NewDefaultFilter())
    filter->SaveToFile(file_name, *this, params);
}

// The filter writes into this bitmap directly; only the notification waits for its success.
bool TkpBitmap::LoadFromStream(TStream &stream) {
  const auto filter = NewDefaultFilter();
  if (!filter || !filter->LoadFromStream(stream, *this))
    return false;
  BitmapChanged();
  return true;
}

// Always PNG, which keeps every picture exactly; JPEG data written by older streams still reads.
void TkpBitmap::SaveToStream(TStream &stream) {
  if (const auto filter = NewDefaultFilter())
    filter->SaveToStream(stream, *this, {}, "png");
}

// The last argument is evaluated when the property is defined, so an empty bitmap offers no
// picture to write. Reading goes through LoadFromStream and therefore notifies, and on failure
// SetSize notifies if there was a size to drop.
void TkpBitmap::DefineProperties(TFiler &filer) {
  filer.DefineBinaryProperty(
      "PNG",
      [this](TStream &stream) {
        if (!LoadFromStream(stream))
          SetSize(0, 0); // data that is no picture leaves no picture
      },
      [this](TStream &stream) { SaveToStream(stream); }, !IsEmpty());
}
