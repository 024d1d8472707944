// PNG through libpng. libpng reports errors by longjmp: every call into libpng happens in a
// function whose frame, like every frame between it and libpng, holds no object with a
// destructor; the buffers live in a state object owned by the caller.

#include "platform/gfx/codecs/codecs.h"

#include "platform/gfx/color.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

namespace plat::gfx::codec {
namespace {

// decode_png sets data and limits, read_bytes advances position, and prepare_rows fills pixels and
// rows. Position stays at or below the data size, and rows point into pixels, which must not be
// resized while libpng writes through them.
struct PngReadState {
  std::span<const uint8_t> data;
  size_t position = 0;
  const DecodeLimits *limits = nullptr;
  PixelBuffer pixels;
  std::vector<png_bytep> rows;
  bool has_alpha = false;
};

// libpng requires that an error handler does not return. The jump goes to the setjmp in read_png
// or write_png.
void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep out, size_t count) {
  auto *state = static_cast<PngReadState *>(png_get_io_ptr(png));
  // Compares with what is left instead of adding to position, so a huge count cannot wrap. With
  // 100 bytes, position 90 and count 20, 20 exceeds 10 and the read fails.
  if (count > state->data.size() - state->position)
    png_error(png, "truncated");
  std::memcpy(out, state->data.data() + state->position, count);
  state->position += count;
}

// Called with libpng's error jump armed: no destructible locals here.
bool prepare_rows(PngReadState *state, int width, int height) {
  if (!size_allowed(width, height, *state->limits) ||
      !allocate_pixels(state->pixels, width, height, state->limits->max_pixels))
    return false;
  try {
    state->rows.resize(static_cast<size_t>(height));
  } catch (const std::bad_alloc &) {
    return false;
  }
  // Each row pointer is the start of one line in the single pixel block, with no padding between
  // lines.
  for (int y = 0; y < height; ++y)
    state->rows[y] =
        reinterpret_cast<png_bytep>(state->pixels.pixels.data() + static_cast<size_t>(y) * width);
  return true;
}

// Chooses conversions so that every colour type and depth arrives as four 8-bit channels in B, G,
// R, A order, the byte order of an ARGB word on a little-endian machine. The alpha is still
// straight here; decode_png premultiplies it.
bool read_png(png_structp png, png_infop info, PngReadState *state) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_read_fn(png, state, read_bytes);
  // Must come before png_read_info, which then raises an error for a larger side.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(png, 8u << 20); // ancillary chunks (text, profiles) stay small
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  if (!size_allowed(width, height, *state->limits))
    return false;
  if (colour == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  state->has_alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0;
  // A tRNS chunk gives transparency to a file whose colour type has no alpha channel, for example
  // a palette picture, so the type alone does not decide has_alpha.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(png);
    state->has_alpha = true;
  }
  if (depth == 16)
    png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER); // only takes effect without an alpha channel
  // Has to be requested before png_read_update_info, so that png_read_image can make all passes of
  // an interlaced file over full rows.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // After the update this is the size of a converted row. It must match the layout prepare_rows
  // makes, 400 bytes for a width of 100, or libpng would write outside its row.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
    return false;
  if (!prepare_rows(state, static_cast<int>(width), static_cast<int>(height)))
    return false;
  // png_read_end is not called, so chunks after the image data are not parsed.
  png_read_image(png, state->rows.data());
  return true;
}

struct PngWriteState {
  std::vector<uint8_t> *out = nullptr;
  std::vector<uint32_t> row;
  bool failed = false;
};

// An exception must not pass through libpng, so it becomes a flag. png_error is called after the
// catch block has ended, because its longjmp would otherwise skip the clean-up of the caught
// exception.
void write_bytes(png_structp png, png_bytep data, size_t count) {
  auto *state = static_cast<PngWriteState *>(png_get_io_ptr(png));
  try {
    state->out->insert(state->out->end(), data, data + count);
  } catch (const std::bad_alloc &) {
    state->failed = true;
  }
  if (state->failed)
    png_error(png, "out of memory");
}
// There is nothing to flush, but a null here would make libpng use its own function, which takes
// the io pointer for a FILE.
void flush_bytes(png_structp) {}

bool write_png(png_structp png, png_infop info, PixelsView pixels, PngWriteState *state) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  // An opaque picture is stored as RGB without an alpha channel, which also spares it the
  // unpremultiplying.
  const bool opaque = is_opaque(pixels);
  png_set_write_fn(png, state, write_bytes, flush_bytes);
  png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width),
               static_cast<png_uint_32>(pixels.height), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // These conversions apply to the rows, not to the header, and the filler has to be set after
  // png_write_info.
  png_set_bgr(png);
  if (opaque)
    png_set_filler(png, 0, PNG_FILLER_AFTER); // drops the fourth byte of each pixel
  for (int y = 0; y < pixels.height; ++y) {
    const uint32_t *source = pixels.data + static_cast<size_t>(y) * pixels.stride;
    // Works on a copy, because unpremultiplying happens in place and the source belongs to the
    // caller.
    std::copy_n(source, pixels.width, state->row.data());
    if (!opaque) // rounded up, so that reading premultiplies back to the very same words
      unpremultiply_pixels_exact(state->row.data(), state->row.size());
    png_write_row(png, reinterpret_cast<png_const_bytep>(state->row.data()));
  }
  png_write_end(png, info);
  return true;
}

} // namespace

bool probe_png(std::span<const uint8_t> data, ImageInfo &out) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // IHDR must be the first chunk, so its fields have fixed places: signature in bytes 0 to 7,
  // chunk length to 11, name to 15, width at 16 and height at 20. Hence 24 bytes suffice, and
  // libpng is not needed.
  if (data.size() < 24 || std::memcmp(data.data(), kSignature, 8) != 0 ||
      std::memcmp(data.data() + 12, "IHDR", 4) != 0)
    return false;
  // PNG numbers are big-endian: 00 00 01 2C gives 300.
  auto be32 = [&](size_t at) {
    return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 |
           data[at + 3];
  };
  const uint32_t width = be32(16), height = be32(20);
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
    return false;
  out = {ImageFormat::Png, static_cast<int>(width), static_cast<int>(height)};
  return true;
}

bool decode_png(std::span<const uint8_t> data, Image &out, const DecodeLimits &limits) {
  out = Image();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (!png)
    return false;
  // May be null; then read_png is skipped and the destroy call below gets no info struct.
  png_infop info = png_create_info_struct(png);
  PngReadState state;
  state.data = data;
  state.limits = &limits;
  const bool ok = info && read_png(png, info, &state);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (!ok)
    return false;
  if (state.has_alpha) // pictures without alpha are opaque already
    premultiply_pixels(state.pixels.pixels.data(), state.pixels.pixels.size());
  out.format = ImageFormat::Png;
  out.frames.push_back({std::move(state.pixels), 0});
  return true;
}

bool encode_png(PixelsView pixels, std::vector<uint8_t> &out) {
  out.clear();
  if (pixels.empty())
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (!png)
    return false;
  png_infop info = png_create_info_struct(png);
  PngWriteState state;
  state.out = &out;
  bool ok = false;
  try {
    state.row.resize(static_cast<size_t>(pixels.width));
    ok = info != nullptr;
  } catch (const std::bad_alloc &) {
  }
  ok = ok && write_png(png, info, pixels, &state);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // Rows written before a failure are already in out, so the partial file is dropped.
  if (!ok)
    out.clear();
  return ok;
}

} // namespace plat::gfx::codec
