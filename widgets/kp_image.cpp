/*
 * Loads a picture file into a bitmap and draws it placed, clipped, recoloured and masked. A new
 * source goes through SetSrc, which takes it at once or has ChangeSrc swap it between
 * BeginAnimateChange and EndAnimateChange; TakeSrc stores the name and LoadPicture reads the file,
 * then has the widget resize and repaint. Painting runs from PaintControl to DrawPicture, which
 * gets the place from GetImageRect, itself built on ContentSize and PlaceContent. TkeNumbImage
 * composes its text from a strip of cells into a temporary bitmap and hands that to the same
 * DrawPicture.
 */
#include "widgets/kp_image.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "util/file_utils.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_picture_helpers.h"
#include "widgets/kp_background_paint.h"
#include "widgets/kp_text.h"

#include <algorithm>
#include <charconv>

namespace {

// A name carrying this marker is loaded again even if it equals the current one. The marker and
// whatever follows it are cut off: "a.png<reload>" loads a.png.
constexpr std::u16string_view kReload = u"<reload>";

// The text before the reload marker, or all of it.
WideString BeforeMarker(const WideString &name) {
  const size_t at = name.find(kReload);
  return at == WideString::npos ? name : name.substr(0, at);
}

int32_t Truncated(float value) { return static_cast<int32_t>(Trunc(value)); }

} // namespace

// --- TkeImage ----------------------------------------------------------------------------------

TkeImage::TkeImage(TComponent *owner)
    : TkpControlAdv(owner), m_stretch_margins(MakeOwned<TkpBounds>()),
      m_colorize(MakeOwned<TkpColorize>()), m_mask(MakeOwned<TkpMask>()),
      m_bitmap(MakeOwned<TkpBitmap>(1, 1)) {
  m_stretch_margins->OnChange = TNotifyEvent::Bind<&TkeImage::MarginsChanged>(this);
  m_colorize->OnChange = TNotifyEvent::Bind<&TkeImage::ColorizeChanged>(this);
  m_mask->OnChange = TNotifyEvent::Bind<&TkeImage::MaskChanged>(this);
  m_bitmap->OnChange = TNotifyEvent::Bind<&TkeImage::BitmapChanged>(this);
}

TkeImage::~TkeImage() = default;

// A widget outside a scene counts as running, not as being designed.
bool TkeImage::DesignTime() const { return Scene() && Scene()->GetDesignTime(); }

void TkeImage::ShapeChanged() {
  UpdateEffects();
  if (AutoSize())
    Realign();
  Repaint();
}

void TkeImage::SetStretchMargins(const TkpBounds *value) { m_stretch_margins->Assign(value); }

void TkeImage::SetStretchMarginMode(TkpStretchMarginMode value) {
  if (StoreReshape(m_stretch_margin_mode, value))
    ContentChanged();
}

// Null keeps the present picture; it does not clear it.
void TkeImage::SetBitmap(const TkpBitmap *value) {
  if (value)
    m_bitmap->Assign(value); // notifies: BitmapChanged
}

// --- source and loading ------------------------------------------------------------------------

void TkeImage::SetSrc(const WideString &value) {
  Guarded(
      [&] {
        // Both names are resolved before they are compared, so a relative name and its full path
        // count as the same file.
        const WideString name = ResolvePath(value);
        // Compared exactly: a name in another letter case may be another file here.
        if (name.find(kReload) == WideString::npos && name == ResolvePath(m_src))
          return;
        if (m_enabled_animate_change && !Loading() && !DesignTime()) {
          ChangeSrc(name);
          return;
        }
        TakeSrc(name);
      },
      this);
}

void TkeImage::ChangeSrc(const WideString &value) {
  Guarded(
      [&] {
        WideString name = ResolvePath(value);
        const bool reload = name.find(kReload) != WideString::npos;
        name = Trim(WideStringView(BeforeMarker(name)));
        // Without the marker, a missing file or a widget that cannot be seen gets no transition:
        // the name is taken directly, and just when it differs. An opacity that is not a number
        // fails the > 0 test and counts as hidden. The marker skips these tests, so the file is
        // read again in any case.
        if (!reload &&
            (!FileExistsWide(name) || !Visible() || !(GetAbsoluteOpacity() > 0) || DesignTime())) {
          if (m_src != name)
            TakeSrc(name);
          return;
        }
        // The new picture has to be taken between the two calls. When BeginAnimateChange answers
        // false the picture still changes, but without EndAnimateChange.
        if (BeginAnimateChange()) {
          TakeSrc(name);
          EndAnimateChange();
        } else {
          TakeSrc(name);
        }
      },
      this);
}

