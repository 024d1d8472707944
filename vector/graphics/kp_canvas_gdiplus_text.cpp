// TkpCanvasGdiPlus: text and fonts. Text is laid out, measured, drawn and outlined through the
// raster layer's one text layout (platform/gfx/text_layout.h), so it lands exactly where it was
// measured; trimming and direction are applied there.
#include "vector/graphics/kp_canvas_gdiplus.h"

#include "rtl/streams.h"
#include "rtl/text.h"
#include "util/file_utils.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_caption_cache.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_wide_string_list.h"

#include "platform/gfx/font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

using plat::gfx::FontSpec;
using plat::gfx::RectF;
using plat::gfx::TextFormat;

// String-format flags the callers pass.
constexpr int32_t kFormatRightToLeft = 0x1;
constexpr int32_t kFormatVertical = 0x2;
constexpr int32_t kFormatMeasureTrailingSpaces = 0x800;
constexpr int32_t kFormatNoWrap = 0x1000;

// Fonts added at run time, index for index: the lower-cased file name (without folder) and the
// family recorded for it. They live as long as the program, as the fonts do.
TkpWideStringList &PrivateFontList() {
  static auto *list = new TkpWideStringList;
  return *list;
}
TkpWideStringList &PrivateFontNameList() {
  static auto *list = new TkpWideStringList;
  return *list;
}

// Font lookups go to fontconfig, which is slow compared to laying out a caption; painting code
// changes the font before every caption, so answers are kept until fonts are added.
struct FontCache {
  std::map<std::string, std::string> families;
  std::map<std::pair<std::string, int>, bool> styles;
};
FontCache &Cache() {
  static FontCache cache;
  return cache;
}
void ForgetFontLookups() { Cache() = {}; }

const std::string &ResolvedFamily(const std::string &family) {
  auto &families = Cache().families;
  auto it = families.find(family);
  if (it == families.end())
    it = families.emplace(family, plat::gfx::resolve_font_family(family)).first;
  return it->second;
}

bool StyleOffered(const std::string &family, int style) {
  auto &styles = Cache().styles;
  const auto key = std::make_pair(family, style);
  auto it = styles.find(key);
  if (it == styles.end())
    it = styles.emplace(key, plat::gfx::font_style_available(family, style)).first;
  return it->second;
}

// The face style bits the font is drawn in: Bold 1, Italic 2, Underline 4, Strikeout 8.
int FontStyleToGdiPlus(const TkpFont &font) {
  return static_cast<int>(font.DrawnStyles() & 0xF); // the set's bits have the same values
}

// The style a text is drawn in: the font's own when the family offers it, else the first style
// number from 0 to Last that it offers, else the font's own anyway.
int MadeStyle(const std::string &family, int style, int last) {
  if (StyleOffered(family, style))
    return style;
  for (int s = 0; s <= last; ++s)
    if (StyleOffered(family, s))
      return s;
  return style;
}

plat::gfx::TextAlign ToAlign(TkpTextAlign align) {
  switch (align) {
  case plTextAlignNear:
    return plat::gfx::TextAlign::Near;
  case plTextAlignFar:
    return plat::gfx::TextAlign::Far;
  default:
    return plat::gfx::TextAlign::Center;
  }
}

TextFormat MakeFormat(bool word_wrap, TkpTextAlign align, TkpTextAlign line_align) {
  TextFormat format;
  format.wrap = word_wrap;
  format.align = ToAlign(align);
  format.line_align = ToAlign(line_align);
  format.measure_trailing_spaces = !word_wrap;
  return format;
}

// The string formats of the richer operations: Trimming and the format flags on top.
TextFormat MakeFormatEx(bool word_wrap, TkpTextAlign align, TkpTextAlign line_align,
                        TkpStringTrimming trimming, int32_t flags) {
  TextFormat format = MakeFormat(word_wrap, align, line_align);
  if (trimming >= xstNone && trimming <= xstEllipsisPath)
    format.trimming = static_cast<plat::gfx::TextTrimming>(trimming);
  if (flags > 0) {
    format.wrap = format.wrap && !(flags & kFormatNoWrap);
    format.measure_trailing_spaces =
        format.measure_trailing_spaces || (flags & kFormatMeasureTrailingSpaces);
    format.right_to_left = flags & kFormatRightToLeft;
  }
  return format;
}

