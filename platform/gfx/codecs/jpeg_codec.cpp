// JPEG through libjpeg-turbo. Its fatal errors leave by longjmp from error_exit: the calls into
// the library happen in functions whose frames hold no object with a destructor, and the
// buffers live in state objects owned by the caller.

#include "platform/gfx/codecs/codecs.h"

#include "platform/gfx/codecs/codec_library.h"

#include "platform/gfx/color.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <new>

namespace plat::gfx::codec {
namespace {

// libjpeg, loaded when a JPEG is first read or written. The library's own macros
// (jpeg_create_decompress) name these fields through Jpeg()->.
struct JpegLibrary {
  // Each type is taken from the header's own declaration, so a call through the pointer is checked
  // like a direct one. A further library function needs a field here and a matching bind in
  // Jpeg().
  decltype(&::jpeg_CreateCompress) jpeg_CreateCompress;
  decltype(&::jpeg_CreateDecompress) jpeg_CreateDecompress;
  decltype(&::jpeg_destroy_compress) jpeg_destroy_compress;
  decltype(&::jpeg_destroy_decompress) jpeg_destroy_decompress;
  decltype(&::jpeg_finish_compress) jpeg_finish_compress;
  decltype(&::jpeg_finish_decompress) jpeg_finish_decompress;
  decltype(&::jpeg_mem_dest) jpeg_mem_dest;
  decltype(&::jpeg_mem_src) jpeg_mem_src;
  decltype(&::jpeg_read_header) jpeg_read_header;
  decltype(&::jpeg_read_scanlines) jpeg_read_scanlines;
  decltype(&::jpeg_set_defaults) jpeg_set_defaults;
  decltype(&::jpeg_set_quality) jpeg_set_quality;
  decltype(&::jpeg_start_compress) jpeg_start_compress;
  decltype(&::jpeg_start_decompress) jpeg_start_decompress;
  decltype(&::jpeg_std_error) jpeg_std_error;
  decltype(&::jpeg_write_scanlines) jpeg_write_scanlines;
};

// Null when libjpeg cannot be loaded: then no JPEG is read or written.
const JpegLibrary *Jpeg() {
  // The static runs the load once and keeps its result, null included, so a failed load is not
  // tried again.
  static const JpegLibrary *library =
      load_library<JpegLibrary>("libjpeg.so.62", [](JpegLibrary &l, auto bind) {
        bind(l.jpeg_CreateCompress, "jpeg_CreateCompress");
        bind(l.jpeg_CreateDecompress, "jpeg_CreateDecompress");
        bind(l.jpeg_destroy_compress, "jpeg_destroy_compress");
        bind(l.jpeg_destroy_decompress, "jpeg_destroy_decompress");
        bind(l.jpeg_finish_compress, "jpeg_finish_compress");
        bind(l.jpeg_finish_decompress, "jpeg_finish_decompress");
        bind(l.jpeg_mem_dest, "jpeg_mem_dest");
        bind(l.jpeg_mem_src, "jpeg_mem_src");
        bind(l.jpeg_read_header, "jpeg_read_header");
        bind(l.jpeg_read_scanlines, "jpeg_read_scanlines");
        bind(l.jpeg_set_defaults, "jpeg_set_defaults");
        bind(l.jpeg_set_quality, "jpeg_set_quality");
        bind(l.jpeg_start_compress, "jpeg_start_compress");
        bind(l.jpeg_start_decompress, "jpeg_start_decompress");
        bind(l.jpeg_std_error, "jpeg_std_error");
        bind(l.jpeg_write_scanlines, "jpeg_write_scanlines");
      });
  return library;
}

// A progressive file can make the decoder loop over thousands of tiny scans.
constexpr int kMaxScans = 1000;

// The manager must stay the first member: libjpeg hands back a pointer to it, and on_error_exit
// casts that to the whole JpegError to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

// libjpeg does not expect error_exit to return. The jump lands in the setjmp of whichever of
// read_jpeg_header, read_jpeg or write_jpeg is running, and that function then returns false.
[[noreturn]] void on_error_exit(j_common_ptr info) {
  longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}
// Replaces the default, which prints to stderr. Warnings end here too, so data the library can
// recover from still gives a picture.
void on_message(j_common_ptr) {}

// The library calls this repeatedly while it works, which makes it a place to stop a long decode:
// scan 1001 takes the same way out as a fatal error.
void on_progress(j_common_ptr info) {
  if (info->is_decompressor) {
    auto *d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxScans)
      on_error_exit(info);
  }
}

// The info struct keeps pointers to error and progress, so the state must stay where it is until
// jpeg_destroy_decompress has run. The span only refers to the caller's bytes. The probe leaves
// limits null, as read_jpeg_header does not use it.
struct JpegReadState {
  jpeg_decompress_struct info;
  JpegError error;
  jpeg_progress_mgr progress;
  std::span<const uint8_t> data;
  const DecodeLimits *limits = nullptr;
  int min_width = 0, min_height = 0;
  PixelBuffer pixels;
  std::vector<uint8_t> cmyk_row;
};

// Must run before anything else touches info, because creating the decompressor can already report
// an error through err. jpeg_std_error fills in the whole manager, so the two handlers are
// replaced after it.
void setup_decompress(JpegReadState *s) {
  s->info.err = Jpeg()->jpeg_std_error(&s->error.manager);
  s->error.manager.error_exit = on_error_exit;
  s->error.manager.output_message = on_message;
}

// The largest reduction 1/2, 1/4 or 1/8 that keeps both sides at least the wanted size.
void choose_scale(jpeg_decompress_struct &info, int min_width, int min_height) {
  // Without a wanted size the scale stays at the full size that jpeg_read_header set.
  if (min_width <= 0 || min_height <= 0)
    return;
  // Tries the strongest reduction first and rounds sides up, as the library does. For 1000x600
  // with 200x100 wanted, 1/8 gives 125x75, which is too narrow, and 1/4 gives 250x150, which is
  // taken. If even 1/2 is too small, the picture is decoded in full.
  for (unsigned denom : {8u, 4u, 2u}) {
    const unsigned w = (info.image_width + denom - 1) / denom;
    const unsigned h = (info.image_height + denom - 1) / denom;
    if (w >= static_cast<unsigned>(min_width) && h >= static_cast<unsigned>(min_height)) {
      info.scale_num = 1;
      info.scale_denom = denom;
      return;
    }
  }
}

// Called with the library's error jump armed: no destructible locals here.
bool prepare_output(JpegReadState *s) {
  // The output size is known once jpeg_start_decompress has run and includes the chosen scale, so
  // a reduced picture needs only the smaller buffer.
  const int width = static_cast<int>(s->info.output_width);
  const int height = static_cast<int>(s->info.output_height);
  if (!allocate_pixels(s->pixels, width, height, s->limits->max_pixels) || s->pixels.empty())
    return false;
  if (s->info.out_color_space == JCS_CMYK) {
    // The exception is turned into a plain false here, so that none passes through read_jpeg.
    try {
      s->cmyk_row.resize(static_cast<size_t>(width) * 4);
    } catch (const std::bad_alloc &) {
      return false;
    }
  }
  return true;
}

// In the inverted form 255 means no ink, so each colour is simply scaled by black: c 255, m 128, y
// 0, k 128 give red 128, green 64 and blue 0. The result is opaque.
void cmyk_to_pixels(const uint8_t *cmyk, uint32_t *out, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4) {
    // Adobe writes CMYK inverted (0 means full ink); plain CMYK is converted to that form.
    uint32_t c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted)
      c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    out[x] = make_argb(255, c * k / 255, m * k / 255, y * k / 255);
  }
}

