// TkpCanvasGdiPlus: pictures. Bitmaps are drawn from their own pixels (no copy unless colours
// must be changed for a tile), stretched or tiled, with opacity and colour adjustment; picture
// strips are cut and joined; multi-frame pictures (GIF animations, TIFF pages) are held under
// integer handles with an active frame.
#include "vector/graphics/kp_canvas_gdiplus.h"

#include "rtl/numbers.h"
#include "util/file_utils.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_wide_strings.h"

#include "platform/gfx/color_matrix.h"
#include "platform/gfx/image_codec.h"
#include "platform/gfx/raster.h"
#include "platform/gfx/resample.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {

using plat::gfx::Filter;
using plat::gfx::RectF;

// The frame dimensions of multi-frame pictures: frames of an animation, pages.
constexpr TGUID kFrameDimensionTime = {
    0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};
constexpr TGUID kFrameDimensionPage = {
    0x7462DC86, 0x6180, 0x4C7E, {0x8E, 0x3F, 0xEE, 0x73, 0x33, 0xA7, 0xA4, 0x83}};

// A picture opened with GifCreate. Handles count up from 1 and are never reused, so a freed
// handle finds nothing.
struct OpenPicture {
  plat::gfx::Image image;
  size_t active = 0;
};
std::map<int32_t, OpenPicture> &OpenPictures() {
  static auto *pictures = new std::map<int32_t, OpenPicture>;
  return *pictures;
}
int32_t g_last_picture = 0;

OpenPicture *FindPicture(int64_t handle) {
  if (handle <= 0)
    return nullptr;
  auto it = OpenPictures().find(static_cast<int32_t>(handle));
  return it == OpenPictures().end() ? nullptr : &it->second;
}

// The active frame's pixels; empty for no picture or an unreadable one.
plat::PixelsView ActiveFrame(int64_t handle) {
  const OpenPicture *picture = FindPicture(handle);
  if (!picture || picture->active >= picture->image.frames.size())
    return {};
  return picture->image.frames[picture->active].pixels.view();
}

TGUID DimensionOf(const plat::gfx::Image &image) {
  return image.format == plat::gfx::ImageFormat::Gif ? kFrameDimensionTime : kFrameDimensionPage;
}

Filter FilterFor(bool high_speed) { return high_speed ? Filter::Nearest : Filter::Good; }

// The colours a picture is drawn with: the opacity matrix with the adjustment composed onto it.
plat::gfx::ColorMatrix AdjustedMatrix(float opacity, const TkpColorAdjust &adjust) {
  const plat::gfx::ColorMatrix m = plat::gfx::ColorMatrix::opacity(opacity);
  if (!adjust.Enabled)
    return m;
  return plat::gfx::adjust_matrix(m, adjust.Hue, adjust.Saturation, adjust.Brightness,
                                  adjust.Contrast);
}
float AdjustedGamma(const TkpColorAdjust &adjust) {
  return adjust.Enabled && adjust.Gamma != 100 ? adjust.Gamma / 100.0f : 1.0f;
}

// The whole pixels a source rectangle covers, inside the picture (empty for a rectangle that is
// not finite).
plat::IntRect SourcePixels(const RectF &src, plat::PixelsView picture) {
  auto within = [](double v, int limit) {
    return v > 0 ? static_cast<int>(std::min<double>(v, limit)) : 0; // NaN gives 0
  };
  return {within(std::floor(src.left), picture.width), within(std::floor(src.top), picture.height),
          within(std::ceil(src.right), picture.width),
          within(std::ceil(src.bottom), picture.height)};
}

plat::PixelsView SubView(plat::PixelsView picture, const plat::IntRect &r) {
  if (r.empty())
    return {};
  return {picture.data + static_cast<size_t>(r.top) * picture.stride + r.left, r.width(),
          r.height(), picture.stride};
}

// A picture as the canvas draws it: plainly, through the opacity, or through the colour matrix.
struct PictureDraw {
  plat::PixelsView pixels;
  RectF src, dst;
  float opacity = 1;
  const TkpColorAdjust *adjust = nullptr;
  Filter filter = Filter::Good;
  bool opaque = false; // every pixel has alpha 255
};

// Whether Bitmap drawn at Opacity may be copied rather than blended: asked only when it could
// be (the answer costs a scan whenever the pixels changed).
bool CopiesOpaque(const TkpBitmap *bitmap, float opacity, const TkpColorAdjust *adjust = nullptr) {
  return bitmap && opacity >= 1 && !(adjust && adjust->Enabled) && bitmap->IsOpaque();
}