bool IsVertical(int32_t flags) { return flags > 0 && (flags & kFormatVertical); }

// Vertical text is laid out in a box turned a quarter clockwise: its lines run down the page and
// follow each other from right to left. The layout box has the page box's sides exchanged and
// this transform puts it back onto the page box.
RectF VerticalLayoutBox(const RectF &box) { return {0, 0, box.height(), box.width()}; }
plat::gfx::Affine VerticalToPage(const RectF &box) { return {0, 1, -1, 0, box.right, box.top}; }
RectF VerticalToPage(const RectF &box, const RectF &r) {
  return {box.right - r.bottom, box.top + r.left, box.right - r.top, box.top + r.right};
}

uint32_t ScaledColor(uint32_t color, float opacity) { return plOpacity(color, opacity); }

// Whether a colour still shows something at this opacity.
bool Shows(uint32_t color, float opacity) { return opacity * (color >> 24) / 255.0f > 0; }

// The font text is drawn and measured with: em size in pixels from Font.Size (points at the
// surface's resolution, which makes the same number), the style the family offers.
FontSpec MadeFont(const std::string &family, const TkpFont &font, float dpi_factor,
                  int last_style) {
  return {family, font.Size() * dpi_factor,
          MadeStyle(family, FontStyleToGdiPlus(font), last_style)};
}

TkpRect ToTkpRect(const RectF &r) {
  return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
          static_cast<float>(r.bottom)};
}

} // namespace

void TkpCanvasGdiPlus::FontChanged() {
  const TkpFont *font = Font();
  if (!font)
    return;
  std::string family = font->Family();
  if (TkpPrivateFont *private_font = font->PrivateFontEnabled() ? font->PrivateFont() : nullptr;
      private_font && FileExistsWide(private_font->Src())) {
    LoadFontFromFile(private_font->Src());
    family = private_font->Family();
  }
  // A family fontconfig does not know resolves to the generic sans-serif one.
  m_font_family = ResolvedFamily(family);
  m_text_rendering_hint = font->ClearType() ? 5 : 4;
}

bool TkpCanvasGdiPlus::LoadFontFromStream(TStream *Stream) {
  if (!Stream)
    return false;
  const int64_t size = Stream->Size();
  if (size <= 0 || size > (int64_t{64} << 20))
    return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  Stream->SetPosition(0);
  if (Stream->Read(bytes.data(), static_cast<int32_t>(size)) != size)
    return false;
  if (plat::gfx::add_font_data(bytes))
    ForgetFontLookups();
  return false;
}

bool TkpCanvasGdiPlus::LoadFontFromFile(const WideString &FileName) {
  if (!FileExistsWide(FileName))
    return false;
  TkpPrivateFont *private_font = Font() ? Font()->PrivateFont() : nullptr;
  if (!private_font)
    return false;
  const WideString key = WideLowerCase(Trim(ExtractFileName(FileName)));
  const int index = PrivateFontList().IndexOf(key);
  if (index >= 0) {
    private_font->SetFamily(WideToUtf8(PrivateFontNameList().Get(index)));
    return true;
  }
  PrivateFontList().Add(key);
  if (private_font->Family().empty()) {
    WideString family;
    GetPrivateFontFamily(FileName, family);
    private_font->SetFamily(WideToUtf8(family));
  }
  PrivateFontNameList().Add(Utf8ToWide(private_font->Family()));
  const bool added = plat::gfx::add_font_file(WideToUtf8(FileName));
  ForgetFontLookups();
  return added;
}

void TkpCanvasGdiPlus::GetPrivateFontFamily(const WideString &FileName, WideString &Family) {
  const std::vector<std::string> families = plat::gfx::font_file_families(WideToUtf8(FileName));
  Family = Utf8ToWide(families.empty() || families.back().empty() ? kDefaultFontFamily
                                                                  : families.back());
}