// Loads without comparing names; the callers decide whether a load is wanted. The name is stored
// without the marker, so SetSrc can later compare it with a plain one.
void TkeImage::TakeSrc(const WideString &value) {
  m_src = Trim(WideStringView(BeforeMarker(value)));
  LoadPicture();
}

void TkeImage::LoadPicture() {
  Guarded(
      [&] {
        WideString file;
        if (!m_src.empty()) {
          // The name as given wins over the same name below RootPath. If neither exists, file
          // stays empty and the blank picture below is used.
          if (FileExistsWide(m_src))
            file = m_src;
          else if (!RootPath().empty() && FileExistsWide(RootPath() + m_src))
            file = RootPath() + m_src;
        }
        bool loaded = false;
        int source_width = 0, source_height = 0;
        if (!file.empty() && m_thumbnail_mode) {
          // The longer side of the widget sets the box. A widget of 200 by 100 asks for a width of
          // 200 * 200 / 100 = 400 and a height of 20 * 400 = 8000, so the height hardly limits the
          // fit; 100 by 200 gives 8000 by 400 with the sides swapped, that is 400 high. A square
          // widget, or one with a side of 0, passes its own size.
          float fit_width = Width(), fit_height = Height();
          if (Width() > Height() && Height() > 0) {
            fit_width = Width() * Width() / Height();
            fit_height = 20 * fit_width;
          } else if (Width() < Height() && Width() > 0) {
            fit_height = Height() * Height() / Width();
            fit_width = 20 * fit_height;
          }
          loaded = m_bitmap->LoadThumbnailFromFile2(file, fit_width, fit_height, false,
                                                    source_width, source_height);
        } else if (!file.empty()) {
          loaded = m_bitmap->LoadFromFileNoChange(file);
          source_width = m_bitmap->Width();
          source_height = m_bitmap->Height();
        }
        if (!loaded || m_bitmap->IsEmpty()) {
          // Missing, corrupt or refused (too large): a transparent picture that draws nothing.
          TLocal<TkpBitmap> empty(1, 1);
          m_bitmap->AssignNoChange(&empty);
          source_width = source_height = 1;
        }
        m_src_width = source_width;
        m_src_height = source_height;
      },
      this);
  // Stands outside the guarded part, so a failed load also resizes and repaints the widget. The
  // NoChange calls above leave the update to this line.
  ShapeChanged();
  // The event passed is empty, so just the handler set for OnChange_ can answer; it runs after a
  // failed load too.
  FireHandler(TNotifyEvent{}, TkpHandler::OnChange_);
}

// --- geometry ----------------------------------------------------------------------------------

void TkeImage::ContentSize(float &width, float &height) const {
  width = static_cast<float>(m_bitmap->Width());
  height = static_cast<float>(m_bitmap->Height());
}

// Places content of the given size by the wrap mode and records the result in m_image_rect.
// tile_as_default is for content that is drawn once even in tile mode: it is then aligned at its
// own size and not spread over the widget.
void TkeImage::PlaceContent(float width, float height, bool tile_as_default, TkpRect &r) {
  const TkpRect local = GetLocalRect();
  TkpRect content{0, 0, width, height};
  const int h = static_cast<int>(m_h_align), v = static_cast<int>(m_v_align);
  switch (m_wrap_mode) {
  case pliStretch:
    r = local;
    break;
  case pliTile:
    if (!tile_as_default) {
      r = local;
      break;
    }
    AlignRectInRect(content, local, h, v, r);
    break;
  case pliFit:
    ShrinkRectToFit(content, local);
    AlignRectInRect(content, local, h, v, r);
    break;
  case pliFitMax: {
    // The smaller ratio decides, so the content covers the widget and may overhang it along one
    // axis. For 50 by 100 in a widget of 100 by 100 the ratios are 0.5 and 1, the scale is 2 and
    // the result 100 by 200. The test for sides above 0 keeps the divisions valid; otherwise the
    // content keeps its size.
    const float lw = local.Right - local.Left, lh = local.Bottom - local.Top;
    if (lw > 0 && lh > 0 && width > 0 && height > 0) {
      const float scale = 1 / std::min(width / lw, height / lh);
      content = {0, 0, width * scale, height * scale};
    }
    AlignRectInRect(content, local, h, v, r);
    break;
  }
  default:
    AlignRectInRect(content, local, h, v, r);
    break;
  }
  // Fractions are cut, not rounded, and the width is cut from the difference of the edges: 0.6 to
  // 10.4 gives left 0 and width 9. Each placement overwrites these values, so they describe the
  // latest call.
  m_image_rect[0] = Truncated(r.Left);
  m_image_rect[1] = Truncated(r.Top);
  m_image_rect[2] = Truncated(r.Right - r.Left);
  m_image_rect[3] = Truncated(r.Bottom - r.Top);
}

