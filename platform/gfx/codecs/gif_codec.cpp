// GIF through giflib's record-level calls, so that every size is checked before anything is
// allocated and frames are composed one at a time onto the logical screen.

#include "platform/gfx/codecs/codecs.h"

#include "platform/gfx/codecs/codec_library.h"

#include "platform/gfx/codecs/gif_palette.h"
#include "platform/gfx/color.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace plat::gfx::codec {
namespace {

// giflib, loaded when a GIF is first read or written.
struct GifLibrary {
  // decltype of the header's own functions gives each pointer its exact signature, so calls are
  // type-checked against gif_lib.h without linking to giflib.
  decltype(&::DGifCloseFile) DGifCloseFile;
  decltype(&::DGifExtensionToGCB) DGifExtensionToGCB;
  decltype(&::DGifGetCode) DGifGetCode;
  decltype(&::DGifGetCodeNext) DGifGetCodeNext;
  decltype(&::DGifGetExtension) DGifGetExtension;
  decltype(&::DGifGetExtensionNext) DGifGetExtensionNext;
  decltype(&::DGifGetImageDesc) DGifGetImageDesc;
  decltype(&::DGifGetLine) DGifGetLine;
  decltype(&::DGifGetRecordType) DGifGetRecordType;
  decltype(&::DGifOpen) DGifOpen;
  decltype(&::EGifCloseFile) EGifCloseFile;
  decltype(&::EGifGCBToExtension) EGifGCBToExtension;
  decltype(&::EGifOpen) EGifOpen;
  decltype(&::EGifPutExtension) EGifPutExtension;
  decltype(&::EGifPutExtensionBlock) EGifPutExtensionBlock;
  decltype(&::EGifPutExtensionLeader) EGifPutExtensionLeader;
  decltype(&::EGifPutExtensionTrailer) EGifPutExtensionTrailer;
  decltype(&::EGifPutImageDesc) EGifPutImageDesc;
  decltype(&::EGifPutLine) EGifPutLine;
  decltype(&::EGifPutScreenDesc) EGifPutScreenDesc;
  decltype(&::EGifSetGifVersion) EGifSetGifVersion;
  decltype(&::GifFreeMapObject) GifFreeMapObject;
  decltype(&::GifMakeMapObject) GifMakeMapObject;
};

// Null when giflib cannot be loaded: then no GIF is read or written.
const GifLibrary *Gif() {
  static const GifLibrary *library =
      load_library<GifLibrary>("libgif.so.7", [](GifLibrary &l, auto bind) {
        bind(l.DGifCloseFile, "DGifCloseFile");
        bind(l.DGifExtensionToGCB, "DGifExtensionToGCB");
        bind(l.DGifGetCode, "DGifGetCode");
        bind(l.DGifGetCodeNext, "DGifGetCodeNext");
        bind(l.DGifGetExtension, "DGifGetExtension");
        bind(l.DGifGetExtensionNext, "DGifGetExtensionNext");
        bind(l.DGifGetImageDesc, "DGifGetImageDesc");
        bind(l.DGifGetLine, "DGifGetLine");
        bind(l.DGifGetRecordType, "DGifGetRecordType");
        bind(l.DGifOpen, "DGifOpen");
        bind(l.EGifCloseFile, "EGifCloseFile");
        bind(l.EGifGCBToExtension, "EGifGCBToExtension");
        bind(l.EGifOpen, "EGifOpen");
        bind(l.EGifPutExtension, "EGifPutExtension");
        bind(l.EGifPutExtensionBlock, "EGifPutExtensionBlock");
        bind(l.EGifPutExtensionLeader, "EGifPutExtensionLeader");
        bind(l.EGifPutExtensionTrailer, "EGifPutExtensionTrailer");
        bind(l.EGifPutImageDesc, "EGifPutImageDesc");
        bind(l.EGifPutLine, "EGifPutLine");
        bind(l.EGifPutScreenDesc, "EGifPutScreenDesc");
        bind(l.EGifSetGifVersion, "EGifSetGifVersion");
        bind(l.GifFreeMapObject, "GifFreeMapObject");
        bind(l.GifMakeMapObject, "GifMakeMapObject");
      });
  return library;
}

// Read position over the caller's bytes, which it does not own. position stays at or below
// data.size(), so the subtraction in read_input cannot wrap.
struct GifInput {
  std::span<const uint8_t> data;
  size_t position = 0;
};

// The read callback of giflib. With 10 bytes left and 255 asked for it returns 10, then 0, which
// giflib sees as a short read.
int read_input(GifFileType *gif, GifByteType *out, int count) {
  auto *input = static_cast<GifInput *>(gif->UserData);
  const size_t n =
      std::min(static_cast<size_t>(std::max(count, 0)), input->data.size() - input->position);
  std::memcpy(out, input->data.data() + input->position, n);
  input->position += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType *gif) const {
    int error = 0;
    Gif()->DGifCloseFile(gif, &error);
  }
};
using GifReader = std::unique_ptr<GifFileType, GifCloser>;