void TkpCanvasGdiPlus::FillText(const TkpRect &Rect, const TkpRect &, const WideString &Text,
                                bool WordWrap, float Opacity, TkpTextAlign TextAlign,
                                TkpTextAlign VTextAlign) {
  plat::gfx::Painter *graphics = Graphics();
  if (!graphics || Text.empty() || !Fill() || Fill()->Style() == plBrushNone)
    return;
  TextFormat format = MakeFormat(WordWrap, TextAlign, VTextAlign);
  format.measure_trailing_spaces = false;
  // A fully opaque text is drawn at 0.99, as the system always did.
  PrepareFillBrush(Rect, Opacity == 1.0f ? 0.99f : Opacity);
  if (!m_fill_brush)
    return;
  const RectF box = ToGdiPlusRect(Rect);
  if (!std::isfinite(box.left) || !std::isfinite(box.top) || !std::isfinite(box.right) ||
      !std::isfinite(box.bottom))
    return;
  plat::gfx::PointF offset;
  const plat::gfx::TextLayout &layout = KeptTextLayout(
      WideToUtf8(Text), MadeFont(m_font_family, *Font(), m_dpi_factor, 5), box, format, offset);
  graphics->fill_text(layout, *m_fill_brush, offset);
}

namespace {

bool SameFormat(const TextFormat &a, const TextFormat &b) {
  return a.wrap == b.wrap && a.align == b.align && a.line_align == b.line_align &&
         a.trimming == b.trimming && a.measure_trailing_spaces == b.measure_trailing_spaces &&
         a.right_to_left == b.right_to_left;
}

// Where Box sits within its first pixel (exact for any finite value).
plat::gfx::PointF PixelFraction(const RectF &box) {
  return {box.left - std::floor(box.left), box.top - std::floor(box.top)};
}

constexpr size_t kKeptTexts = 16;

} // namespace

const plat::gfx::TextLayout &
TkpCanvasGdiPlus::KeptTextLayout(const std::string &utf8, const FontSpec &font, const RectF &box,
                                 const TextFormat &format, plat::gfx::PointF &offset) {
  // A layout moved by whole pixels draws what the moved box lays out; equal sizes and equal
  // fractions make the move whole.
  const plat::gfx::PointF fraction = PixelFraction(box);
  auto same = [&](const KeptText &kept) {
    const RectF &b = kept.layout.box();
    return kept.utf8 == utf8 && b.width() == box.width() && b.height() == box.height() &&
           PixelFraction(b) == fraction && kept.font == font && SameFormat(kept.format, format);
  };
  auto found = std::find_if(m_kept_texts.begin(), m_kept_texts.end(), same);
  if (found == m_kept_texts.end()) {
    if (m_kept_texts.size() >= kKeptTexts)
      m_kept_texts.pop_back();
    m_kept_texts.insert(
        m_kept_texts.begin(),
        KeptText{utf8, font, format, plat::gfx::TextLayout(utf8, font, box, format)});
  } else if (found != m_kept_texts.begin()) {
    std::rotate(m_kept_texts.begin(), found, found + 1);
  }
  const RectF &kept_box = m_kept_texts.front().layout.box();
  offset = {box.left - kept_box.left, box.top - kept_box.top};
  return m_kept_texts.front().layout;
}

void TkpCanvasGdiPlus::CalcTextRect(TkpRect &Rect, const TkpRect &Rect2, const WideString &Text,
                                    bool WordWrap, TkpTextAlign TextAlign,
                                    TkpTextAlign VTextAlign) {
  CalcTextRectEx(Rect, Rect2, Text, WordWrap, TextAlign, VTextAlign, xstNone, 0);
}