void DrawPicture(plat::gfx::Painter *graphics, const PictureDraw &d) {
  if (!graphics || d.pixels.empty() || !(d.opacity > 0))
    return;
  // Only the source rectangle's pixels are sampled, its edges repeated: a part cut from a strip
  // or a nine-sliced picture shows nothing of its neighbours.
  const plat::IntRect part = SourcePixels(d.src, d.pixels);
  if (part.empty())
    return;
  const RectF src{d.src.left - part.left, d.src.top - part.top, d.src.right - part.left,
                  d.src.bottom - part.top};
  plat::gfx::ImageOptions options;
  options.filter = d.filter;
  options.edge = plat::gfx::Edge::Pad;
  if (d.adjust && d.adjust->Enabled) {
    options.color = AdjustedMatrix(d.opacity, *d.adjust);
    options.gamma = AdjustedGamma(*d.adjust);
  } else {
    options.opacity = std::min(d.opacity, 1.0f);
    options.opaque = d.opaque;
  }
  graphics->draw_image(SubView(d.pixels, part), src, d.dst, options);
}

// Fills Dst with the Src part of the picture repeated, its tiles anchored at Anchor (user
// space). The colours go through the opacity matrix and the adjustment, whatever the opacity.
void DrawTiles(plat::gfx::Painter *graphics, plat::PixelsView picture, const RectF &src,
               const RectF &dst, float opacity, const TkpColorAdjust &adjust, Filter filter,
               plat::gfx::PointF anchor) {
  if (!graphics || picture.empty())
    return;
  plat::PixelsView tile = SubView(picture, SourcePixels(src, picture));
  if (tile.empty())
    return;
  plat::PixelBuffer colored;
  plat::gfx::ImagePaint paint;
  if (!(opacity > 0))
    return;
  if (adjust.Enabled || opacity != 1) {
    colored = plat::gfx::copy_pixels(tile);
    plat::gfx::apply_color_matrix(plat::gfx::mutable_view(colored), AdjustedMatrix(opacity, adjust),
                                  AdjustedGamma(adjust));
    tile = colored.view();
  }
  paint.pixels = tile;
  paint.placement = plat::gfx::Affine::translation(anchor.x, anchor.y);
  paint.wrap = plat::gfx::Wrap::Tile;
  paint.filter = filter;
  graphics->fill_rect(dst, paint);
}

// The first picture of a file; empty when it is missing or unreadable.
plat::PixelBuffer LoadPicture(const WideString &file_name) {
  plat::gfx::Image image;
  if (!FileExistsWide(file_name) || !plat::gfx::load_image_file(WideToUtf8(file_name), image) ||
      image.frames.empty())
    return {};
  return std::move(image.frames.front().pixels);
}

// Source drawn over the bitmap's pixels, its Src part stretched into Dst.
void DrawInto(TkpBitmap &bitmap, plat::PixelsView source, const RectF &src, const RectF &dst,
              Filter filter) {
  if (source.empty() || src.width() <= 0 || src.height() <= 0)
    return;
  const double sx = dst.width() / src.width(), sy = dst.height() / src.height();
  plat::gfx::draw_pixels(bitmap.MutableView(), source,
                         {sx, 0, 0, sy, dst.left - src.left * sx, dst.top - src.top * sy}, filter,
                         1.0f, plat::gfx::Edge::None);
  bitmap.SetNeedUpdate(true);
}

} // namespace

void TkpCanvasGdiPlus::DrawBitmap(TkpBitmap *Bitmap, const TkpRect &SrcRect, const TkpRect &DstRect,
                                  float Opacity, bool HighSpeed) {
  DrawPicture(Graphics(),
              {PrepareBitmapImage(Bitmap), ToGdiPlusRect(SrcRect), ToGdiPlusRect(DstRect), Opacity,
               nullptr, FilterFor(HighSpeed), CopiesOpaque(Bitmap, Opacity)});
}

void TkpCanvasGdiPlus::DrawBitmapHigh(TkpBitmap *Bitmap, const TkpRect &SrcRect,
                                      const TkpRect &DstRect, float Opacity) {
  DrawPicture(Graphics(),
              {PrepareBitmapImage(Bitmap), ToGdiPlusRect(SrcRect), ToGdiPlusRect(DstRect), Opacity,
               nullptr, Filter::Bilinear, CopiesOpaque(Bitmap, Opacity)});
}

void TkpCanvasGdiPlus::DrawBitmapEx(TkpBitmap *Bitmap, const TkpRect &SrcRect,
                                    const TkpRect &DstRect, float Opacity,
                                    const TkpColorAdjust &Adjust, bool HighSpeed) {
  DrawPicture(Graphics(),
              {PrepareBitmapImage(Bitmap), ToGdiPlusRect(SrcRect), ToGdiPlusRect(DstRect), Opacity,
               &Adjust, FilterFor(HighSpeed), CopiesOpaque(Bitmap, Opacity, &Adjust)});
}

