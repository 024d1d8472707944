/*
 * Turns a pair of pictures, empty and filled items, into a rating that is read from and shown by
 * position alone. The back picture sets the widget's size, the orientation and the step per item;
 * RatingAt maps a point to a value by that step and FillRect maps a value back to the area to
 * fill. Values set from code are clamped and may be animated, while mouse values come straight
 * from RatingAt. Both ways end in Changed, whose handlers may free the widget, so methods that go
 * on afterwards hold a weak reference and test it first.
 */
#include "widgets/kp_rating.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "util/file_utils.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_picture_helpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPreviewOpacity = 0.6f;

} // namespace

TkeRating::TkeRating(TComponent *owner)
    : TkpControlAdv(owner), m_back(MakeOwned<TkpBitmap>(1, 1)), m_fill(MakeOwned<TkpBitmap>(1, 1)) {
  // MouseDown sets m_pressed_drag and only MouseUp clears it, so the mouse is captured to have the
  // release arrive here even when it happens outside the widget.
  SetAutoCapture(true);
  SetCanFocused(true);
  SetAllowDrag(false);
  // This size lasts until a usable back picture arrives; Realign then replaces it.
  SetWidth(64);
  SetHeight(28);
  m_back->OnChange = TNotifyEvent::Bind<&TkeRating::PictureChanged>(this);
  m_fill->OnChange = TNotifyEvent::Bind<&TkeRating::PictureChanged>(this);
}

// Defined here because the header only forward-declares TkpBitmap, and deleting the owned pictures
// needs the complete type.
TkeRating::~TkeRating() = default;

// Covers pictures filled in place, without Load. It runs for either picture, but the back one
// alone decides the orientation; a square one counts as horizontal.
void TkeRating::PictureChanged(TObject *) {
  m_vertical = m_back->Width() < m_back->Height();
  Realign();
  Repaint();
}

void TkeRating::Load(TkpBitmap &bitmap, WideString &src, const WideString &value) {
  const WideString trimmed = Trim(WideStringView(value));
  if (trimmed == src)
    return;
  // Stored before loading, so a path that fails is remembered and setting it again does not retry.
  src = trimmed;
  Guarded(
      [&] {
        if (src.empty() || !FileExistsWide(src) || !bitmap.LoadFromFile(src))
          bitmap.SetSize(1, 1);
      },
      this);
  m_vertical = m_back->Width() < m_back->Height();
  Realign();
  Repaint();
}

void TkeRating::SetSrcBack(const WideString &value) { Load(*m_back, m_src_back, value); }
void TkeRating::SetSrcFill(const WideString &value) { Load(*m_fill, m_src_fill, value); }

void TkeRating::SetRatingMax(int32_t value) {
  StoreReshape(m_rating_max, std::max<int32_t>(0, value));
}

// With a back picture 100 wide and 5 items the step is 20: x = 45 gives index 2 and so value 3,
// and x = 100 gives index 5, past the end, so 0. In a column 100 high, y = 90 gives index 4,
// counted from the top, and so value 1.
int32_t TkeRating::RatingAt(float x, float y) const {
  if (!IsBitmapUsable(m_fill.get()) || m_rating_max <= 0)
    return 0;
  const float side = static_cast<float>(m_vertical ? m_back->Height() : m_back->Width());
  const float step = side / static_cast<float>(m_rating_max);
  const float at = m_vertical ? y : x;
  if (!(step > 0) || !(at >= 0))
    return 0; // NaN and points before the first item too
  // The cap keeps the conversion to an integer defined for huge coordinates. The loop then
  // corrects the index against the products FillRect also uses, so a point on an edge belongs to
  // the item that starts there.
  for (int32_t d = static_cast<int32_t>(std::min(at / step, 1e6f)); d >= 0 && d < m_rating_max;) {
    if (static_cast<float>(d) * step > at)
      --d; // the division rounded up
    else if (at >= static_cast<float>(d + 1) * step)
      ++d;
    else
      return m_vertical ? m_rating_max - d : d + 1;
  }
  return 0;
}

