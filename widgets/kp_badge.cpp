/*
 * Implements a badge, a picture with a caption centred on it that sizes itself to both, and a
 * hover image that fades in and out over a bar. In the badge, changes to the caption, margins or
 * offset arrive at Relayout, and Realign then computes the size and the caption's place;
 * PaintControl draws only the picture, since the caption is a child control. Realign does nothing
 * while the badge is loading or already realigning, so Loaded runs it once more. The hover image
 * lives in the bar's child list, and both classes hold their child through a weak reference that
 * is checked before use.
 */
#include "widgets/kp_badge.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "util/file_utils.h"
#include "vector/core/kp_effects.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_picture_helpers.h"
#include "vector/graphics/kp_position.h"
#include "widgets/kp_background_paint.h"
#include "widgets/kp_image.h"
#include "widgets/kp_text.h"

#include <algorithm>

namespace {

// Width and height of a new badge, and of one with neither a caption text nor a usable picture.
constexpr float kEmptyBadgeSize = 29;

} // namespace

// --- TkeBadge ----------------------------------------------------------------------------------

TkeBadge::TkeBadge(TComponent *owner)
    : TkpControlAdv(owner), m_bitmap(MakeOwned<TkpBitmap>(1, 1)),
      m_stretch_margins(MakeOwned<TkpBounds>()), m_text_offset(MakeOwned<TkpPosition>()) {
  m_realigning = true; // no layout while the parts are made
  SetWidth(kEmptyBadgeSize);
  SetHeight(kEmptyBadgeSize);

  // Owned and a child: the widget base detaches its children before the owner frees them.
  auto *text = new TkeText(this);
  text->SetName("TextControl");
  // The caption is not saved as an object of its own; the badge publishes Text and passes it on.
  text->SetStored(false);
  text->SetLocked(true);
  text->SetMouseThrough(true);
  if (TkpShadowEffect *shadow = text->Effect()->Shadow()) {
    shadow->SetOpacity(0.6f);
    shadow->SetDistance(1);
    shadow->SetDirection(45);
    shadow->SetSoftness(0.2f);
    shadow->SetEnabled(true);
  }
  text->Font()->SetSize(12);
  text->Font()->SetAntiAlias(true);
  text->SetText(u"0");
  text->SetAutoSize(true);
  AddObject(text);
  // Bound only after the caption is set up, so the font and text calls above do not reach
  // Relayout.
  text->OnFontChanged = TNotifyEvent::Bind<&TkeBadge::Relayout>(this);
  text->OnChange = TNotifyEvent::Bind<&TkeBadge::Relayout>(this);
  m_text = TWeakRef<TkeText>(text);

  m_stretch_margins->OnChange = TNotifyEvent::Bind<&TkeBadge::Relayout>(this);
  m_text_offset->OnChange = TNotifyEvent::Bind<&TkeBadge::Relayout>(this);
  m_realigning = false;
}

TkeBadge::~TkeBadge() = default;

TkeText *TkeBadge::TextControl() const { return m_text.Get(); }

WideString TkeBadge::Text() const {
  const TkeText *text = m_text.Get();
  return text ? text->Text() : WideString();
}

// Compares the formatted text, not the raw one, and only an exact "0" counts; "00" or an empty
// text leaves the badge visible.
bool TkeBadge::HiddenAsZero() const {
  const TkeText *text = m_text.Get();
  return m_hide_on_zero && text && text->FormatedText() == u"0";
}

// Switches the caption alone; the picture is held back separately, by HiddenAsZero in
// PaintControl.
void TkeBadge::ShowCaptionUnlessZero() {
  if (TkeText *text = m_text.Get())
    text->SetVisible(text->FormatedText() != u"0");
}

// There is no comparison with the old text, so setting the same value again still fires the
// badge's OnChange.
void TkeBadge::SetText(const WideString &value) {
  TkeText *text = m_text.Get();
  if (!text)
    return;
  // Changing the caption runs its change handlers, and code reached from there may free the badge.
  // The weak reference shows whether members can still be touched.
  const TWeakRef<TkeBadge> self(this);
  text->SetText(value);
  if (!self.Get())
    return;
  if (m_hide_on_zero)
    ShowCaptionUnlessZero();
  // The delegate, then the script routine, as the caption does.
  if (OnChange && !FireHandler(OnChange, [] { return true; }))
    return;
  if (!HandlerName(TkpHandler::OnChange_).empty())
    RunHandler(TkpHandler::OnChange_, {ObjectToVariant(this)}, true);
}

void TkeBadge::SetHideOnZero(bool value) {
  if (!StoreChanged(m_hide_on_zero, value))
    return;
  if (value)
    ShowCaptionUnlessZero();
  Repaint();
}