// 13 bytes are the 6-byte signature and the 7-byte logical screen descriptor, so probe_gif may
// read bytes 6 to 9 without another check.
bool is_gif(std::span<const uint8_t> data) {
  return data.size() >= 13 &&
         (std::memcmp(data.data(), "GIF87a", 6) == 0 || std::memcmp(data.data(), "GIF89a", 6) == 0);
}

// Reads (and drops) the compressed data of an image that is not drawn.
bool skip_image_data(GifFileType *gif) {
  // Image data is a chain of sub-blocks that must be read to its end, because DGifGetRecordType
  // expects the stream to stand at the next record.
  int code_size = 0;
  GifByteType *block = nullptr;
  if (Gif()->DGifGetCode(gif, &code_size, &block) == GIF_ERROR)
    return false;
  while (block)
    if (Gif()->DGifGetCodeNext(gif, &block) == GIF_ERROR)
      return false;
  return true;
}

// Reads one extension; fills the control block or the loop count when it is one of those.
bool read_extension(GifFileType *gif, GraphicsControlBlock &control, int &loop_count) {
  int code = 0;
  GifByteType *block = nullptr;
  if (Gif()->DGifGetExtension(gif, &code, &block) == GIF_ERROR)
    return false;
  // giflib puts the length of a sub-block in block[0] and its payload after it; a graphics control
  // payload is 4 bytes.
  if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4)
    Gif()->DGifExtensionToGCB(block[0], block + 1, &control);
  // Worked out before the loop, because the application name is in the first sub-block and block
  // then moves on to the count.
  const bool looping = code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11 &&
                       (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                        std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
  while (block) {
    if (Gif()->DGifGetExtensionNext(gif, &block) == GIF_ERROR)
      return false;
    // Payload byte 1 marks the loop sub-block, and the count follows low byte first: 0x2C, 0x01
    // gives 0x2C | 0x01 << 8 = 300.
    if (looping && block && block[0] >= 3 && block[1] == 1)
      loop_count = block[2] | block[3] << 8;
  }
  return true;
}

// State carried from image to image. Disposal happens late, just before the next image is drawn,
// so the previous image's disposal and rectangle are kept here.
struct Composer {
  PixelBuffer canvas;
  PixelBuffer saved; // the canvas before a frame that asks to be undone
  int previous_disposal = DISPOSAL_UNSPECIFIED;
  IntRect previous_rect;
  std::vector<GifPixelType> line;
};

// Draws one image of the file onto the canvas. False when its data is broken; the rows read
// so far stay drawn.
bool draw_image(GifFileType *gif, const GraphicsControlBlock &control, Composer &c, bool &any_row) {
  const GifImageDesc &desc = gif->Image;
  // The image's own colour table wins over the global one. With neither, the rows are still read
  // but no pixel is set.
  const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  try {
    c.line.resize(static_cast<size_t>(desc.Width));
  } catch (const std::bad_alloc &) {
    return false;
  }
  // Interlaced rows come in four passes. For a height of 10 they are 0, 8, then 4, then 2, 6, then
  // 1, 3, 5, 7, 9.
  static constexpr int kPassStart[4] = {0, 4, 2, 1}, kPassStep[4] = {8, 8, 4, 2};
  const int passes = desc.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = desc.Interlace ? kPassStart[pass] : 0;
    const int step = desc.Interlace ? kPassStep[pass] : 1;
    for (int row = start; row < desc.Height; row += step) {
      // Rows outside the canvas are read too, because the compressed data can only be decoded in
      // sequence.
      if (Gif()->DGifGetLine(gif, c.line.data(), desc.Width) == GIF_ERROR)
        return false;
      any_row = true;
      const int y = desc.Top + row;
      if (y < 0 || y >= c.canvas.height)
        continue;
      uint32_t *target = c.canvas.pixels.data() + static_cast<size_t>(y) * c.canvas.width;
      for (int x = 0; x < desc.Width; ++x) {
        const int index = c.line[x];
        const int cx = desc.Left + x;
        // A skipped pixel keeps what earlier images left there. NO_TRANSPARENT_COLOR is -1, which
        // an index from 0 to 255 cannot equal.
        if (index == control.TransparentColor || cx < 0 || cx >= c.canvas.width || !map ||
            index >= map->ColorCount)
          continue;
        const GifColorType &rgb = map->Colors[index];
        target[cx] = make_argb(255, rgb.Red, rgb.Green, rgb.Blue);
      }
    }
  }
  return true;
}

