// TIFF through libtiff over memory, every page a frame. libtiff's messages go to handlers of
// this file only (not to the process-wide ones), so nothing is printed.

#include "platform/gfx/codecs/codecs.h"

#include "platform/gfx/codecs/codec_library.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>

namespace plat::gfx::codec {
namespace {

// libtiff is loaded on first use: with the compression libraries behind it, it would otherwise
// load with every program, for pictures that few ever open.
struct TiffLibrary {
  // The fields carry the library's names without the TIFF prefix, while the bind calls below need
  // the full names. A new function has to be added in both places.
  decltype(&TIFFClientOpenExt) ClientOpenExt;
  decltype(&TIFFClose) Close;
  decltype(&TIFFDefaultStripSize) DefaultStripSize;
  decltype(&TIFFGetField) GetField;
  decltype(&TIFFOpenOptionsAlloc) OpenOptionsAlloc;
  decltype(&TIFFOpenOptionsFree) OpenOptionsFree;
  decltype(&TIFFOpenOptionsSetErrorHandlerExtR) OpenOptionsSetErrorHandlerExtR;
  decltype(&TIFFOpenOptionsSetMaxSingleMemAlloc) OpenOptionsSetMaxSingleMemAlloc;
  decltype(&TIFFOpenOptionsSetWarningHandlerExtR) OpenOptionsSetWarningHandlerExtR;
  decltype(&TIFFRGBAImageOK) RGBAImageOK;
  decltype(&TIFFReadDirectory) ReadDirectory;
  decltype(&TIFFReadRGBAImageOriented) ReadRGBAImageOriented;
  decltype(&TIFFSetField) SetField;
  decltype(&TIFFWriteDirectory) WriteDirectory;
  decltype(&TIFFWriteScanline) WriteScanline;
};

// Null when libtiff cannot be loaded: then no TIFF is read or written.
const TiffLibrary *Tiff() {
  // The load runs once and its result is kept, null included.
  static const TiffLibrary *library =
      load_library<TiffLibrary>("libtiff.so.6", [](TiffLibrary &l, auto bind) {
        bind(l.ClientOpenExt, "TIFFClientOpenExt");
        bind(l.Close, "TIFFClose");
        bind(l.DefaultStripSize, "TIFFDefaultStripSize");
        bind(l.GetField, "TIFFGetField");
        bind(l.OpenOptionsAlloc, "TIFFOpenOptionsAlloc");
        bind(l.OpenOptionsFree, "TIFFOpenOptionsFree");
        bind(l.OpenOptionsSetErrorHandlerExtR, "TIFFOpenOptionsSetErrorHandlerExtR");
        bind(l.OpenOptionsSetMaxSingleMemAlloc, "TIFFOpenOptionsSetMaxSingleMemAlloc");
        bind(l.OpenOptionsSetWarningHandlerExtR, "TIFFOpenOptionsSetWarningHandlerExtR");
        bind(l.RGBAImageOK, "TIFFRGBAImageOK");
        bind(l.ReadDirectory, "TIFFReadDirectory");
        bind(l.ReadRGBAImageOriented, "TIFFReadRGBAImageOriented");
        bind(l.SetField, "TIFFSetField");
        bind(l.WriteDirectory, "TIFFWriteDirectory");
        bind(l.WriteScanline, "TIFFWriteScanline");
      });
  return library;
}

// The object behind libtiff's file handle. With output set it reads and writes that vector;
// otherwise it reads input. It owns neither, and must outlive the TIFF opened on it. Position may
// lie beyond the end after a seek.
struct TiffMemory {
  std::span<const uint8_t> input;
  std::vector<uint8_t> *output = nullptr;
  uint64_t position = 0;

  uint64_t size() const { return output ? output->size() : input.size(); }
  const uint8_t *bytes() const { return output ? output->data() : input.data(); }
};

tmsize_t read_proc(thandle_t handle, void *buffer, tmsize_t count) {
  auto *m = static_cast<TiffMemory *>(handle);
  // The test against the size also keeps the subtraction below from wrapping when a seek went past
  // the end.
  if (count <= 0 || m->position >= m->size())
    return 0;
  // A read across the end is cut short: with 100 bytes, position 90 and count 20, it returns 10,
  // and libtiff sees the shortfall.
  const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), m->size() - m->position);
  std::memcpy(buffer, m->bytes() + m->position, n);
  m->position += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t write_proc(thandle_t handle, void *buffer, tmsize_t count) {
  auto *m = static_cast<TiffMemory *>(handle);
  // Without an output vector the file is read-only.
  if (!m->output || count < 0)
    return -1;
  try {
    const uint64_t end = m->position + static_cast<uint64_t>(count);
    // Grows only when the write passes the end, since libtiff also goes back to patch offsets
    // written earlier. A gap left by a seek is filled with zeros: size 8, position 20 and count 4
    // give size 24 with bytes 8 to 19 zero.
    if (end > m->output->size())
      m->output->resize(end);
    std::memcpy(m->output->data() + m->position, buffer, static_cast<size_t>(count));
    m->position = end;
  } catch (const std::exception &) {
    return -1;
  }
  return count;
}

// The offset is unsigned, so a step back arrives as a wrapped value and the sum wraps back:
// position 20 with -4 gives 16. A target before the start wraps to a huge number and fails the
// 2^40 limit, leaving position unchanged.
toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
  auto *m = static_cast<TiffMemory *>(handle);
  const uint64_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->size() : 0;
  const uint64_t target = base + offset;
  if (target > (uint64_t{1} << 40))
    return static_cast<toff_t>(-1);
  m->position = target; // writing past the end grows the buffer on the next write
  return target;
}