void TkeBadge::SetSrc(const WideString &value) {
  Guarded(
      [&] {
        const WideString name = Trim(WideStringView(value));
        // This return leaves only the lambda; UpdateEffects and Realign below run even for an
        // unchanged name.
        if (name == m_src)
          return;
        m_src = name;
        m_bitmap->Clear(0);
        // The name is tried as given first, then behind RootPath. If neither exists, file stays
        // empty and the placeholder below is used, while m_src keeps the name.
        WideString file;
        if (!name.empty() && FileExistsWide(name))
          file = name;
        else if (!name.empty() && !RootPath().empty() && FileExistsWide(RootPath() + name))
          file = RootPath() + name;
        if (file.empty() || !m_bitmap->LoadFromFile(file) || m_bitmap->IsEmpty())
          m_bitmap->SetSize(1, 1); // missing or broken: a transparent 1 x 1 picture
      },
      this);
  UpdateEffects();
  Realign();
}

void TkeBadge::SetBitmap(const TkpBitmap *value) {
  if (!value)
    return;
  m_bitmap->Assign(value);
  // A picture one pixel wide would give -1: margins are never negative.
  const float margin = IsBitmapUsable(m_bitmap.get())
                           ? std::max(0.0f, static_cast<float>(Round(m_bitmap->Width() / 2.0) - 1))
                           : 0;
  m_stretch_margins->SetLeft(margin);
  m_stretch_margins->SetRight(margin);
  // Called here as well as through the margins' OnChange, because a new picture of the same width
  // leaves the margins unchanged.
  UpdateEffects();
  Realign();
  Repaint();
}

void TkeBadge::SetStretchMargins(const TkpBounds *value) { m_stretch_margins->Assign(value); }

void TkeBadge::SetStretchMarginMode(TkpStretchMarginMode value) {
  if (!StoreReshape(m_stretch_margin_mode, value))
    return;
  Realign();
}

void TkeBadge::SetTextOffset(const TkpPosition *value) { m_text_offset->Assign(value); }

// Returns the formatted text while SetData takes the raw one, so a value read back can differ from
// the value set.
Variant TkeBadge::GetData() const {
  const TkeText *text = m_text.Get();
  return Variant(text ? text->FormatedText() : WideString());
}

void TkeBadge::SetData(const Variant &value) { SetText(value.ToWideString()); }

// Leaves the caption out of the enumeration. The constructor makes one for every badge, so a
// caller that recreated the listed children would end up with two.
void TkeBadge::GetChildren(const TGetChildProc &proc, TComponent *root) {
  const TComponent *text = m_text.Get();
  TkpControlAdv::GetChildren(
      [&](TComponent *child) {
        if (child != text)
          proc(child);
      },
      root);
}

// The layout comes after the base call because Realign returns at once while csLoading is set.
void TkeBadge::Loaded() {
  TkpControlAdv::Loaded();
  Realign();
}

void TkeBadge::Relayout(TObject *) {
  UpdateEffects();
  Realign();
}

void TkeBadge::Realign() {
  if (HasState(csLoading) || m_realigning)
    return;
  if (!Canvas()) {
    TkpControlAdv::Realign();
    return;
  }
  // Setting the size or moving the caption can lead back into Realign; the flag stops that
  // recursion. It is cleared only after the base Realign.
  m_realigning = true;
  Guarded(
      [&] {
        TkeText *text = m_text.Get();
        if (!text)
          return;
        // Brings the caption's own size up to date first, since the badge's width, height and
        // centring are computed from it.
        text->UpdateAutoSize();
        const float picture_width = static_cast<float>(m_bitmap->Width());
        const float picture_height = static_cast<float>(m_bitmap->Height());
        if (!text->Text().empty()) {
          const TkpRect margins = m_stretch_margins->Rect();
          // A single character keeps the picture's own width, so a round picture stays round. With
          // a picture 20 wide, side margins of 9 and a caption 14 wide, "12" gives max(14 + 18,
          // 20) = 32, while "5" gives 20.
          SetWidth(text->FormatedText().size() == 1
                       ? picture_width
                       : std::max(text->Width() + margins.Left + margins.Right, picture_width));
          SetHeight(std::max(text->Height() + margins.Top + margins.Bottom, picture_height));
        } else if (IsBitmapUsable(m_bitmap.get())) {
          SetWidth(picture_width);
          SetHeight(picture_height);
        } else {
          SetWidth(kEmptyBadgeSize);
          SetHeight(kEmptyBadgeSize);
        }
        // Centres the caption, then shifts it by the offset: a badge 32 wide with a caption 14
        // wide puts it at 9 plus X. A caption wider than the badge gets a negative start and
        // overhangs both sides equally.
        text->SetLeft((Width() - text->Width()) / 2 + m_text_offset->X());
        text->SetTop((Height() - text->Height()) / 2 + m_text_offset->Y());
      },
      this);
  TkpControlAdv::Realign();
  m_realigning = false;
  Repaint();
}