// Stops after the header, so the probe decodes no pixels. The setjmp comes first because
// jpeg_create_decompress can itself fail by jumping.
bool read_jpeg_header(JpegReadState *s) {
  if (setjmp(s->error.jump))
    return false;
  Jpeg()->jpeg_create_decompress(&s->info);
  Jpeg()->jpeg_mem_src(&s->info, s->data.data(), static_cast<unsigned long>(s->data.size()));
  return Jpeg()->jpeg_read_header(&s->info, TRUE) == JPEG_HEADER_OK;
}

bool read_jpeg(JpegReadState *s) {
  if (setjmp(s->error.jump))
    return false;
  Jpeg()->jpeg_create_decompress(&s->info);
  // Limits the library's working memory to 1 GiB. This and the progress hook are set after the
  // create call, which clears the struct except for err and makes the memory manager.
  s->info.mem->max_memory_to_use = 1L << 30;
  s->progress.progress_monitor = on_progress;
  s->info.progress = &s->progress;
  Jpeg()->jpeg_mem_src(&s->info, s->data.data(), static_cast<unsigned long>(s->data.size()));
  if (Jpeg()->jpeg_read_header(&s->info, TRUE) != JPEG_HEADER_OK)
    return false;
  // Checks the full size from the header, before scaling and before any pixel memory is taken.
  if (!size_allowed(s->info.image_width, s->info.image_height, *s->limits))
    return false;
  const bool cmyk = s->info.jpeg_color_space == JCS_CMYK || s->info.jpeg_color_space == JCS_YCCK;
  // libjpeg turns YCCK into CMYK but not CMYK into RGB, so those files take the detour through
  // cmyk_row. The others are written straight as B, G, R, A bytes, which a little-endian machine
  // reads as ARGB words, with alpha 255.
  s->info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  // The scale and output colour space must be set between jpeg_read_header, which sets defaults
  // for both, and jpeg_start_decompress, which fixes them.
  choose_scale(s->info, s->min_width, s->min_height);
  Jpeg()->jpeg_start_decompress(&s->info);
  if (!prepare_output(s))
    return false;
  const bool inverted = s->info.saw_Adobe_marker;
  while (s->info.output_scanline < s->info.output_height) {
    const int y = static_cast<int>(s->info.output_scanline);
    // Taken before the read, since jpeg_read_scanlines advances output_scanline. Rows follow each
    // other without padding.
    uint32_t *row = s->pixels.pixels.data() + static_cast<size_t>(y) * s->pixels.width;
    JSAMPROW target = cmyk ? s->cmyk_row.data() : reinterpret_cast<JSAMPROW>(row);
    if (Jpeg()->jpeg_read_scanlines(&s->info, &target, 1) != 1)
      return false;
    if (cmyk)
      cmyk_to_pixels(s->cmyk_row.data(), row, s->pixels.width, inverted);
  }
  Jpeg()->jpeg_finish_decompress(&s->info);
  return true;
}