// Undoes the previous frame as its disposal asks before the next one is drawn.
void dispose_previous(Composer &c) {
  // The rectangle is cleared to transparent, not to the file's background colour. Before the first
  // image the disposal is unspecified, so nothing is undone.
  if (c.previous_disposal == DISPOSE_BACKGROUND)
    fill_rect(mutable_view(c.canvas), c.previous_rect, 0);
  else if (c.previous_disposal == DISPOSE_PREVIOUS && !c.saved.empty())
    c.canvas = c.saved;
}

} // namespace

bool probe_gif(std::span<const uint8_t> data, ImageInfo &out) {
  if (!is_gif(data))
    return false;
  // Both are 16-bit values, low byte first: 0x40, 0x01 gives 320. Probing does not need giflib to
  // be loaded.
  const int width = data[6] | data[7] << 8, height = data[8] | data[9] << 8;
  if (width == 0 || height == 0)
    return false;
  out = {ImageFormat::Gif, width, height};
  return true;
}

bool decode_gif(std::span<const uint8_t> data, Image &out, const DecodeLimits &limits) {
  out = Image();
  if (!is_gif(data) || !Gif())
    return false;
  // Declared before gif so that it outlives the reader, whose UserData points at it.
  GifInput input{data, 0};
  int error = 0;
  GifReader gif(Gif()->DGifOpen(&input, read_input, &error));
  if (!gif)
    return false;
  Image image;
  image.format = ImageFormat::Gif;
  image.dimension = FrameDimension::Time;
  Composer c;
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  int64_t total_pixels = 0;
  bool more = true;
  // A break inside the switch leaves only the switch, so the cases end the loop by clearing more.
  // An error after the first frame ends it too, and the frames already composed are returned.
  while (more) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (Gif()->DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
      break;
    switch (type) {
    case IMAGE_DESC_RECORD_TYPE: {
      if (Gif()->DGifGetImageDesc(gif.get()) == GIF_ERROR) {
        more = false;
        break;
      }
      const GifImageDesc &desc = gif->Image;
      if (c.canvas.empty()) {
        // A screen without area takes the first image's extent.
        int64_t w = gif->SWidth, h = gif->SHeight;
        // Both sides are replaced even when one alone is zero. Left 10 and Width 90 give 100; the
        // 64-bit sums cannot overflow.
        if (w <= 0 || h <= 0)
          w = int64_t{desc.Left} + desc.Width, h = int64_t{desc.Top} + desc.Height;
        // The size test runs first and bounds both sides, so the casts to int lose nothing.
        if (!size_allowed(w, h, limits) ||
            !allocate_pixels(c.canvas, static_cast<int>(w), static_cast<int>(h), limits.max_pixels))
          return false;
      }
      // Each frame is stored as a whole canvas, so a 10 x 10 image on a 1000 x 1000 screen counts
      // as 1,000,000 pixels towards the total.
      const int64_t frame_pixels = static_cast<int64_t>(c.canvas.width) * c.canvas.height;
      if (desc.Width <= 0 || desc.Height <= 0) {
        more = skip_image_data(gif.get());
        break;
      }
      if (static_cast<int>(image.frames.size()) >= limits.max_frames ||
          total_pixels + frame_pixels > limits.max_total_pixels) {
        more = false; // keep the frames so far
        break;
      }
      // The previous image is undone first, so that the copy saved for DISPOSE_PREVIOUS is the
      // very canvas this image is drawn on.
      dispose_previous(c);
      if (control.DisposalMode == DISPOSE_PREVIOUS)
        c.saved = c.canvas;
      bool any_row = false;
      more = draw_image(gif.get(), control, c, any_row);
      // An image that breaks off is kept if at least one row was read; more is false then, so it
      // becomes the last frame.
      if (more || any_row) {
        // GIF delays are in hundredths of a second: 5 becomes 50 ms.
        image.frames.push_back({c.canvas, std::max(0, control.DelayTime) * 10});
        total_pixels += frame_pixels;
      }
      c.previous_disposal = control.DisposalMode;
      c.previous_rect = IntRect::FromSize(desc.Left, desc.Top, desc.Width, desc.Height);
      // A control extension applies to one image, so its transparency and delay must not carry
      // over.
      control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
      break;
    }
    case EXTENSION_RECORD_TYPE:
      more = read_extension(gif.get(), control, image.loop_count);
      break;
    case TERMINATE_RECORD_TYPE:
    default:
      more = false;
      break;
    }
  }
  if (image.frames.empty() || image.frames.front().pixels.empty())
    return false;
  out = std::move(image);
  return true;
}