void TkeBadge::PaintControl() {
  TkpControlAdv::PaintControl();
  TkpCanvas *canvas = Canvas();
  if (!canvas || HiddenAsZero() || !IsBitmapUsable(m_bitmap.get()))
    return;
  const TkpRect r = GetLocalRect();
  const TkpRect margins = m_stretch_margins->Rect();
  const float opacity = GetAbsoluteOpacity();
  // Without margins the whole picture is stretched over the badge in one draw, so the stretch
  // margin mode has no effect here.
  if (margins.Left == 0 && margins.Top == 0 && margins.Right == 0 && margins.Bottom == 0) {
    const TkpRect source{0, 0, static_cast<float>(m_bitmap->Width()),
                         static_cast<float>(m_bitmap->Height())};
    canvas->DrawBitmapEx(m_bitmap.get(), source, r, opacity, {}, false);
    return;
  }
  DrawStretchMargins(canvas, margins, m_bitmap.get(), r, opacity, TkpColorizeParams{},
                     m_stretch_margin_mode);
}

TAMSEL_PUBLISH(TkeBadge, b) {
  b.Object("TextControl", &Self::TextControl).Stored(false);
  b.Bool("BitmapStored", &Self::BitmapStored, &Self::SetBitmapStored).Default(false);
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap).Stored(&Self::BitmapStored);
  // The default matches the "0" that the constructor gives the caption.
  b.WideText("Text", &Self::Text, &Self::SetText).Default(u"0");
  b.Event("OnChange", &Self::OnChange);
  b.WideText("Src", &Self::Src, &Self::SetSrc);
  b.Object("StretchMargins", &Self::StretchMargins, &Self::SetStretchMargins);
  b.Enum("StretchMarginMode", &Self::StretchMarginMode, &Self::SetStretchMarginMode)
      .Default(xsmStretch);
  b.Object("TextOffset", &Self::TextOffset, &Self::SetTextOffset);
  b.Bool("HideOnZero", &Self::HideOnZero, &Self::SetHideOnZero).Default(false);
}

// --- TkpHotImage -------------------------------------------------------------------------------

TkpHotImage::TkpHotImage(TkpControlAdv &bar) {
  // The bar owns the image and also has it as a child; this object keeps only a weak reference.
  auto *img = new TkeImage(&bar);
  img->SetStored(false);
  img->SetMouseThrough(true);
  img->SetLocked(true);
  img->SetWrapMode(pliStretch);
  // Starts hidden and fully transparent, so the first ShowHot fades in from nothing.
  img->SetVisible(false);
  img->SetOpacity(0);
  bar.AddObject(img);
  img->SetAlign(vaClient);
  m_img = TWeakRef<TkeImage>(img);
}

// If the bar has already freed the image, the weak reference is empty and nothing is freed twice.
TkpHotImage::~TkpHotImage() {
  if (TkeImage *img = m_img.Get())
    img->Free();
}

TkeImage *TkpHotImage::Img() const { return m_img.Get(); }

// Opacity and duration are copied first, so a listener called by SetSrc or SetEnabled already sees
// them. A difference in those two alone raises no OnChange. A null or foreign source goes to the
// base class.
bool TkpHotImage::Assign(const TPersistent *source) {
  auto *from = dynamic_cast<const TkpHotImage *>(source);
  if (!from)
    return TPersistent::Assign(source);
  m_opacity = from->m_opacity;
  m_duration = from->m_duration;
  SetSrc(from->m_src);
  SetEnabled(from->m_enabled);
  return true;
}

void TkpHotImage::SetEnabled(bool value) {
  if (value == m_enabled)
    return;
  m_enabled = value;
  if (OnChange)
    OnChange(this);
}

void TkpHotImage::SetSrc(const WideString &value) {
  if (value == m_src)
    return;
  m_src = value;
  // The image gets the new source before OnChange, so a listener that looks at Img finds it
  // already passed on.
  if (TkeImage *img = m_img.Get())
    img->SetSrc(value);
  if (OnChange)
    OnChange(this);
}

// Does not look at m_enabled; that decision is left to the caller.
void TkpHotImage::ShowHot() {
  TkeImage *img = m_img.Get();
  if (!img)
    return;
  if (!IsBitmapUsable(img->Bitmap())) {
    img->SetVisible(false);
    img->SetOpacity(0);
    return;
  }
  // An image still visible from an unfinished HideHot keeps its current opacity, so the fade turns
  // round from there without a jump.
  if (!img->Visible()) {
    img->SetOpacity(0);
    img->SetVisible(true);
  }
  img->BringToFront();
  img->AnimateOpacity(m_opacity, m_duration, 0);
}

void TkpHotImage::HideHot() {
  TkeImage *img = m_img.Get();
  if (!img)
    return;
  if (!IsBitmapUsable(img->Bitmap())) {
    img->SetVisible(false);
    img->SetOpacity(0);
    return;
  }
  if (!img->Visible())
    img->SetVisible(true);
  // Fades to 0 but leaves the image visible, so a later ShowHot skips its reset and continues from
  // the opacity reached.
  img->AnimateOpacity(0, m_duration, 0);
}

TAMSEL_PUBLISH(TkpHotImage, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(1.0f);
  b.Float("Duration", &Self::Duration, &Self::SetDuration).Default(0.2f);
  b.WideText("Src", &Self::Src, &Self::SetSrc);
  // Not stored, because the constructor creates the image; Src is what gets saved.
  b.Object("Img", &Self::Img).Stored(false);
}