void TkpCanvasGdiPlus::CalcTextRectEx(TkpRect &Rect, const TkpRect &, const WideString &Text,
                                      bool WordWrap, TkpTextAlign TextAlign,
                                      TkpTextAlign VTextAlign, TkpStringTrimming Trimming,
                                      int32_t FormatFlags) {
  // Without wrapping the layout has no width: one line without a width limit.
  if (!WordWrap)
    Rect.Right = Rect.Left;
  if (Text.empty() || !Font())
    return;
  TextFormat format = MakeFormatEx(WordWrap, TextAlign, VTextAlign, Trimming, FormatFlags);
  format.measure_trailing_spaces = true;
  const RectF box = ToGdiPlusRect(Rect);
  const std::string utf8 = WideToUtf8(Text);
  if (IsVertical(FormatFlags)) {
    Rect = ToTkpRect(VerticalToPage(
        box, plat::gfx::measure_text(utf8, MadeFont(m_font_family, *Font(), m_dpi_factor, 5),
                                     VerticalLayoutBox(box), format)));
    return;
  }
  Rect = ToTkpRect(plat::gfx::measure_text(utf8, MadeFont(m_font_family, *Font(), m_dpi_factor, 5),
                                           box, format));
}

namespace {

// The look of one caption beyond its text and font: what FillTextEx draws and in which colours.
struct CaptionLook {
  uint32_t fill = 0;
  bool outline = false, outline_under = false, halo = false, shadow = false;
  float outline_width = 0, halo_offset = 0, shadow_x = 0, shadow_y = 0;
  uint32_t outline_color = 0, halo_color = 0, shadow_color = 0;
};

// Draws a laid-out caption: the outline under it, the halo's eight copies, the shadow, the face
// in Fill and the outline over it, each as the caller asked.
void DrawCaption(plat::gfx::Painter &graphics, const plat::gfx::TextLayout &text,
                 const plat::gfx::Paint &fill, const CaptionLook &look) {
  auto stroke_outline = [&] {
    plat::gfx::Pen pen;
    pen.width = look.outline_width;
    graphics.stroke_path(plat::gfx::text_outline(text), pen,
                         plat::gfx::SolidPaint{look.outline_color});
  };
  if (look.outline && look.outline_under)
    stroke_outline();
  if (look.halo) {
    const double d = look.halo_offset;
    const plat::gfx::SolidPaint halo{look.halo_color};
    for (auto [dx, dy] :
         {std::pair{d, d}, {-d, -d}, {d, -d}, {-d, d}, {0.0, d}, {0.0, -d}, {d, 0.0}, {-d, 0.0}})
      graphics.fill_text(text, halo, {dx, dy});
  }
  if (look.shadow)
    graphics.fill_text(text, plat::gfx::SolidPaint{look.shadow_color},
                       {look.shadow_x, look.shadow_y});
  graphics.fill_text(text, fill);
  if (look.outline && !look.outline_under)
    stroke_outline();
}

// A caption's picture composed from the coverage of its text: the halo (eight copies moved by
// Halo in whole pixels), the shadow (moved by Shadow) and the face, each blended over what lies
// below as drawing them one by one would. Mask holds the text's coverage in its alpha, Border
// pixels wider than the picture on every side, so every moved copy reads inside it.
struct CaptionLayers {
  bool halo = false, shadow = false;
  int halo_x = 0, halo_y = 0, shadow_x = 0, shadow_y = 0;
  uint32_t halo_color = 0, shadow_color = 0, face_color = 0;
};

// Rows are worked on in blocks of kBlock pixels (the buffers are padded to whole blocks) with
// vector arithmetic, made twice: for processors with AVX2 (one register per block) and for any.
// Neither contracts a multiply and an add, so both give the same bits.
constexpr int kBlock = 8;
using Block = float __attribute__((vector_size(kBlock * sizeof(float))));
using IntBlock = int32_t __attribute__((vector_size(kBlock * sizeof(int32_t))));
using WordBlock = uint32_t __attribute__((vector_size(kBlock * sizeof(uint32_t))));

__attribute__((target_clones("avx2", "default"))) void ComposeCaption(plat::PixelBuffer &picture,
                                                                      const plat::PixelBuffer &mask,
                                                                      int border,
                                                                      const CaptionLayers &layers) {
  const int width = picture.width, height = picture.height;
  const int blocks = (width + kBlock - 1) / kBlock, padded = blocks * kBlock;
  const int stride = mask.width + kBlock;
  auto alpha_of = [](uint32_t argb) { return float(argb >> 24) / 255.0f; };
  // Scratch rows kept by the thread between captions, so a page of them allocates nothing here;
  // they grow to the largest caption drawn (a picture is at most 512 x 512 pixels).
  thread_local std::vector<float> cover, keep;
  thread_local std::vector<uint32_t> line;
  // The text's coverage, 0..1, over the whole mask.
  cover.resize(size_t(stride) * mask.height);
  for (int y = 0; y < mask.height; ++y) {
    const uint32_t *__restrict source = mask.pixels.data() + size_t(y) * mask.width;
    float *__restrict target = cover.data() + size_t(y) * stride;
    int x = 0;
    for (; x + kBlock <= mask.width; x += kBlock) {
      WordBlock words;
      std::memcpy(&words, source + x, sizeof words);
      const Block v = __builtin_convertvector((IntBlock)(words >> 24), Block) * (1.0f / 255.0f);
      std::memcpy(target + x, &v, sizeof v);
    }
    for (; x < mask.width; ++x)
      target[x] = float(source[x] >> 24) * (1.0f / 255.0f);
    std::fill(target + mask.width, target + stride, 0.0f); // the padding reads as no text
  }
  // The coverage moved by (Dx, Dy), row Y of the picture.
  auto row = [&](int y, int dx, int dy) {
    return cover.data() + size_t(y + border - dy) * stride + border - dx;
  };
  // What is left of the transparent start after the halo's copies: they share one colour, so
  // their blend is that colour at 1 - keep.
  if (!layers.halo) {
    keep.assign(size_t(padded) * height, 1.0f);
  } else {
    keep.resize(size_t(padded) * height); // every block is written below
    const float halo_alpha = alpha_of(layers.halo_color);
    const int hx = layers.halo_x, hy = layers.halo_y;
    const int offsets[8][2] = {{hx, hy}, {-hx, -hy}, {hx, -hy}, {-hx, hy},
                               {0, hy},  {0, -hy},   {hx, 0},   {-hx, 0}};
    // All eight copies in one pass over each block, multiplied in the same order as one copy
    // after another would be, so the result is the same to the bit.
    for (int y = 0; y < height; ++y) {
      const float *copies[8];
      for (int i = 0; i < 8; ++i)
        copies[i] = row(y, offsets[i][0], offsets[i][1]);
      float *k = keep.data() + size_t(y) * padded;
      for (int x = 0; x < padded; x += kBlock) {
        Block kept = Block{} + 1.0f;
        for (const float *copy : copies) {
          Block m;
          std::memcpy(&m, copy + x, sizeof m);
          kept *= 1.0f - halo_alpha * m;
        }
        std::memcpy(k + x, &kept, sizeof kept);
      }
    }
  }
  struct Colour {
    float a, r, g, b;
  };
  auto colour = [&](uint32_t argb) {
    return Colour{alpha_of(argb), float(argb >> 16 & 0xFF), float(argb >> 8 & 0xFF),
                  float(argb & 0xFF)};
  };
  const Colour halo = colour(layers.halo_color), face = colour(layers.face_color);
  Colour shadow = colour(layers.shadow_color);
  if (!layers.shadow)
    shadow.a = 0;
  const int sx = layers.shadow ? layers.shadow_x : 0, sy = layers.shadow ? layers.shadow_y : 0;
  line.resize(size_t(padded));
  for (int y = 0; y < height; ++y) {
    const float *__restrict k = keep.data() + size_t(y) * padded;
    const float *__restrict s = row(y, sx, sy);
    const float *__restrict f = row(y, 0, 0);
    uint32_t *__restrict out = line.data();
    for (int x = 0; x < padded; x += kBlock) {
      Block left_block, shadow_block, face_block;
      std::memcpy(&left_block, k + x, sizeof left_block);
      std::memcpy(&shadow_block, s + x, sizeof shadow_block);
      std::memcpy(&face_block, f + x, sizeof face_block);
      // Premultiplied: the halo, then the shadow and the face each blended over it.
      Block a = 1.0f - left_block;
      Block r = halo.r * a, g = halo.g * a, b = halo.b * a;
      const Block as = shadow.a * shadow_block, rs = 1.0f - as;
      a = as + a * rs, r = shadow.r * as + r * rs, g = shadow.g * as + g * rs,
      b = shadow.b * as + b * rs;
      const Block af = face.a * face_block, rf = 1.0f - af;
      a = af + a * rf, r = face.r * af + r * rf, g = face.g * af + g * rf, b = face.b * af + b * rf;
      // Rounded, no colour above its alpha; every value lies in 0..255.5, so it is truncated
      // through int32_t.
      const Block alpha = a * 255.0f + 0.5f;
      r += 0.5f, g += 0.5f, b += 0.5f;
      r = alpha < r ? alpha : r, g = alpha < g ? alpha : g, b = alpha < b ? alpha : b;
      const WordBlock word = (WordBlock) __builtin_convertvector(alpha, IntBlock) << 24 |
                             (WordBlock) __builtin_convertvector(r, IntBlock) << 16 |
                             (WordBlock) __builtin_convertvector(g, IntBlock) << 8 |
                             (WordBlock) __builtin_convertvector(b, IntBlock);
      std::memcpy(out + x, &word, sizeof word);
    }
    std::copy(line.begin(), line.begin() + width, picture.pixels.begin() + size_t(y) * width);
  }
}

// Whether V is a whole number (of a sensible size); its value in Whole.
bool WholeNumber(double v, int &whole) {
  const double rounded = std::nearbyint(v);
  if (!(std::fabs(v - rounded) < 1e-6 && std::fabs(rounded) < 1024))
    return false;
  whole = static_cast<int>(rounded);
  return true;
}

// Appends the bytes of each value (scalars only, so no padding enters the key).
template <class... T> void AppendKey(std::string &key, const T &...values) {
  (key.append(reinterpret_cast<const char *>(&values), sizeof values), ...);
}

// Pictures of this many surface pixels or more are drawn directly every time.
constexpr double kMaxCaptionPixels = 512.0 * 512.0;

} // namespace