void TkeImage::GetImageRect(TkpRect &r) {
  float width = 0, height = 0;
  ContentSize(width, height);
  PlaceContent(width, height, false, r);
}

// DrawPicture clips to this area. With m_display_whole_image_area it follows the picture and not
// the widget, so a picture that overhangs the widget is still shown whole. Half the border's size
// comes off each side: a border of 4 insets by 2.
void TkeImage::GetPaintRect(TkpRect &r) {
  if (!m_display_whole_image_area) {
    TkpControlAdv::GetPaintRect(r);
    return;
  }
  GetImageRect(r);
  if (Border()->Enabled()) {
    const float inset = static_cast<float>(Border()->Size()) / 2;
    r = {r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset};
  }
}

void TkeImage::Realign() {
  TkpControlAdv::Realign();
  if (m_realigning)
    return;
  // SetWidth and SetHeight can bring Realign in again; the flag lets such a call do the base part
  // and no more.
  m_realigning = true;
  Guarded(
      [&] {
        if (!AutoSize() || !IsBitmapUsable(m_bitmap.get()))
          return;
        float width = 0, height = 0;
        ContentSize(width, height);
        SetWidth(width);
        SetHeight(height);
      },
      this);
  m_realigning = false;
}

void TkeImage::Click() {
  // A click handler may free the widget, so the link members are read only once the weak reference
  // has shown that it still exists.
  const TWeakRef<TkeImage> self(this);
  TkpControlAdv::Click();
  if (self.Get())
    OpenWidgetLink(*this, m_link, m_link_param);
}

// --- painting ----------------------------------------------------------------------------------

void TkeImage::PaintControl() {
  // A bitmap of 1 by 1 stands for no picture, both at the start and after a failed load. One side
  // above 1 is enough, so a line of 1 by 20 is drawn.
  if (m_bitmap->Width() > 1 || m_bitmap->Height() > 1)
    DrawPicture(m_bitmap.get(), true);
}

void TkeImage::DrawPicture(TkpBitmap *picture, bool tile_allowed) {
  TkpCanvas *canvas = Canvas();
  if (!canvas || !picture || picture->IsEmpty())
    return;
  const float opacity = GetAbsoluteOpacity();
  TkpColorizeParams params = m_colorize->Params();
  // A picture handed in by TkeNumbImage is temporary, so it is not cached and takes its colours
  // while it is drawn. For a cached copy Enabled is switched off, or the adjustment would be
  // applied twice. If no copy could be made, the own picture is adjusted during drawing as well.
  if (params.Enabled && picture == m_bitmap.get()) {
    // The own picture is colourised once and drawn as it is until it or the settings change.
    if (TkpBitmap *colorized = Colorized(params)) {
      picture = colorized;
      params.Enabled = false;
    }
  }
  const TkpColorAdjust adjust = ToColorAdjust(params);
  TkpRect paint_rect;
  GetPaintRect(paint_rect);
  // The clip set below must not reach later drawing. The early return inside the lambda leaves
  // just the lambda, so RestoreCanvas still runs.
  const uint32_t state = canvas->SaveCanvas();
  Guarded(
      [&] {
        canvas->IntersectClipWithCorners(paint_rect, Corner()->xRadius(), Corner()->yRadius(),
                                         Corner()->Corners(), Corner()->CornerType());
        TkpCanvas *target = canvas;
        const bool masked = m_mask->Enabled() && m_mask->Bitmap();
        // Into the composition the picture goes at full opacity: the widget's opacity is applied
        // once, when the composition is drawn.
        float draw_opacity = opacity;
        if (masked) {
          // The composition has the widget's size in whole pixels and is kept between paints. At
          // an unchanged size it has to be cleared, or the previous picture would show through
          // transparent parts of the new one.
          const int width = static_cast<int>(Round(Width()));
          const int height = static_cast<int>(Round(Height()));
          if (!m_mask_target)
            m_mask_target = MakeOwned<TkpBitmap>(width, height);
          else if (m_mask_target->Width() != width || m_mask_target->Height() != height)
            m_mask_target->SetSize(width, height);
          else
            m_mask_target->Clear(0);
          target = m_mask_target->IsEmpty() ? nullptr : m_mask_target->Canvas();
          if (!target)
            return;
          // With an opacity of 0.5 applied here and again at the end, the picture would show at
          // 0.25.
          draw_opacity = 1;
        }
        TkpRect image;
        GetImageRect(image);
        const TkpRect source{0, 0, static_cast<float>(picture->Width()),
                             static_cast<float>(picture->Height())};
        const TkpRect margins = m_stretch_margins->Rect();
        // One side other than 0 is enough. Margins count in pliStretch alone; the other wrap modes
        // draw without them.
        const bool nine =
            margins.Left != 0 || margins.Top != 0 || margins.Right != 0 || margins.Bottom != 0;
        if (tile_allowed && m_wrap_mode == pliTile) {
          target->DrawTileBitmap(picture, source, image, draw_opacity, adjust, true);
        } else if (m_wrap_mode == pliStretch && nine) {
          TkpRect inner;
          GetInnerRect(inner);
          DrawStretchMargins(target, margins, picture, inner, draw_opacity, params,
                             m_stretch_margin_mode);
        } else {
          target->DrawBitmapEx(picture, source, image, draw_opacity, adjust, false);
        }
        if (masked) {
          // The mask works on the composition after the picture has been placed or tiled in it, so
          // it is laid over the widget's area and not over the source picture.
          MaskBitmapAlpha(m_mask_target.get(), m_mask->Bitmap(), m_mask->InverseColor(),
                          m_mask->OffectX(), m_mask->OffectY(), m_mask->Stretch());
          const TkpRect whole{0, 0, static_cast<float>(m_mask_target->Width()),
                              static_cast<float>(m_mask_target->Height())};
          canvas->DrawBitmap(m_mask_target.get(), whole, GetLocalRect(), opacity);
        }
      },
      this);
  canvas->RestoreCanvas(state);
}