void TkpCanvasGdiPlus::DrawGpBitmap(uint32_t Image, const TkpRect &SrcRect, const TkpRect &DstRect,
                                    float Opacity, bool HighSpeed) {
  DrawPicture(Graphics(), {ActiveFrame(Image), ToGdiPlusRect(SrcRect), ToGdiPlusRect(DstRect),
                           Opacity, nullptr, FilterFor(HighSpeed)});
}

void TkpCanvasGdiPlus::DrawTileBitmap(TkpBitmap *Bitmap, const TkpRect &SrcRect,
                                      const TkpRect &DstRect, float Opacity,
                                      const TkpColorAdjust &Adjust, bool HighSpeed) {
  // The tiles start at the destination's top-left corner.
  DrawTiles(Graphics(), PrepareBitmapImage(Bitmap), ToGdiPlusRect(SrcRect), ToGdiPlusRect(DstRect),
            Opacity, Adjust, FilterFor(HighSpeed), {DstRect.Left, DstRect.Top});
}

void TkpCanvasGdiPlus::DrawThumbnail(TkpBitmap *Bitmap, float Width, float) {
  plat::gfx::Painter *graphics = Graphics();
  const plat::PixelsView pixels = PrepareBitmapImage(Bitmap);
  if (!graphics || !this->Bitmap() || pixels.empty() || !std::isfinite(Width))
    return;
  const double s = Width / pixels.width;
  graphics->prepend_transform(plat::gfx::Affine::scaling(s, s)); // stays, as the system's did
  const RectF whole{0, 0, static_cast<double>(pixels.width), static_cast<double>(pixels.height)};
  DrawPicture(graphics, {pixels, whole, whole, 1, nullptr, Filter::Good});
}

void TkpCanvasGdiPlus::FlipBitmap(int32_t Kind, float Offset) {
  plat::gfx::Painter *graphics = Graphics();
  TkpBitmap *bitmap = this->Bitmap();
  const plat::PixelsView pixels = PrepareBitmapImage(bitmap);
  if (!graphics || pixels.empty() || !std::isfinite(Offset))
    return;
  // The upper rows, turned, are drawn again lower down: a reflection. The rows are copied
  // before the bitmap is cleared, and never more rows than the bitmap has.
  const int rows = static_cast<int>(std::min<int64_t>(
      pixels.height, Round((pixels.height + static_cast<double>(Offset) - 4) / 2)));
  if (rows <= 0)
    return;
  const plat::PixelBuffer flipped = plat::gfx::rotate_flip(
      SubView(pixels, {0, 0, pixels.width, rows}), static_cast<plat::gfx::RotateFlip>(Kind));
  graphics->clear(0);
  const double top = rows - Offset + 3;
  DrawPicture(graphics, {flipped.view(),
                         {0, 0, double(flipped.width), double(flipped.height)},
                         {0, top, double(flipped.width), top + flipped.height},
                         1,
                         nullptr,
                         Filter::Good});
}

// --- strips ---------------------------------------------------------------------------------

void TkpCanvasGdiPlus::LoadListPicFormFile(std::span<TkpBitmap *const> Bitmaps, int32_t Count,
                                           const std::string &FileName) {
  if (Count < 1)
    return;
  plat::PixelBuffer strip = LoadPicture(Utf8ToWide(FileName));
  if (strip.empty())
    strip = plat::PixelBuffer(1, 2); // an empty picture: every frame is cut from it
  const int w = strip.width, h = strip.height;
  const bool side_by_side = h < w;
  const int frame_w = side_by_side ? std::max(1, static_cast<int>(Round(double(w) / Count))) : w;
  const int frame_h = side_by_side ? h : std::max(1, static_cast<int>(Round(double(h) / Count)));
  const int count = std::min<int64_t>(Count, static_cast<int64_t>(Bitmaps.size()));
  for (int i = 0; i < count; ++i) {
    TkpBitmap *bitmap = Bitmaps[static_cast<size_t>(i)];
    if (!bitmap)
      continue;
    bitmap->SetSize(frame_w, frame_h);
    const double x = side_by_side ? double(i) * frame_w : 0,
                 y = side_by_side ? 0 : double(i) * frame_h;
    DrawInto(*bitmap, strip.view(), {x, y, x + frame_w, y + frame_h},
             {0, 0, double(frame_w), double(frame_h)}, Filter::Nearest);
  }
}

void TkpCanvasGdiPlus::GetPicWH(const WideString &FileName, int32_t &Width, int32_t &Height) {
  Width = 0;
  Height = 0;
  plat::gfx::ImageInfo info;
  if (FileExistsWide(FileName) && plat::gfx::probe_image_file(WideToUtf8(FileName), info)) {
    Width = info.width;
    Height = info.height;
  }
}