// The library allocates buffer and sets size; encode_jpeg frees it. The row must hold one picture
// width before write_jpeg is called.
struct JpegWriteState {
  jpeg_compress_struct info;
  JpegError error;
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint32_t> row;
};

// Feeds the picture row by row through the scratch row, so the caller's pixels are not changed.
// JPEG has no alpha: a pixel with alpha 128 and premultiplied red 128 is stored as red 255, and a
// fully transparent one as black.
bool write_jpeg(JpegWriteState *s, PixelsView pixels, int quality) {
  if (setjmp(s->error.jump))
    return false;
  Jpeg()->jpeg_create_compress(&s->info);
  Jpeg()->jpeg_mem_dest(&s->info, &s->buffer, &s->size);
  s->info.image_width = static_cast<JDIMENSION>(pixels.width);
  s->info.image_height = static_cast<JDIMENSION>(pixels.height);
  s->info.input_components = 4;
  s->info.in_color_space = JCS_EXT_BGRX;
  // The defaults depend on in_color_space, so that is set first. They also reset quality and
  // sampling, so both are changed afterwards.
  Jpeg()->jpeg_set_defaults(&s->info);
  Jpeg()->jpeg_set_quality(&s->info, quality, TRUE);
  if (quality >= 90) {
    // Full colour resolution: interface pictures have sharp coloured edges.
    for (int i = 0; i < s->info.num_components; ++i)
      s->info.comp_info[i].h_samp_factor = s->info.comp_info[i].v_samp_factor = 1;
  }
  Jpeg()->jpeg_start_compress(&s->info, TRUE);
  while (s->info.next_scanline < s->info.image_height) {
    const uint32_t *source =
        pixels.data + static_cast<size_t>(s->info.next_scanline) * pixels.stride;
    std::copy_n(source, pixels.width, s->row.data());
    unpremultiply_pixels(s->row.data(), s->row.size());
    JSAMPROW row = reinterpret_cast<JSAMPROW>(s->row.data());
    Jpeg()->jpeg_write_scanlines(&s->info, &row, 1);
  }
  // Writes out what is still pending and sets the final buffer and size, which are not complete
  // before this.
  Jpeg()->jpeg_finish_compress(&s->info);
  return true;
}

} // namespace