TkpBitmap *TkeImage::Colorized(const TkpColorizeParams &params) {
  // Values are compared exactly, so the smallest change of a setting rebuilds the copy.
  const auto same = [](const TkpColorizeParams &a, const TkpColorizeParams &b) {
    return a.Enabled == b.Enabled && a.Hue == b.Hue && a.Saturation == b.Saturation &&
           a.Brightness == b.Brightness && a.Contrast == b.Contrast && a.Gamma == b.Gamma;
  };
  const TkpBitmap &source = *m_bitmap;
  // The copy is reused while size, pixel version and settings all match. The version catches new
  // pixels in a bitmap of the same size, which the size test would miss.
  if (m_colorized && m_colorized->Width() == source.Width() &&
      m_colorized->Height() == source.Height() && m_colorized_version == source.PixelsVersion() &&
      same(m_colorized_params, params))
    return m_colorized.get();
  if (!m_colorized)
    m_colorized = MakeOwned<TkpBitmap>();
  m_colorized->SetSize(source.Width(), source.Height());
  m_colorized->Clear(0);
  TkpCanvas *canvas = m_colorized->IsEmpty() ? nullptr : m_colorized->Canvas();
  if (!canvas)
    return nullptr;
  const TkpRect whole{0, 0, static_cast<float>(source.Width()),
                      static_cast<float>(source.Height())};
  // Drawn one to one at full opacity. Place and opacity are applied later in DrawPicture, so
  // moving or fading the widget does not call for a new copy.
  canvas->DrawBitmapEx(m_bitmap.get(), whole, whole, 1, ToColorAdjust(params), true);
  m_colorized_version = source.PixelsVersion();
  m_colorized_params = params;
  return m_colorized.get();
}