// Five items on a 100 wide back picture with value 3 give a right edge of 60. In a column 100
// high, value 2 gives a length of 40 and a top of 60, so filling grows upwards. The value is not
// clamped here.
TkpRect TkeRating::FillRect(float value) const {
  if (m_rating_max <= 0)
    return {};
  const float back_w = static_cast<float>(m_back->Width());
  const float back_h = static_cast<float>(m_back->Height());
  const float fill_w = static_cast<float>(m_fill->Width());
  const float fill_h = static_cast<float>(m_fill->Height());
  if (m_vertical) {
    const float length = back_h / static_cast<float>(m_rating_max) * value;
    return {0, back_h - length, fill_w, fill_h};
  }
  return {0, 0, back_w / static_cast<float>(m_rating_max) * value, fill_h};
}

void TkeRating::Changed() {
  if (OnRatingChange && !FireHandler(OnRatingChange, [] { return true; }))
    return; // the handler freed the widget
  if (!HandlerName(TkpHandler::OnChange_).empty())
    RunHandler(TkpHandler::OnChange_, {ObjectToVariant(this)}, true);
}

void TkeRating::StoreValue(int32_t value) {
  m_rating_value = std::clamp<int32_t>(value, 0, m_rating_max);
}

void TkeRating::SetRatingValue(int32_t value) {
  // A handler that writes the value during a press is stopped here too, so it cannot fight the
  // drag.
  if (value == m_rating_value || m_pressed_drag)
    return;
  IplScene *scene = Scene();
  const bool design = scene && scene->GetDesignTime();
  if (!m_hover && m_enabled_animate_change && !HasState(csLoading) && !design) {
    AnimatedChange(value);
    return;
  }
  StoreValue(value);
  const TWeakRef<TkeRating> self(this);
  // The handlers run before the redraw here, so the weak reference must be tested before any
  // member is touched again.
  Changed();
  if (!self.Get())
    return;
  UpdateEffects();
  Repaint();
}

void TkeRating::AnimatedChange(int32_t value) {
  if (value == m_rating_value)
    return;
  IplScene *scene = Scene();
  const TWeakRef<TkeRating> self(this);
  // If the animation cannot begin, the code below makes the same change without it.
  if (Visible() && !(scene && scene->GetDesignTime()) && BeginAnimateChange()) {
    StoreValue(value);
    UpdateEffects();
    Repaint();
    Changed();
    // The begun animation is ended only if the widget survived its handlers.
    if (self.Get())
      EndAnimateChange();
    return;
  }
  StoreValue(value);
  UpdateEffects();
  Repaint();
  Changed();
}

// --- mouse -------------------------------------------------------------------------------------

void TkeRating::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkeRating> self(this);
  TkpControlAdv::MouseDown(button, shift, x, y);
  if (!self.Get() || m_read_only)
    return;
  // Set before Changed, so that values written by the handlers are already ignored.
  m_pressed_drag = true;
  // RatingAt returns 0 .. RatingMax, so no clamping is needed.
  m_rating_value = RatingAt(x, y); // any button sets the value
  UpdateEffects();
  Repaint();
  Changed();
  // Hides the preview, leaving just the chosen value visible until the mouse moves.
  if (self.Get())
    m_hover = false;
}

void TkeRating::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkeRating> self(this);
  TkpControlAdv::MouseMove(shift, x, y, dx, dy);
  if (!self.Get() || m_read_only)
    return;
  if (IsPressed()) {
    m_pressed_drag = true;
    m_rating_value = RatingAt(x, y);
    Changed();
    if (!self.Get())
      return;
  }
  m_hover = true;
  m_hover_point = {x, y};
  UpdateEffects();
  Repaint();
}

void TkeRating::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkeRating> self(this);
  TkpControlAdv::MouseUp(button, shift, x, y);
  if (!self.Get() || m_read_only)
    return;
  const int32_t value = RatingAt(x, y);
  // The release is announced only if it lands on another value than the last press or move gave.
  if (value != m_rating_value) {
    m_rating_value = value;
    Changed();
    if (!self.Get())
      return;
  }
  // Cleared after Changed, so handlers of the release still cannot overwrite the value.
  m_pressed_drag = false;
  m_hover = false;
  UpdateEffects();
  Repaint();
}

void TkeRating::MouseLeave() {
  const TWeakRef<TkeRating> self(this);
  TkpControlAdv::MouseLeave();
  if (!self.Get() || m_read_only)
    return;
  m_hover = false;
  Repaint();
}

// --- layout and drawing ------------------------------------------------------------------------