void TkpCanvasGdiPlus::LoadListPicFromStrings(TkpBitmap *&Bitmap, TkpWideStrings *Files,
                                              bool Mirror) {
  if (!Bitmap || !Files || Files->GetCount() == 0)
    return;
  const int count = Files->GetCount();
  if (count == 1) {
    if (FileExistsWide(Files->Get(0)))
      Bitmap->LoadFromFile(Files->Get(0));
    return;
  }
  const plat::PixelBuffer first = LoadPicture(Files->Get(0));
  const int w = first.width, h = first.height;
  if (w <= 0 || h <= 0 || (w <= 1 && h <= 1) || int64_t{w} * count > plat::gfx::kMaxImageSide)
    return;
  Bitmap->SetSize(count * w, h);
  for (int i = 0; i < count; ++i) {
    plat::PixelBuffer picture = i == 0 ? first : LoadPicture(Files->Get(i));
    if (picture.empty())
      continue; // a missing file leaves its frame as it is
    if (Mirror)
      plat::gfx::mirror_rows(plat::gfx::mutable_view(picture));
    DrawInto(*Bitmap, picture.view(), {0, 0, double(picture.width), double(picture.height)},
             {double(i) * w, 0, double(i + 1) * w, double(h)}, Filter::Good);
  }
}

// --- multi-frame pictures -------------------------------------------------------------------

int32_t TkpCanvasGdiPlus::GifCreate(const std::string &FileName) {
  if (FileName.empty() || g_last_picture == INT32_MAX)
    return 0;
  OpenPicture picture;
  // An unreadable file still gives a handle; its size reads 0.
  plat::gfx::load_image_file(FileName, picture.image);
  const int32_t handle = ++g_last_picture;
  OpenPictures().emplace(handle, std::move(picture));
  return handle;
}

void TkpCanvasGdiPlus::GifFree(int32_t Image) {
  if (Image > 0)
    OpenPictures().erase(Image);
}

float TkpCanvasGdiPlus::GifWidth(int32_t Image) {
  const OpenPicture *picture = FindPicture(Image);
  return picture ? static_cast<float>(picture->image.width()) : 0.0f;
}

float TkpCanvasGdiPlus::GifHeight(int32_t Image) {
  const OpenPicture *picture = FindPicture(Image);
  return picture ? static_cast<float>(picture->image.height()) : 0.0f;
}

bool TkpCanvasGdiPlus::GifSetFrameDimensionInfo(int32_t Image, TGUID &Dimension, bool &IsTime,
                                                int32_t &FrameCount) {
  const OpenPicture *picture = FindPicture(Image);
  if (!picture || picture->image.empty())
    return false;
  Dimension = DimensionOf(picture->image);
  IsTime = Dimension == kFrameDimensionTime;
  FrameCount = static_cast<int32_t>(picture->image.frames.size());
  return true;
}

void TkpCanvasGdiPlus::GifSelectActiveFrame(int32_t Image, const TGUID &Dimension, uint32_t Index) {
  OpenPicture *picture = FindPicture(Image);
  if (picture && Dimension == DimensionOf(picture->image) && Index < picture->image.frames.size())
    picture->active = Index;
}

void TkpCanvasGdiPlus::GifSetDefaultDelays(int32_t Image, int32_t *Delays, int32_t Count) {
  const OpenPicture *picture = FindPicture(Image);
  // Only animations carry frame delays; never more are written than the picture holds.
  if (!picture || !Delays || picture->image.format != plat::gfx::ImageFormat::Gif)
    return;
  const size_t count = std::min<size_t>(std::max(Count, 0), picture->image.frames.size());
  for (size_t i = 0; i < count; ++i)
    Delays[i] = picture->image.frames[i].delay_ms;
}

void TkpCanvasGdiPlus::GifDrawBitmapEx(int32_t Image, const TkpRect &SrcRect,
                                       const TkpRect &DstRect, float Opacity,
                                       const TkpColorAdjust &Adjust, bool HighSpeed) {
  DrawPicture(Graphics(), {ActiveFrame(Image), ToGdiPlusRect(SrcRect), ToGdiPlusRect(DstRect),
                           Opacity, &Adjust, FilterFor(HighSpeed)});
}

void TkpCanvasGdiPlus::GifDrawTileBitmap(int32_t Image, const TkpRect &SrcRect,
                                         const TkpRect &DstRect, float Opacity,
                                         const TkpColorAdjust &Adjust, bool HighSpeed) {
  // These tiles are anchored at the canvas's origin, not at the destination.
  DrawTiles(Graphics(), ActiveFrame(Image), ToGdiPlusRect(SrcRect), ToGdiPlusRect(DstRect), Opacity,
            Adjust, FilterFor(HighSpeed), {0, 0});
}