// The bytes belong to the caller, so closing releases nothing.
int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t handle) { return static_cast<TiffMemory *>(handle)->size(); }
// Returning 0 says that the file cannot be mapped, so libtiff goes through read_proc instead.
int map_proc(thandle_t, void **, toff_t *) { return 0; }
void unmap_proc(thandle_t, void *, toff_t) {}

// The non-zero result tells libtiff that the message is dealt with, so the process-wide handler is
// not called as well.
int quiet(TIFF *, void *, const char *, const char *, va_list) { return 1; }

// The address of memory becomes the handle for every callback, so the caller keeps it alive and in
// place until Close. Null means that libtiff is absent or refused the data.
TIFF *open_memory(TiffMemory &memory, const char *mode) {
  if (!Tiff())
    return nullptr;
  TIFFOpenOptions *options = Tiff()->OpenOptionsAlloc();
  if (!options)
    return nullptr;
  Tiff()->OpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
  Tiff()->OpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
  // No single allocation by libtiff may exceed 1 GiB, whatever sizes the file claims.
  Tiff()->OpenOptionsSetMaxSingleMemAlloc(options, tmsize_t{1} << 30);
  TIFF *tif = Tiff()->ClientOpenExt("memory", mode, &memory, read_proc, write_proc, seek_proc,
                                    close_proc, size_proc, map_proc, unmap_proc, options);
  // The open call has taken over the settings, so the options can go whether or not it succeeded.
  Tiff()->OpenOptionsFree(options);
  return tif;
}

// II marks little-endian and MM big-endian files, and the version number follows in that order: 42
// for classic TIFF, 43 for BigTIFF. Eight bytes are the length of a classic header.
bool is_tiff(std::span<const uint8_t> data) {
  return data.size() >= 8 &&
         ((data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0) ||
          (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43)));
}

TIFF *open_data(std::span<const uint8_t> data, TiffMemory &memory) {
  memory = {data, nullptr, 0};
  // The signature is checked before open_memory, so data of another format does not load libtiff.
  return is_tiff(data) ? open_memory(memory, "r") : nullptr;
}

// Fails when either tag is missing. Both are read as 32-bit values, which is what libtiff writes
// through these pointers.
bool page_size(TIFF *tif, uint32_t &width, uint32_t &height) {
  return Tiff()->GetField(tif, TIFFTAG_IMAGEWIDTH, &width) &&
         Tiff()->GetField(tif, TIFFTAG_IMAGELENGTH, &height);
}

// The current page as premultiplied pixels (libtiff's RGBA reader premultiplies straight alpha).
bool read_page(TIFF *tif, const DecodeLimits &limits, PixelBuffer &out) {
  uint32_t width = 0, height = 0;
  // libtiff expects room for 1024 characters here. The text is not used.
  char message[1024];
  // The order matters: the size is checked before it is cast to int and before memory is taken,
  // and RGBAImageOK rules out layouts the RGBA reader cannot convert.
  if (!page_size(tif, width, height) || !size_allowed(width, height, limits) ||
      !Tiff()->RGBAImageOK(tif, message) ||
      !allocate_pixels(out, static_cast<int>(width), static_cast<int>(height), limits.max_pixels))
    return false;
  // Asks for the top row first, as PixelBuffer stores it. The final 0 tells libtiff not to stop at
  // the first decoding error.
  if (!Tiff()->ReadRGBAImageOriented(tif, width, height, out.pixels.data(), ORIENTATION_TOPLEFT,
                                     0)) {
    out = PixelBuffer();
    return false;
  }
  for (uint32_t &p : out.pixels) {
    // R comes in the low byte: exchange red and blue. A file's premultiplied colour may exceed
    // its alpha; it is held to it, as every pixel of ours must be.
    const uint32_t a = p >> 24;
    // For 0x80FF4020 alpha is 0x80, red 0x20, green 0x40, and blue 0xFF is lowered to 0x80, which
    // gives 0x80204080.
    const uint32_t r = std::min(p & 0xFF, a), g = std::min((p >> 8) & 0xFF, a),
                   b = std::min((p >> 16) & 0xFF, a);
    p = a << 24 | r << 16 | g << 8 | b;
  }
  return true;
}

} // namespace