void TkpCanvasGdiPlus::FillTextEx(const TkpRect &Rect, const TkpRect &, const WideString &Text,
                                  bool WordWrap, float Opacity, TkpTextAlign TextAlign,
                                  TkpTextAlign VTextAlign, TkpStringTrimming Trimming,
                                  int32_t FormatFlags, bool Outline, float OutlineWidth,
                                  uint32_t OutlineColor, bool OutlineUnder, bool Halo,
                                  float HaloOffset, uint32_t HaloColor, bool Shadow, float ShadowX,
                                  float ShadowY, uint32_t ShadowColor) {
  plat::gfx::Painter *graphics = Graphics();
  if (!graphics || Text.empty() || !Fill() || Fill()->Style() == plBrushNone)
    return;
  const TextFormat format = MakeFormatEx(WordWrap, TextAlign, VTextAlign, Trimming, FormatFlags);
  const FontSpec font = MadeFont(m_font_family, *Font(), m_dpi_factor, 4);
  plat::gfx::Painter::AutoRestore restore(*graphics);
  RectF box = ToGdiPlusRect(Rect);
  if (IsVertical(FormatFlags)) {
    graphics->prepend_transform(VerticalToPage(box));
    box = VerticalLayoutBox(box);
  }
  PrepareFillBrush(ToTkpRect(box), Opacity == 1.0f ? 0.99f : Opacity);
  if (!m_fill_brush)
    return;
  const plat::gfx::Paint fill = *m_fill_brush;
  CaptionLook look;
  look.outline = Outline && (!OutlineUnder || Shows(OutlineColor, Opacity));
  look.outline_under = OutlineUnder;
  look.outline_width = OutlineWidth;
  look.outline_color = ScaledColor(OutlineColor, Opacity);
  look.halo = Halo && Shows(HaloColor, Opacity);
  look.halo_offset = HaloOffset;
  look.halo_color = ScaledColor(HaloColor, Opacity);
  look.shadow = Shadow;
  look.shadow_x = ShadowX;
  look.shadow_y = ShadowY;
  look.shadow_color = ScaledColor(ShadowColor, Opacity);

  // A caption with a halo or a shadow in a solid colour, drawn without turning, is drawn from its
  // kept picture; anything else is drawn directly.
  const plat::gfx::Affine &m = graphics->transform();
  const auto *solid = std::get_if<plat::gfx::SolidPaint>(&fill);
  if (!(look.halo || look.shadow) || !solid || m.m12 != 0 || m.m21 != 0 || !(m.m11 > 0) ||
      !(m.m22 > 0)) {
    DrawCaption(*graphics, plat::gfx::TextLayout(WideToUtf8(Text), font, box, format), fill, look);
    return;
  }
  // The box's origin on the surface: its whole pixel places the picture, its fraction is part of
  // the look (glyphs are placed on the surface's pixel grid).
  const double x0 = box.left * m.m11 + m.dx, y0 = box.top * m.m22 + m.dy;
  const double ix = std::floor(x0), iy = std::floor(y0);
  const double fx = x0 - ix, fy = y0 - iy;
  const double box_width = box.width(), box_height = box.height();
  const int style = font.style;
  const int32_t flags[] = {format.wrap,
                           static_cast<int32_t>(format.align),
                           static_cast<int32_t>(format.line_align),
                           static_cast<int32_t>(format.trimming),
                           format.measure_trailing_spaces,
                           format.right_to_left,
                           look.outline,
                           look.outline_under,
                           look.halo,
                           look.shadow};
  std::string &key = m_caption_key; // kept, so a warm canvas allocates nothing for it
  key.clear();
  AppendKey(key, flags, font.size_px, style, box_width, box_height, m.m11, m.m22, fx, fy,
            solid->argb, look.outline_width, look.outline_color, look.halo_offset, look.halo_color,
            look.shadow_x, look.shadow_y, look.shadow_color);
  key += font.family;
  key += '\0';
  key.append(reinterpret_cast<const char *>(Text.data()), Text.size() * sizeof(char16_t));
  if (!m_captions)
    m_captions = std::make_unique<TkpCaptionCache>();
  const TkpCaptionCache::Picture *picture = m_captions->Find(key);
  if (!picture) {
    const plat::gfx::TextLayout text(WideToUtf8(Text), font, box, format);
    // Room around the laid-out text for overhanging glyphs and for every copy of it.
    const RectF bounds = text.bounds();
    const double reach = font.size_px * 0.25 + 1 + (look.halo ? std::fabs(look.halo_offset) : 0) +
                         (look.shadow ? std::max(std::fabs(ShadowX), std::fabs(ShadowY)) : 0) +
                         (look.outline ? std::fabs(OutlineWidth) : 0);
    const double left = std::floor((bounds.left - reach) * m.m11 + m.dx) - ix;
    const double top = std::floor((bounds.top - reach) * m.m22 + m.dy) - iy;
    const double right = std::ceil((bounds.right + reach) * m.m11 + m.dx) - ix;
    const double bottom = std::ceil((bounds.bottom + reach) * m.m22 + m.dy) - iy;
    const double width = right - left, height = bottom - top;
    if (!(width > 0 && height > 0 && width * height < kMaxCaptionPixels)) {
      DrawCaption(*graphics, text, fill, look);
      return;
    }
    TkpCaptionCache::Picture made;
    made.pixels = plat::PixelBuffer(static_cast<int>(width), static_cast<int>(height));
    made.left = static_cast<int>(left);
    made.top = static_cast<int>(top);
    // Without an outline and with copies moved by whole pixels the text is drawn once, as a
    // coverage mask, and the layers are blended from it; otherwise each is drawn.
    CaptionLayers layers;
    layers.halo = look.halo;
    layers.shadow = look.shadow;
    layers.halo_color = look.halo_color;
    layers.shadow_color = look.shadow_color;
    layers.face_color = solid->argb;
    const bool from_mask = !look.outline &&
                           (!look.halo || (WholeNumber(look.halo_offset * m.m11, layers.halo_x) &&
                                           WholeNumber(look.halo_offset * m.m22, layers.halo_y))) &&
                           (!look.shadow || (WholeNumber(ShadowX * m.m11, layers.shadow_x) &&
                                             WholeNumber(ShadowY * m.m22, layers.shadow_y)));
    const int border = from_mask ? std::max({std::abs(layers.halo_x), std::abs(layers.halo_y),
                                             std::abs(layers.shadow_x), std::abs(layers.shadow_y)})
                                 : 0;
    plat::PixelBuffer mask;
    if (from_mask)
      mask = plat::PixelBuffer(made.pixels.width + 2 * border, made.pixels.height + 2 * border);
    const std::unique_ptr<plat::gfx::Painter> into =
        plat::gfx::make_painter(plat::gfx::mutable_view(from_mask ? mask : made.pixels));
    if (!into) {
      DrawCaption(*graphics, text, fill, look);
      return;
    }
    into->set_transform({m.m11, 0, 0, m.m22, m.dx - ix - left + border, m.dy - iy - top + border});
    if (from_mask) {
      into->fill_text(text, plat::gfx::SolidPaint{0xFFFFFFFF});
      ComposeCaption(made.pixels, mask, border, layers);
    } else {
      DrawCaption(*into, text, fill, look);
    }
    picture = m_captions->Add(key, std::move(made));
    if (!picture) {
      DrawCaption(*graphics, text, fill, look);
      return;
    }
  }
  const plat::PixelsView pixels = picture->pixels.view();
  const RectF whole{0, 0, static_cast<double>(pixels.width), static_cast<double>(pixels.height)};
  graphics->set_transform(plat::gfx::Affine::translation(ix + picture->left, iy + picture->top));
  plat::gfx::ImageOptions copy;
  copy.filter = plat::gfx::Filter::Nearest;
  graphics->draw_image(pixels, whole, whole, copy);
}