namespace {

struct GifOutput {
  std::vector<uint8_t> *out = nullptr;
};

// The write callback of giflib. An exception must not pass through C frames, so running out of
// memory is reported as 0 bytes written.
int write_output(GifFileType *gif, const GifByteType *data, int count) {
  auto *output = static_cast<GifOutput *>(gif->UserData);
  try {
    output->out->insert(output->out->end(), data, data + std::max(count, 0));
  } catch (const std::bad_alloc &) {
    return 0;
  }
  return count;
}

// Writes what read_extension looks for: 300 goes out as 1, 0x2C, 0x01. The chain stops at the
// first call that fails.
bool put_loop_extension(GifFileType *gif, int loop_count) {
  const uint8_t sub_block[3] = {1, static_cast<uint8_t>(loop_count & 0xFF),
                                static_cast<uint8_t>((loop_count >> 8) & 0xFF)};
  return Gif()->EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
         Gif()->EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_ERROR &&
         Gif()->EGifPutExtensionBlock(gif, 3, sub_block) != GIF_ERROR &&
         Gif()->EGifPutExtensionTrailer(gif) != GIF_ERROR;
}

bool put_frame(GifFileType *gif, const GifPalette &palette, int width, int height, int delay_ms,
               bool clear_after) {
  // Milliseconds become hundredths, rounded down: 45 ms gives 4. The clamp keeps the delay within
  // 16 bits. A transparent index of -1 equals NO_TRANSPARENT_COLOR.
  GraphicsControlBlock control{clear_after ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT, false,
                               std::clamp(delay_ms / 10, 0, 65535), palette.transparent};
  GifByteType extension[4];
  const size_t length = Gif()->EGifGCBToExtension(&control, extension);
  if (Gif()->EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
      GIF_ERROR)
    return false;
  // Colour tables hold a power of two of entries.
  int size = 2;
  // 5 colours give a size of 8; the three spare entries stay black and no pixel refers to them.
  while (size < static_cast<int>(palette.colors.size()))
    size *= 2;
  std::vector<GifColorType> colors(static_cast<size_t>(size), GifColorType{0, 0, 0});
  for (size_t i = 0; i < palette.colors.size(); ++i)
    colors[i] = {static_cast<GifByteType>(red_of(palette.colors[i])),
                 static_cast<GifByteType>(green_of(palette.colors[i])),
                 static_cast<GifByteType>(blue_of(palette.colors[i]))};
  ColorMapObject *map = Gif()->GifMakeMapObject(size, colors.data());
  if (!map)
    return false;
  // Each frame covers the whole screen and brings its own colour table, as encode_gif writes no
  // global one.
  bool ok = Gif()->EGifPutImageDesc(gif, 0, 0, width, height, false, map) != GIF_ERROR;
  for (int y = 0; ok && y < height; ++y)
    ok = Gif()->EGifPutLine(gif,
                            const_cast<GifPixelType *>(palette.indices.data()) +
                                static_cast<size_t>(y) * width,
                            width) != GIF_ERROR;
  Gif()->GifFreeMapObject(map);
  return ok;
}

} // namespace

bool encode_gif(std::span<const ImageFrame> frames, int loop_count, std::vector<uint8_t> &out) {
  out.clear();
  if (frames.empty() || frames.front().pixels.empty())
    return false;
  // The first frame sets the screen size, and a frame of another size makes the whole call fail.
  const int width = frames.front().pixels.width, height = frames.front().pixels.height;
  std::vector<GifPalette> palettes;
  bool any_transparent = false;
  try {
    // All palettes are built before anything is written, because the first frame's disposal
    // already depends on transparency in later frames. A return from here also has no encoder to
    // close.
    for (const ImageFrame &frame : frames) {
      if (frame.pixels.width != width || frame.pixels.height != height)
        return false;
      palettes.push_back(make_gif_palette(frame.pixels.view()));
      any_transparent = any_transparent || palettes.back().transparent >= 0;
    }
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (!Gif())
    return false;
  GifOutput output{&out};
  int error = 0;
  GifFileType *gif = Gif()->EGifOpen(&output, write_output, &error);
  if (!gif)
    return false;
  // Selects GIF89a, which the extensions need. It must precede EGifPutScreenDesc, because that
  // call writes the signature.
  Gif()->EGifSetGifVersion(gif, true);
  bool ok = Gif()->EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) != GIF_ERROR;
  // A single picture has nothing to repeat. A count of 0 means looping without end.
  if (ok && frames.size() > 1)
    ok = put_loop_extension(gif, std::clamp(loop_count, 0, 65535));
  // With transparency anywhere, each frame is cleared before the next one so that no old
  // pixel shows through a transparent one.
  for (size_t i = 0; ok && i < frames.size(); ++i)
    ok = put_frame(gif, palettes[i], width, height, frames[i].delay_ms, any_transparent);
  // Closing writes the GIF trailer and frees the encoder, so it is called after a failure too; its
  // own failure means an incomplete file.
  if (Gif()->EGifCloseFile(gif, &error) == GIF_ERROR)
    ok = false;
  if (!ok)
    out.clear();
  return ok;
}

} // namespace plat::gfx::codec