TAMSEL_PUBLISH(TkeImage, b) {
  b.WideText("Src", &Self::Src, &Self::SetSrc);
  b.Object("StretchMargins", &Self::StretchMargins, &Self::SetStretchMargins);
  b.Enum("StretchMarginMode", &Self::StretchMarginMode, &Self::SetStretchMarginMode)
      .Default(xsmStretch);
  b.Enum("WrapMode", &Self::WrapMode, &Self::SetWrapMode).Default(pliDefault);
  b.Event("OnBitmapLoaded", &Self::OnBitmapLoaded);
  b.Enum("hAlign", &Self::hAlign, &Self::SethAlign).Default(plImageLeft);
  b.Enum("vAlign", &Self::vAlign, &Self::SetvAlign).Default(plImageTop);
  b.Object("Colorize", &Self::Colorize, &Self::SetColorize).Stored([](const Self &o) {
    return o.Colorize()->Enabled();
  });
  b.Object("Mask", &Self::Mask, &Self::SetMask).Stored([](const Self &o) {
    return o.Mask()->Enabled();
  });
  b.Bool("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(false);
  b.Bool("BitmapStored", &Self::BitmapStored, &Self::SetBitmapStored).Default(false);
  // The pixels are streamed just when BitmapStored is on; otherwise the picture has to come from
  // Src.
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap).Stored(&Self::BitmapStored);
  b.Bool("EnabledAnimateChange", &Self::EnabledAnimateChange, &Self::SetEnabledAnimateChange)
      .Default(false);
  b.WideText("Link", &Self::Link, &Self::SetLink);
  b.WideText("LinkParam", &Self::LinkParam, &Self::SetLinkParam);
  b.Bool("ThumbnailMode", &Self::ThumbnailMode, &Self::SetThumbnailMode).Default(false);
  b.Bool("DispalyWholeImageArea", &Self::DispalyWholeImageArea, &Self::SetDispalyWholeImageArea)
      .Default(false);
  // Results the widget writes; read-only.
  b.Integer("ImageRectLeft", &Self::ImageRectLeft).Default(0).Stored(false);
  b.Integer("ImageRectTop", &Self::ImageRectTop).Default(0).Stored(false);
  b.Integer("ImageRectWidth", &Self::ImageRectWidth).Default(0).Stored(false);
  b.Integer("ImageRectHeight", &Self::ImageRectHeight).Default(0).Stored(false);
  // Both come from LoadPicture. In thumbnail mode the loader reports them apart from the bitmap,
  // so they can differ from the size of the bitmap held.
  b.Integer("SrcWidth", &Self::SrcWidth).Default(0).Stored(false);
  b.Integer("SrcHeight", &Self::SrcHeight).Default(0).Stored(false);
}

// --- TkeNumbImage ------------------------------------------------------------------------------

TkeNumbImage::TkeNumbImage(TComponent *owner) : TkeImage(owner) {}
TkeNumbImage::~TkeNumbImage() = default;

// Pads by characters, not by value: Digits 5 with "42" gives the prefix "000". Text as long as
// Digits or longer gets no prefix and is not shortened. The prefix must be renewed before
// ShapeChanged, which may measure the text.
void TkeNumbImage::NumberChanged() {
  const int missing = m_digits - static_cast<int>(m_values.size());
  m_zero_prefix = missing > 0 ? std::string(static_cast<size_t>(missing), '0') : std::string();
  ShapeChanged();
}

// Kept at 1 or more because CellSize divides by it.
void TkeNumbImage::SetFrameCount(int32_t value) {
  if (StoreChanged(m_frame_count, std::max<int32_t>(1, value)))
    NumberChanged();
}

void TkeNumbImage::SetDigits(int32_t value) {
  if (StoreChanged(m_digits, std::max<int32_t>(0, value)))
    NumberChanged();
}

void TkeNumbImage::SetSeparation(int32_t value) {
  if (StoreChanged(m_separation, value))
    NumberChanged();
}

void TkeNumbImage::SetValues(const std::string &value) {
  if (value == m_values)
    return;
  if (!EnabledAnimateChange() || Loading() || DesignTime()) {
    m_values = value;
    NumberChanged();
    return;
  }
  // The text has to change between the two calls. When BeginAnimateChange answers false the new
  // text is still taken, and EndAnimateChange is left out.
  const bool shown = BeginAnimateChange();
  m_values = value;
  NumberChanged();
  if (shown)
    EndAnimateChange();
}

// A new strip is taken without a transition, unlike in TkeImage. The same file is read again just
// when the marker asks for it.
void TkeNumbImage::ChangeSrc(const WideString &value) {
  Guarded(
      [&] {
        const WideString name = ResolvePath(value);
        const bool reload = name.find(kReload) != WideString::npos;
        const WideString file = Trim(WideStringView(BeforeMarker(name)));
        if (file != Src() || reload)
          TakeSrc(file);
      },
      this);
}

// The longer side tells how the cells lie: a strip of 200 by 20 with 10 frames has cells of 20 by
// 20 side by side. A square strip counts as stacked. The division drops a remainder, so at a width
// of 205 the last 5 pixels belong to no cell.
void TkeNumbImage::CellSize(int &width, int &height) const {
  const TkpBitmap *bitmap = Bitmap();
  width = bitmap->Width();
  height = bitmap->Height();
  if (width > height)
    width /= m_frame_count;
  else
    height /= m_frame_count;
}