void TkeRating::Realign() {
  TkpControlAdv::Realign();
  if (m_realigning || !IsBitmapUsable(m_back.get()))
    return;
  // Setting the size may call Realign again; the flag ends that inner call at once.
  m_realigning = true;
  SetWidth(static_cast<float>(m_back->Width()));
  SetHeight(static_cast<float>(m_back->Height()));
  m_realigning = false;
}

void TkeRating::PaintControl() {
  TkpControlAdv::PaintControl();
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  const float opacity = GetAbsoluteOpacity();
  const TkpRect whole{0, 0, Width(), Height()};
  const TkpRect back_source{0, 0, static_cast<float>(m_back->Width()),
                            static_cast<float>(m_back->Height())};
  const bool fill_usable = IsBitmapUsable(m_fill.get()) && m_rating_max > 0;
  // A part of the fill picture is drawn at its own place.
  const auto draw_fill = [&](const TkpRect &part, float alpha) {
    if (part.Right > part.Left && part.Bottom > part.Top)
      canvas->DrawBitmap(m_fill.get(), part, part, alpha);
  };
  // The back picture is drawn only beside the filled part, so empty items do not show through
  // transparent areas of the fill picture. With 3 of 5 items on a width of 100, the back covers 60
  // .. 100 and the fill 0 .. 60.
  if (m_rating_value > 0 && m_cliped_back && fill_usable) {
    const TkpRect filled = FillRect(static_cast<float>(m_rating_value));
    const TkpRect rest = m_vertical
                             ? TkpRect{0, 0, back_source.Right, filled.Top}
                             : TkpRect{filled.Right, 0, back_source.Right, back_source.Bottom};
    const uint32_t state = canvas->SaveCanvas();
    Guarded(
        [&] {
          canvas->IntersectClipRect(rest);
          canvas->DrawBitmap(m_back.get(), back_source, whole, opacity);
        },
        this);
    // The clip must go before the fill is drawn, because the filled part lies outside it.
    canvas->RestoreCanvas(state);
    draw_fill(filled, opacity);
  } else {
    canvas->DrawBitmap(m_back.get(), back_source, whole, opacity);
    if (fill_usable && m_rating_value > 0)
      draw_fill(FillRect(static_cast<float>(m_rating_value)), opacity);
  }
  // The preview is drawn over the current value, from the first item to the hovered one. Its value
  // is worked out again from the stored point at each paint, so it follows changes of RatingMax.
  if (!m_read_only && m_hover && fill_usable) {
    const int32_t value = RatingAt(m_hover_point.X, m_hover_point.Y);
    if (value >= 1)
      draw_fill(FillRect(static_cast<float>(value)), opacity * kPreviewOpacity);
  }
}

// The defaults repeat the initial values of the fields and the constructor; change them together.
// RatingMax comes before RatingValue because a value is clamped to the maximum of that moment: 7
// set while the maximum is still 5 becomes 5.
TAMSEL_PUBLISH(TkeRating, b) {
  b.Bool("BitmapStored", &Self::BitmapStored, &Self::SetBitmapStored).Default(false);
  b.Object("BitmapBack", &Self::BitmapBack, &Self::SetBitmapBack).Stored(&Self::BitmapStored);
  b.Object("BitmapFill", &Self::BitmapFill, &Self::SetBitmapFill).Stored(&Self::BitmapStored);
  b.WideText("SrcBack", &Self::SrcBack, &Self::SetSrcBack);
  b.WideText("SrcFill", &Self::SrcFill, &Self::SetSrcFill);
  b.Integer("RatingMax", &Self::RatingMax, &Self::SetRatingMax).Default(5);
  b.Integer("RatingValue", &Self::RatingValue, &Self::SetRatingValue).Default(0);
  // The same two fields under shorter names, for scripts and bindings.
  b.Integer("Value", &Self::RatingValue, &Self::SetRatingValue).Stored(false);
  b.Integer("Max", &Self::RatingMax, &Self::SetRatingMax).Stored(false);
  b.Event("OnRatingChange", &Self::OnRatingChange);
  b.Bool("ClipedBack", &Self::ClipedBack, &Self::SetClipedBack).Default(false);
  b.Bool("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false);
  b.Bool("AllowDrag", &Self::AllowDrag, &Self::SetAllowDrag).Default(false);
  b.Bool("EnabledAnimateChange", &Self::EnabledAnimateChange, &Self::SetEnabledAnimateChange)
      .Default(false);
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
}