void TkpCanvasGdiPlus::FreeCaptionPictures() {
  if (m_captions)
    m_captions->Clear();
}

bool TkpCanvasGdiPlus::TextToPath(TkpPathData *Path, const TkpRect &Rect, const WideString &Text,
                                  bool WordWrap, TkpTextAlign TextAlign, TkpTextAlign VTextAlign) {
  if (!Path || Text.empty() || !Font())
    return false;
  const int style = FontStyleToGdiPlus(*Font());
  if (!StyleOffered(m_font_family, style))
    return false;
  Path->Clear();
  TextFormat format = MakeFormat(WordWrap, TextAlign, VTextAlign);
  // Outlines take the font size as the em height in world units.
  const FontSpec font{m_font_family, Font()->Size(), style};
  const plat::gfx::Path outline =
      plat::gfx::text_outline(WideToUtf8(Text), font, ToGdiPlusRect(Rect), format);
  auto point = [](const plat::gfx::PointF &p) {
    return TkpPoint{static_cast<float>(p.x), static_cast<float>(p.y)};
  };
  const auto points = outline.points();
  size_t at = 0;
  bool pending_move = false;
  plat::gfx::PointF move;
  for (plat::gfx::Path::Verb verb : outline.verbs()) {
    switch (verb) {
    case plat::gfx::Path::Verb::Move:
      // A figure starts where the last move points: closing a figure moves back to its start,
      // which the next figure's own move replaces.
      move = points[at++];
      pending_move = true;
      break;
    case plat::gfx::Path::Verb::Line:
    case plat::gfx::Path::Verb::Cubic:
      if (pending_move)
        Path->MoveTo(point(move)), pending_move = false;
      if (verb == plat::gfx::Path::Verb::Line) {
        Path->LineTo(point(points[at++]));
      } else {
        Path->CurveTo(point(points[at]), point(points[at + 1]), point(points[at + 2]));
        at += 3;
      }
      break;
    case plat::gfx::Path::Verb::Close:
      if (!pending_move)
        Path->ClosePath();
      break;
    }
  }
  return true;
}

void TkpCanvasGdiPlus::SetTextContrast(int32_t Value) { m_text_contrast = Value; }

void TkpCanvasGdiPlus::FreeTextGlobals() { ForgetFontLookups(); }