bool probe_jpeg(std::span<const uint8_t> data, ImageInfo &out) {
  // The start bytes are compared first, so other formats do not cause libjpeg to be loaded.
  if (data.size() < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF || !Jpeg())
    return false;
  JpegReadState state{}; // zeroed, so destroying after an early failure is safe
  setup_decompress(&state);
  state.data = data;
  const bool ok = read_jpeg_header(&state) && state.info.image_width <= kMaxImageSide &&
                  state.info.image_height <= kMaxImageSide;
  if (ok)
    out = {ImageFormat::Jpeg, static_cast<int>(state.info.image_width),
           static_cast<int>(state.info.image_height)};
  Jpeg()->jpeg_destroy_decompress(&state.info);
  return ok;
}

bool decode_jpeg(std::span<const uint8_t> data, Image &out, const DecodeLimits &limits,
                 int min_width, int min_height) {
  out = Image();
  if (!Jpeg())
    return false;
  JpegReadState state{}; // zeroed, so destroying after an early failure is safe
  setup_decompress(&state);
  state.data = data;
  state.limits = &limits;
  // With 0 for either side the picture is decoded at full size.
  state.min_width = min_width;
  state.min_height = min_height;
  const bool ok = !data.empty() && read_jpeg(&state);
  Jpeg()->jpeg_destroy_decompress(&state.info);
  if (!ok)
    return false;
  out.format = ImageFormat::Jpeg;
  out.frames.push_back({std::move(state.pixels), 0});
  return true;
}

bool encode_jpeg(PixelsView pixels, int quality, std::vector<uint8_t> &out) {
  out.clear();
  if (pixels.empty() || !Jpeg())
    return false;
  JpegWriteState state{};
  state.info.err = Jpeg()->jpeg_std_error(&state.error.manager);
  state.error.manager.error_exit = on_error_exit;
  state.error.manager.output_message = on_message;
  bool ok = false;
  try {
    state.row.resize(static_cast<size_t>(pixels.width));
    ok = true;
  } catch (const std::bad_alloc &) {
  }
  // Quality outside 0 to 100 is clamped rather than refused.
  ok = ok && write_jpeg(&state, pixels, std::clamp(quality, 0, 100));
  Jpeg()->jpeg_destroy_compress(&state.info);
  if (ok) {
    try {
      out.assign(state.buffer, state.buffer + state.size);
    } catch (const std::bad_alloc &) {
      ok = false;
    }
  }
  // The library allocates with malloc and leaves the buffer to its caller, so it is released with
  // free. It is still null if the row could not be allocated.
  std::free(state.buffer);
  return ok;
}

} // namespace plat::gfx::codec