bool probe_tiff(std::span<const uint8_t> data, ImageInfo &out) {
  TiffMemory memory;
  TIFF *tif = open_data(data, memory);
  if (!tif)
    return false;
  uint32_t width = 0, height = 0;
  // Looks at the first page alone; later pages may have other sizes.
  const bool ok = page_size(tif, width, height) && width > 0 && height > 0 &&
                  width <= kMaxImageSide && height <= kMaxImageSide;
  Tiff()->Close(tif);
  if (ok)
    out = {ImageFormat::Tiff, static_cast<int>(width), static_cast<int>(height)};
  return ok;
}

bool decode_tiff(std::span<const uint8_t> data, Image &out, const DecodeLimits &limits) {
  out = Image();
  TiffMemory memory;
  TIFF *tif = open_data(data, memory);
  if (!tif)
    return false;
  // Pages collect in a local image, so out stays empty unless at least one page was read.
  Image image;
  image.format = ImageFormat::Tiff;
  image.dimension = FrameDimension::Page;
  int64_t total = 0;
  do {
    PixelBuffer page;
    if (!read_page(tif, limits, page))
      break; // keep the pages read so far
    // Counted in 64 bits, as the sum over many pages can pass the range of int. With a limit of 10
    // million and pages of 4 million, the third brings 12 million and is dropped, leaving two
    // frames.
    total += static_cast<int64_t>(page.width) * page.height;
    if (total > limits.max_total_pixels)
      break;
    // The frame limit is tested first, so no further directory is read once it is reached.
    // ReadDirectory returns 0 after the last page.
    image.frames.push_back({std::move(page), 0});
  } while (static_cast<int>(image.frames.size()) < limits.max_frames && Tiff()->ReadDirectory(tif));
  Tiff()->Close(tif);
  if (image.frames.empty())
    return false;
  out = std::move(image);
  return true;
}

namespace {

// Writes one page as tags, rows and directory, in that order. The row buffer must hold at least
// four bytes per pixel of this page's width.
bool write_page(TIFF *tif, const PixelBuffer &page, int index, int count,
                std::vector<uint8_t> &row) {
  const auto width = static_cast<uint32_t>(page.width), height = static_cast<uint32_t>(page.height);
  const uint16_t extra[1] = {EXTRASAMPLE_ASSOCALPHA}; // our pixels are premultiplied already
  Tiff()->SetField(tif, TIFFTAG_IMAGEWIDTH, width);
  Tiff()->SetField(tif, TIFFTAG_IMAGELENGTH, height);
  Tiff()->SetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  Tiff()->SetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  Tiff()->SetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  Tiff()->SetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  Tiff()->SetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // The predictor tag belongs to the LZW codec and is unknown to libtiff until the compression is
  // set, so these two lines keep this order.
  Tiff()->SetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  Tiff()->SetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  Tiff()->SetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  // The suggested strip height is worked out from the bytes per row, so width, bits and samples
  // must be set before it.
  Tiff()->SetField(tif, TIFFTAG_ROWSPERSTRIP, Tiff()->DefaultStripSize(tif, 0));
  // Page numbers count from 0 and are written just for files with several pages.
  if (count > 1) {
    Tiff()->SetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    Tiff()->SetField(tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(index),
                     static_cast<uint16_t>(count));
  }
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t *source = page.pixels.data() + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t p = source[x];
      // TIFF wants the bytes as R, G, B, A: the word 0x80402010 becomes 40 20 10 80. The row is
      // built anew each time, so an encoder that alters it in place does not touch the frame.
      uint8_t *rgba = row.data() + static_cast<size_t>(x) * 4;
      rgba[0] = static_cast<uint8_t>(p >> 16), rgba[1] = static_cast<uint8_t>(p >> 8);
      rgba[2] = static_cast<uint8_t>(p), rgba[3] = static_cast<uint8_t>(p >> 24);
    }
    if (Tiff()->WriteScanline(tif, row.data(), y, 0) < 0)
      return false;
  }
  // Finishes this page and leaves the handle ready for the tags of the next one.
  return Tiff()->WriteDirectory(tif) != 0;
}

} // namespace

bool encode_tiff(std::span<const ImageFrame> frames, std::vector<uint8_t> &out) {
  out.clear();
  if (frames.empty())
    return false;
  // All frames are checked before anything is written, so one empty frame refuses the whole file.
  for (const ImageFrame &f : frames)
    if (f.pixels.empty())
      return false;
  TiffMemory memory{{}, &out, 0};
  TIFF *tif = open_memory(memory, "w");
  if (!tif)
    return false;
  bool ok = true;
  try {
    std::vector<uint8_t> row;
    for (size_t i = 0; ok && i < frames.size(); ++i) {
      // Pages may differ in width, so the row is sized for each.
      row.resize(static_cast<size_t>(frames[i].pixels.width) * 4);
      ok = write_page(tif, frames[i].pixels, static_cast<int>(i), static_cast<int>(frames.size()),
                      row);
    }
  } catch (const std::bad_alloc &) {
    ok = false;
  }
  // Closing can still write into out through write_proc, so it comes before out is cleared on
  // failure.
  Tiff()->Close(tif);
  if (!ok)
    out.clear();
  return ok;
}

} // namespace plat::gfx::codec