void TkeNumbImage::ContentSize(float &width, float &height) const {
  int cell_width = 0, cell_height = 0;
  CellSize(cell_width, cell_height);
  // Empty text is measured as one cell, so the widget keeps a size. Three characters of 20 pixels
  // with a separation of 2 take 3 * 20 + 2 * 2 = 64. A negative separation makes cells overlap,
  // and the width is held at 0 or above.
  const int count = std::max<int>(1, static_cast<int>(DisplayText().size()));
  width = std::max(0.0f, static_cast<float>(count * cell_width + (count - 1) * m_separation));
  height = static_cast<float>(cell_height);
}

void TkeNumbImage::GetImageRect(TkpRect &r) {
  float width = 0, height = 0;
  ContentSize(width, height);
  // True here goes with the false given to DrawPicture in PaintControl: the row is neither placed
  // nor drawn as a tile.
  PlaceContent(width, height, true, r);
}

void TkeNumbImage::PaintControl() {
  TkpBitmap *strip = Bitmap();
  const std::string text = DisplayText();
  // Blank text draws nothing. The test also ensures that text[0] below exists.
  if (!IsBitmapUsable(strip) || Trim(std::string_view(text)).empty())
    return;
  int cell_width = 0, cell_height = 0;
  CellSize(cell_width, cell_height);
  float content_width = 0, content_height = 0;
  ContentSize(content_width, content_height);
  if (cell_width <= 0 || cell_height <= 0 || !(content_width > 0))
    return;
  TLocal<TkpBitmap> composition(static_cast<int>(content_width), cell_height);
  TkpCanvas *canvas = composition.IsEmpty() ? nullptr : composition.Canvas();
  if (!canvas)
    return;
  // Has to be the same comparison as in CellSize, or the cells would be cut along the wrong side.
  const bool horizontal = strip->Width() > strip->Height();
  const auto copy_cell = [&](int cell, float left) {
    if (cell < 0 || cell >= m_frame_count)
      return; // beyond the strip
    const float cw = static_cast<float>(cell_width), ch = static_cast<float>(cell_height);
    const float c = static_cast<float>(cell);
    // Cell 3 of a horizontal strip with cells of 20 by 20 is taken from x 60 to 80.
    const TkpRect source =
        horizontal ? TkpRect{c * cw, 0, (c + 1) * cw, ch} : TkpRect{0, c * ch, cw, (c + 1) * ch};
    canvas->DrawBitmap(strip, source, {left, 0, left + cw, ch}, 1);
  };
  int whole = -1;
  const char *end = text.data() + text.size();
  // The number must use up the whole text: "12" is accepted, while "1:2" and a number too large
  // for int leave -1. Text with a leading zero, such as "007", is not tried and goes digit by
  // digit.
  if (text[0] != '0') {
    const auto [last, error] = std::from_chars(text.data(), end, whole);
    if (error != std::errc() || last != end)
      whole = -1;
  }
  // With 10 frames "12" names no frame and is drawn as the cells 1 and 2. A negative number also
  // goes to the loop below.
  if (whole >= 0 && whole < m_frame_count) {
    // A whole number that names a frame shows that frame (12 of 20 frames shows frame 12).
    copy_cell(whole, 0);
  } else {
    // A character that is no digit draws nothing but keeps its place, so "1.5" shows 1, a gap and
    // 5. A digit at or above the frame count leaves a gap in the same way.
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] >= '0' && text[i] <= '9')
        copy_cell(text[i] - '0',
                  static_cast<float>(i) * static_cast<float>(cell_width + m_separation));
  }
  // The row is placed, clipped and masked like any picture of TkeImage. It must be drawn here,
  // while the local composition still exists.
  DrawPicture(&composition, false);
}

TAMSEL_PUBLISH(TkeNumbImage, b) {
  b.Integer("FrameCount", &Self::FrameCount, &Self::SetFrameCount).Default(1);
  b.String("Values", &Self::Values, &Self::SetValues).Default("0");
  b.Integer("Digits", &Self::Digits, &Self::SetDigits).Default(0);
  b.Integer("Separation", &Self::Separation, &Self::SetSeparation).Default(0);
}

// Publishes no properties of its own.
TAMSEL_PUBLISH(TkePopOverImage, b) {}
