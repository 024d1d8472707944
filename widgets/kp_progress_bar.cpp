/*
 * Shows a percentage as a bar split into a filled part and a rest, and turns mouse points back
 * into percentages. The value m_percent is shared by all of it: CalcBarRects turns it into
 * rectangles for layout and painting, and PercentAt does the reverse for input. Two layers supply
 * the looks, each as a drawn fill, a picture or a GIF child of the bar. SetPercent may animate
 * towards its value, while input sets it at once, and ContentChanged then lays out and repaints.
 * Handlers may free the bar, so methods hold a weak reference across such calls and fire the
 * change event last.
 */
#include "widgets/kp_progress_bar.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "util/file_utils.h"
#include "vector/core/kp_animations.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_picture_helpers.h"
#include "vector/graphics/kp_position.h"
#include "widgets/kp_background_paint.h"
#include "widgets/kp_badge.h"
#include "widgets/kp_gif.h"
#include "widgets/kp_picture_button.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kShortestChange = 0.1f;

// The writers of m_percent in this code pass through here, so CalcBarRects can count on a share
// from 0 to 1: 130 becomes 100 and -5 becomes 0.
float ClampPercent(float value) {
  if (value > 100)
    return 100;
  return value >= 0 ? value : 0; // NaN fails the comparison too
}

bool HasMargins(const TkpRect &m) {
  return m.Left != 0 || m.Top != 0 || m.Right != 0 || m.Bottom != 0;
}

} // namespace

// --- TkpBarLayer -------------------------------------------------------------------------------

TkpBarLayer::TkpBarLayer(TkeProgressBar &bar)
    : m_draw(MakeOwned<XBackGround>()), m_bitmap(MakeOwned<TkpBitmap>(1, 1)),
      m_stretch_margins(MakeOwned<TkpBounds>()) {
  // The default white fill is set before the OnChange events are bound, so it reports no change to
  // a bar still being built.
  m_draw->SolidColor()->SetDefaultEnabled(true);
  m_draw->SolidColor()->SetEnabled(true);
  m_draw->SolidColor()->SetColor(0xFFFFFFFFu);
  m_draw->OnChange = TNotifyEvent::Bind<&TkpBarLayer::PartChanged>(this);
  m_bitmap->OnChange = TNotifyEvent::Bind<&TkpBarLayer::PartChanged>(this);
  m_stretch_margins->OnChange = TNotifyEvent::Bind<&TkpBarLayer::PartChanged>(this);

  // The bar owns the GIF and has it as a child; the layer keeps only a weak reference, because the
  // bar may free the GIF first.
  auto *gif = new TkeGif(&bar);
  // Each layer makes its own GIF on construction, so a saved copy would come back as a second one.
  gif->SetStored(false);
  gif->SetAutoSize(false);
  gif->SetDesignHide(false);
  gif->SetLocked(true);
  gif->SetAutoCapture(true);
  gif->SetWrapMode(2);
  gif->SetVisible(false);
  // Takes over the GIF's margin event, so that a change made on the GIF itself is set back to the
  // layer's margins.
  gif->StretchMargins()->OnChange = TNotifyEvent::Bind<&TkpBarLayer::GifMarginsChanged>(this);
  bar.AddObject(gif);
  m_gif = TWeakRef<TkeGif>(gif);
}

// The GIF is the bar's child as well: freeing it takes it out of the bar first.
TkpBarLayer::~TkpBarLayer() {
  if (TkeGif *gif = m_gif.Get())
    gif->Free();
}

TkeGif *TkpBarLayer::GifImage() const { return m_gif.Get(); }

void TkpBarLayer::Changed() {
  if (OnChange)
    OnChange(this);
}

bool TkpBarLayer::Assign(const TPersistent *source) {
  auto *from = dynamic_cast<const TkpBarLayer *>(source);
  // A source of another type is left to the base class.
  if (!from)
    return TPersistent::Assign(source);
  m_draw->Assign(from->m_draw.get());
  m_stretch_margins->Assign(from->m_stretch_margins.get());
  m_stretch_margin_mode = from->m_stretch_margin_mode;
  m_clipped = from->m_clipped;
  m_bitmap_stored = from->m_bitmap_stored;
  // Src comes before Style, so that a change of style loads the new file and not the old one.
  SetSrc(from->m_src);
  SetStyle(from->m_style);
  // Comes after SetSrc and SetStyle, because both may load from Src or reset the bitmap. This copy
  // also carries a picture that was assigned directly and has no file behind it.
  if (m_style == xfsGraphic)
    m_bitmap->Assign(from->m_bitmap.get());
  Changed();
  return true;
}

void TkpBarLayer::SetDraw(const XBackGround *value) { m_draw->Assign(value); }

void TkpBarLayer::SetBitmap(const TkpBitmap *value) {
  if (value)
    m_bitmap->Assign(value);
}

void TkpBarLayer::SetStretchMargins(const TkpBounds *value) { m_stretch_margins->Assign(value); }

void TkpBarLayer::SetStretchMarginMode(TkpStretchMarginMode value) {
  if (value == m_stretch_margin_mode)
    return;
  m_stretch_margin_mode = value;
  Changed();
}

void TkpBarLayer::SetClipped(bool value) {
  if (value == m_clipped)
    return;
  m_clipped = value;
  Changed();
}

void TkpBarLayer::CopyMarginsToGif() {
  if (TkeGif *gif = m_gif.Get())
    gif->StretchMargins()->Assign(m_stretch_margins.get());
}

void TkpBarLayer::GifMarginsChanged(TObject *) {
  TkeGif *gif = m_gif.Get();
  // Also ends the loop with CopyMarginsToGif: its Assign can fire this event again, and by then
  // both rectangles are equal.
  if (!gif || gif->StretchMargins()->Rect() == m_stretch_margins->Rect())
    return;
  CopyMarginsToGif();
  Changed();
}

// Drops the pixels when the style no longer draws them; a bitmap that is already unusable is left
// alone.
void TkpBarLayer::ReduceBitmap() {
  if (IsBitmapUsable(m_bitmap.get()))
    m_bitmap->SetSize(1, 1);
}

void TkpBarLayer::LoadBitmap() {
  Guarded([&] {
    // The early return needs a name, an existing file, a successful load and a picture that is not
    // empty. When one of them fails, the line below clears whatever the earlier picture or a
    // partial load left.
    if (!m_src.empty() && FileExistsWide(m_src) && m_bitmap->LoadFromFile(m_src) &&
        !m_bitmap->IsEmpty())
      return;
    m_bitmap->SetSize(1, 1); // missing or broken: counts as no picture
  });
}

// Keeps only the current style's picture loaded. Going from xfsGraphic to xfsDraw and back reads
// the file named by Src again, so a bitmap assigned by hand does not survive the round trip.
void TkpBarLayer::SetStyle(TkpFillStyle value) {
  if (value == m_style)
    return;
  m_style = value;
  TkeGif *gif = m_gif.Get();
  if (value == xfsGif) {
    ReduceBitmap();
    if (gif) {
      gif->SetPlay(false);
      gif->SetSrc(m_src); // plays by itself when it has frames
      CopyMarginsToGif();
      gif->SetVisible(true);
    }
  } else {
    if (gif) {
      gif->SetPlay(false);
      // An empty source makes the hidden GIF let go of its file; m_src still holds the name for a
      // later return to xfsGif.
      gif->SetSrc(WideString());
      gif->SetVisible(false);
    }
    if (value == xfsGraphic)
      LoadBitmap();
    else
      ReduceBitmap();
  }
  Changed();
}

void TkpBarLayer::SetSrc(const WideString &value) {
  const WideString name = Trim(WideStringView(value));
  if (name == m_src)
    return;
  m_src = name;
  // Under xfsDraw the name is only remembered; SetStyle loads it once a style needs it.
  if (m_style == xfsGif) {
    if (TkeGif *gif = m_gif.Get())
      gif->SetSrc(m_src);
  } else if (m_style == xfsGraphic) {
    LoadBitmap();
  }
  Changed();
}

// Gives the size of what the layer shows, for the bar's AutoSize. The results count only when it
// returns true; a drawn fill has no size of its own.
bool TkpBarLayer::PictureSize(float &width, float &height) const {
  if (m_style == xfsGraphic && IsBitmapUsable(m_bitmap.get())) {
    width = static_cast<float>(m_bitmap->Width());
    height = static_cast<float>(m_bitmap->Height());
    return true;
  }
  TkeGif *gif = m_gif.Get();
  if (m_style == xfsGif && gif && gif->HasPicture()) {
    width = gif->PictureWidth();
    height = gif->PictureHeight();
    return width > 0 && height > 0;
  }
  return false;
}

TAMSEL_PUBLISH(TkpBarLayer, b) {
  b.Event("OnChange", &Self::OnChange);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(xfsDraw);
  b.Object("Draw", &Self::Draw, &Self::SetDraw);
  b.Object("GifImage", &Self::GifImage).Stored(false);
  b.Bool("BitmapStored", &Self::BitmapStored, &Self::SetBitmapStored).Default(false);
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap).Stored(&Self::BitmapStored);
  b.Object("StretchMargins", &Self::StretchMargins, &Self::SetStretchMargins);
  b.Enum("StretchMarginMode", &Self::StretchMarginMode, &Self::SetStretchMarginMode)
      .Default(xsmStretch);
  b.WideText("Src", &Self::Src, &Self::SetSrc);
  b.Bool("Clipped", &Self::Clipped, &Self::SetClipped).Default(false);
}

// --- TkeProgressBar: parts and values ----------------------------------------------------------

TkeProgressBar::TkeProgressBar(TComponent *owner)
    : TkpControlAdv(owner), m_thumb_offset(MakeOwned<TkpPosition>()) {
  // SetWidth and SetHeight below can call Realign, which uses m_back and m_fore while they are
  // still null. The flag holds it off until the end of the constructor.
  m_realigning = true; // no layout while the parts are made
  SetAllowDrag(false);
  SetAutoCapture(true);
  SetCanFocused(true);
  SetClipChildren(false);
  SetWidth(100);
  SetHeight(15);

  // Each layer adds its GIF to the bar as it is made, so the children stand in the order back GIF,
  // fore GIF, thumb.
  m_back = MakeOwned<TkpBarLayer>(*this);
  m_fore = MakeOwned<TkpBarLayer>(*this);
  for (TkpBarLayer *layer : {m_back.get(), m_fore.get()}) {
    layer->OnChange = TNotifyEvent::Bind<&TkeProgressBar::LayerChanged>(this);
    // A visible GIF lies over the bar and captures the mouse itself, so its events are passed on
    // for dragging to work there too.
    if (TkeGif *gif = layer->GifImage()) {
      gif->OnMouseDown = TkpMouseEvent::Bind<&TkeProgressBar::GifDown>(this);
      gif->OnMouseMove = TkpMouseMoveEvent::Bind<&TkeProgressBar::GifMove>(this);
      gif->OnMouseUp = TkpMouseEvent::Bind<&TkeProgressBar::GifUp>(this);
    }
  }

  auto *thumb = new TkeButton(this);
  thumb->SetStored(false);
  thumb->SetVisible(m_thumb_enabled);
  thumb->SetAutoSize(true);
  // Pressing the thumb must not take the focus, which belongs to the bar.
  thumb->SetCanFocused(false);
  thumb->SetLocked(true);
  thumb->OnMouseDown = TkpMouseEvent::Bind<&TkeProgressBar::ThumbDown>(this);
  thumb->OnMouseMove = TkpMouseMoveEvent::Bind<&TkeProgressBar::ThumbMove>(this);
  thumb->OnMouseUp = TkpMouseEvent::Bind<&TkeProgressBar::ThumbUp>(this);
  thumb->OnMouseEnter = TNotifyEvent::Bind<&TkeProgressBar::ThumbEnter>(this);
  thumb->OnMouseLeave = TNotifyEvent::Bind<&TkeProgressBar::ThumbLeave>(this);
  thumb->OnBitmapChange = TNotifyEvent::Bind<&TkeProgressBar::ThumbPictureChanged>(this);
  AddObject(thumb);
  m_thumb = TWeakRef<TkeButton>(thumb);

  m_hot_image = MakeOwned<TkpHotImage>(*this);

  // Made here rather than at the first change, so that the easing set before it applies.
  auto *animation = new TkpFloatAnimation(this);
  animation->SetStored(false);
  animation->SetEnabled(false);
  // The animation drives PercentAni, not Percent: SetPercent would start a new animation at each
  // step and report each one as a change.
  animation->SetPropertyName("PercentAni");
  animation->SetStartFromCurrent(true);
  animation->SetHideOnFinish(false);
  animation->SetLoop(false);
  animation->SetAnimationType(m_animation_occasion);
  animation->SetInterpolation(m_ani_dynamic_effect);
  animation->OnFinish = TNotifyEvent::Bind<&TkeProgressBar::DoAniFinished>(this);
  AddObject(animation);
  m_animation = TWeakRef<TkpFloatAnimation>(animation);

  m_thumb_offset->OnChange = TNotifyEvent::Bind<&TkeProgressBar::LayerChanged>(this);
  m_realigning = false;
}

TkeProgressBar::~TkeProgressBar() = default;

TkeButton *TkeProgressBar::Thumb() const { return m_thumb.Get(); }
TkpFloatAnimation *TkeProgressBar::ChangeAnimation() const { return m_animation.Get(); }

// Leaves out children marked as not stored, namely the GIFs, the thumb and the animation, which
// the constructor makes anew. Components that are not TkpObject pass through.
void TkeProgressBar::GetChildren(const TGetChildProc &proc, TComponent *root) {
  TkpControlAdv::GetChildren(
      [&](TComponent *child) {
        auto *object = dynamic_cast<TkpObject *>(child);
        if (!object || object->Stored())
          proc(child);
      },
      root);
}

void TkeProgressBar::SetFore(const TkpBarLayer *value) {
  if (value)
    m_fore->Assign(value);
}

void TkeProgressBar::SetBack(const TkpBarLayer *value) {
  if (value)
    m_back->Assign(value);
}

void TkeProgressBar::SetHotImage(const TkpHotImage *value) {
  if (value)
    m_hot_image->Assign(value);
}

void TkeProgressBar::SetThumbOffset(const TkpPosition *value) { m_thumb_offset->Assign(value); }

void TkeProgressBar::SetThumbSrc(const WideString &value) {
  const WideString name = Trim(WideStringView(value));
  if (name == m_thumb_src)
    return;
  // The bar keeps the name itself, because the thumb is not saved with it and ThumbSrc is what
  // brings the picture back.
  m_thumb_src = name;
  if (TkeButton *thumb = m_thumb.Get())
    thumb->SetSrc(name);
  ContentChanged();
}

void TkeProgressBar::SetAnimationOccasion(TkpAnimationType value) {
  m_animation_occasion = value;
  if (TkpFloatAnimation *animation = m_animation.Get())
    animation->SetAnimationType(value);
}

void TkeProgressBar::SetAniDynamicEffect(TkpInterpolationType value) {
  m_ani_dynamic_effect = value;
  if (TkpFloatAnimation *animation = m_animation.Get())
    animation->SetInterpolation(value);
}

// The animation's step by step setter. It refreshes the bar but fires no change event, so an
// animated change is reported once by SetPercent and not for each step.
void TkeProgressBar::SetPercentAni(float value) {
  value = ClampPercent(value);
  if (value == m_percent)
    return;
  m_percent = value;
  ContentChanged();
}

void TkeProgressBar::SetPercent(float value) {
  value = ClampPercent(value);
  if (value == m_percent)
    return;
  IplScene *scene = Scene();
  const TWeakRef<TkeProgressBar> self(this);
  // While loading and at design time the value applies at once, so nothing there sees an animation
  // halfway.
  if (m_enabled_animate_change && !HasState(csLoading) && !(scene && scene->GetDesignTime())) {
    AnimateTo(value);
  } else {
    m_percent = value;
    ContentChanged();
  }
  // Reports the change when an animation starts, not when it ends; DoAniFinished only refreshes
  // the bar. The check is needed because the steps above may end in the bar being freed.
  if (self.Get())
    Changed();
}

// Runs from the value now shown to the new one. The duration is raised to the shortest allowed
// first, and the raised value stays in the property.
void TkeProgressBar::AnimateTo(float value) {
  // NaN counts as too short as well: a pass without a real length would never end.
  if (!(m_animate_duration >= kShortestChange))
    m_animate_duration = kShortestChange;
  Guarded(
      [&] {
        TkpFloatAnimation *animation = m_animation.Get();
        if (!animation)
          return;
        // Starting from the present value keeps a change in mid-run smooth: with 0 to 80 under way
        // at 30, a new target of 50 runs from 30 to 50.
        const float start = m_percent;
        if (animation->Running())
          animation->PauseAni();
        animation->SetStartValue(start);
        animation->SetStopValue(value);
        animation->SetDuration(m_animate_duration);
        // Puts the start value back in case pausing moved it; when it did not, this returns
        // without doing anything.
        SetPercentAni(start);
        animation->Start();
      },
      this);
}

void TkeProgressBar::DoAniFinished(TObject *) {
  Guarded([&] { ContentChanged(); }, this);
}

// Fires the native event, then the script handler if one is named. Either may free the bar, so
// callers here make this their last step and touch no members afterwards.
void TkeProgressBar::Changed() {
  if (OnChange && !FireHandler(OnChange, [] { return true; }))
    return; // the handler freed the bar
  if (!HandlerName(TkpHandler::OnChange_).empty())
    RunHandler(TkpHandler::OnChange_, {ObjectToVariant(this)}, false);
}

// The common refresh after a change of value or look. Realign comes first, so that the thumb and
// the GIFs already stand at the new value when the bar repaints.
void TkeProgressBar::ContentChanged() {
  m_percent = ClampPercent(m_percent);
  Realign();
  UpdateEffects();
  Repaint();
}

// --- geometry ----------------------------------------------------------------------------------

float TkeProgressBar::PercentAt(float x, float y) {
  // Maps a point in the bar's coordinates to a percentage. With width 220, both indents 10 and no
  // thumb offset, x = 60 lies 50 into a range of 200 and gives 25.
  const float start = static_cast<float>(m_indent_start);
  const float end = static_cast<float>(m_indent_end);
  const bool vertical = m_direction == xdVert;
  // A vertical bar fills upwards, so its end indent is at the top and the share is turned round
  // below: with height 220 and the same indents, y = 60 gives 75.
  const float d = vertical ? y - end - m_thumb_offset->Y() : x - start - m_thumb_offset->X();
  if (std::isnan(d))
    return 0;
  // A point before the range is the empty end of a horizontal bar but the full end of a vertical
  // one.
  if (d < 0)
    return vertical ? 100 : 0;
  // A bar no longer than its indents has no range: every point gives 0.
  const float span = (vertical ? Height() : Width()) - start - end;
  if (!(span > 0))
    return 0;
  const float share = vertical ? 1 - d / span : d / span;
  // Input gives whole percentages only, and the clamp catches points past the far end: a share of
  // 1.2 becomes 100.
  return std::clamp(static_cast<float>(Round(share * 100)), 0.0f, 100.0f);
}

// Splits the inner rectangle at the current value. The percentage runs only between the indents,
// but the two parts take the indents in, so together they cover the whole area and at 0 the filled
// part is still as wide as the start indent.
void TkeProgressBar::CalcBarRects(TkpRect &filled, TkpRect &rest) {
  TkpRect r;
  GetInnerRect(r);
  const float p = m_percent / 100;
  const float start = static_cast<float>(m_indent_start);
  const float end = static_cast<float>(m_indent_end);
  if (m_direction == xdVert) {
    r.Top += end;
    r.Bottom -= start;
    // For an inner height of 100, start indent 10, end indent 20 and 25 percent, y is 20 + 70 *
    // 0.75 = 72.5; the rest takes 0 to 72.5 and the filled part 72.5 to 100.
    const float y = r.Top + (r.Bottom - r.Top) * (1 - p);
    rest = {r.Left, r.Top - end, r.Right, y};
    filled = {r.Left, y, r.Right, r.Bottom + start};
  } else {
    r.Left += start;
    r.Right -= end;
    // For an inner width of 200 with the same indents and percentage, x is 10 + 170 * 0.25 = 52.5;
    // the filled part takes 0 to 52.5 and the rest goes on to 200.
    const float x = r.Left + (r.Right - r.Left) * p;
    filled = {r.Left - start, r.Top, x, r.Bottom};
    rest = {x, r.Top, r.Right + end, r.Bottom};
  }
}

void TkeProgressBar::PlaceGif(TkpBarLayer &layer, const TkpRect &bounds) {
  TkeGif *gif = layer.GifImage();
  if (!gif)
    return;
  if (layer.Style() != xfsGif) {
    gif->SetVisible(false);
    return;
  }
  layer.CopyMarginsToGif();
  // Indents larger than the bar can cross the edges; the size then becomes 0 instead of negative.
  gif->SetBounds(bounds.Left, bounds.Top, std::max(0.0f, bounds.Right - bounds.Left),
                 std::max(0.0f, bounds.Bottom - bounds.Top));
  gif->SetVisible(true);
}

void TkeProgressBar::Realign() {
  TkpControlAdv::Realign();
  if (m_realigning)
    return;
  m_realigning = true;
  Guarded(
      [&] {
        float w = 0, h = 0;
        // The background's picture decides the size; the foreground's is asked only when the
        // background has none.
        if (AutoSize() && (m_back->PictureSize(w, h) || m_fore->PictureSize(w, h))) {
          SetWidth(w);
          SetHeight(h);
        }
        TkpRect filled, rest, inner;
        // Computed after the resize above, because the inner rectangle follows the bar's size.
        CalcBarRects(filled, rest);
        GetInnerRect(inner);
        if (TkeButton *thumb = m_thumb.Get()) {
          // Without a picture there is nothing to show or grip, so the thumb is hidden whatever
          // ThumbEnabled says.
          if (IsBitmapUsable(thumb->BitmapUp())) {
            const TkpPoint offset = m_thumb_offset->Point();
            // Centres the thumb on the edge between the two parts: with that edge at 52.5 and a
            // thumb 20 wide, its left side is at 42.5 plus the offset. Across the bar only the
            // offset counts.
            if (m_direction == xdVert)
              thumb->SetBounds(offset.X, filled.Top - thumb->Height() / 2 + offset.Y,
                               thumb->Width(), thumb->Height());
            else
              thumb->SetBounds(filled.Right - thumb->Width() / 2 + offset.X, offset.Y,
                               thumb->Width(), thumb->Height());
            thumb->SetVisible(m_thumb_enabled);
          } else {
            thumb->SetVisible(false);
          }
        }
        // A clipped background GIF is shrunk to the rest; otherwise it spans the inner area behind
        // the filled part.
        PlaceGif(*m_back, m_back->Clipped() ? rest : inner);
        PlaceGif(*m_fore, filled);
      },
      this);
  m_realigning = false;
}

// --- painting ----------------------------------------------------------------------------------

void TkeProgressBar::PaintPicture(TkpCanvas *canvas, const TkpBarLayer &layer,
                                  const TkpRect &target, float opacity) {
  TkpBitmap *bitmap = layer.Bitmap();
  if (!IsBitmapUsable(bitmap))
    return;
  const TkpRect margins = layer.StretchMargins()->Rect();
  // StretchMarginMode has an effect only with a margin that is not 0; without margins the whole
  // picture is scaled to the target.
  if (HasMargins(margins)) {
    DrawStretchMargins(canvas, margins, bitmap, target, opacity, TkpColorizeParams{},
                       layer.StretchMarginMode());
    return;
  }
  const TkpRect source{0, 0, static_cast<float>(bitmap->Width()),
                       static_cast<float>(bitmap->Height())};
  canvas->DrawBitmap(bitmap, source, target, opacity, false);
}

void TkeProgressBar::PaintFore(TkpCanvas *canvas, const TkpRect &inner, const TkpRect &filled,
                               float opacity) {
  const TkpBarLayer &layer = *m_fore;
  if (layer.Style() == xfsGif)
    return; // the GIF child paints itself
  const uint32_t state = canvas->SaveCanvas();
  Guarded(
      [&] {
        canvas->IntersectClipRect(filled);
        if (layer.Style() == xfsGraphic) {
          // Clipped lays the picture over the whole inner area and uncovers it as the value grows;
          // otherwise the whole picture is squeezed into the filled part.
          PaintPicture(canvas, layer, layer.Clipped() ? inner : filled, opacity);
          return;
        }
        const int32_t border = Border()->Size();
        TkpRect target;
        if (layer.Clipped()) {
          GetPaintRect(target);
        } else {
          // Under the border on the outer sides only, not on the edge where the rest begins.
          const float half = static_cast<float>(border) / 2;
          target = {filled.Left - half, filled.Top - half, filled.Right + half,
                    filled.Bottom + half};
          // Takes back the half border on the moving edge: with border 4 and a filled part ending
          // at 50, Right goes to 52 above and returns to 50 here.
          if (m_direction == xdVert)
            target.Top += half;
          else
            target.Right -= half;
        }
        FillBackground(canvas, layer.Draw(), Corner(), opacity, border, target);
      },
      this);
  canvas->RestoreCanvas(state);
}

void TkeProgressBar::PaintBack(TkpCanvas *canvas, const TkpRect &inner, const TkpRect &rest,
                               float opacity) {
  const TkpBarLayer &layer = *m_back;
  if (layer.Style() == xfsGif)
    return;
  // Clipped keeps the background out from under the filled part. The picture and the fill still
  // use the full area, so they do not shift as the value changes.
  const bool clip = layer.Clipped();
  const uint32_t state = clip ? canvas->SaveCanvas() : 0;
  Guarded(
      [&] {
        if (clip)
          canvas->IntersectClipRect(rest);
        if (layer.Style() == xfsGraphic) {
          PaintPicture(canvas, layer, inner, opacity);
          return;
        }
        TkpRect target;
        GetPaintRect(target);
        FillBackground(canvas, layer.Draw(), Corner(), opacity, Border()->Size(), target);
      },
      this);
  // Runs under the same condition as SaveCanvas, since without a clip there is no saved state to
  // return to.
  if (clip)
    canvas->RestoreCanvas(state);
}

void TkeProgressBar::PaintControl() {
  TkpControlAdv::PaintControl();
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  TkpRect inner, filled, rest;
  GetInnerRect(inner);
  CalcBarRects(filled, rest);
  const float opacity = GetAbsoluteOpacity();
  // Swaps the painting order, so the background goes over the foreground. GIF layers are not
  // affected, as both paint methods skip them.
  if (m_fore_in_back) {
    PaintFore(canvas, inner, filled, opacity);
    PaintBack(canvas, inner, rest, opacity);
  } else {
    PaintBack(canvas, inner, rest, opacity);
    PaintFore(canvas, inner, filled, opacity);
  }
}

// --- input -------------------------------------------------------------------------------------

void TkeProgressBar::TakePoint(float x, float y) {
  const TWeakRef<TkeProgressBar> self(this);
  // Sets the value without animation, so the bar follows the pointer directly even when
  // EnabledAnimateChange is on.
  SetPercentAni(PercentAt(x, y));
  if (!self.Get())
    return;
  ContentChanged();
  // Fires for each point taken, even when the rounded percentage has not changed.
  Changed();
}

void TkeProgressBar::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkeProgressBar> self(this);
  TkpControlAdv::MouseDown(button, shift, x, y);
  // The base call can run a handler that frees the bar, so the weak reference is checked before
  // m_read_only is read. The other mouse methods keep the same order.
  if (self.Get() && button == mbLeft && !m_read_only)
    TakePoint(x, y);
}

void TkeProgressBar::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkeProgressBar> self(this);
  TkpControlAdv::MouseMove(shift, x, y, dx, dy);
  if (self.Get() && IsPressed() && !m_read_only)
    TakePoint(x, y);
}

// Remembers whether the button came up outside the bar, for MouseLeave: on a bar 100 wide, a
// release at x = 105 sets the flag and one at x = 100 does not.
void TkeProgressBar::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkeProgressBar> self(this);
  TkpControlAdv::MouseUp(button, shift, x, y);
  if (!self.Get())
    return;
  // Edges count as inside.
  m_released_outside = !(x >= 0 && x <= Width() && y >= 0 && y <= Height());
  Repaint();
}

void TkeProgressBar::MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) {
  const TWeakRef<TkeProgressBar> self(this);
  // Calls TkpVisualObject directly, passing by whatever TkpControlAdv does for the wheel.
  TkpVisualObject::MouseWheel(shift, wheel_delta, handled);
  if (!self.Get() || m_read_only)
    return;
  // Each wheel event moves the value by one percent, whatever the size of its delta, so 240 adds 1
  // just as 120 does.
  m_percent = ClampPercent(m_percent + (wheel_delta > 0 ? 1.0f : -1.0f));
  ContentChanged();
  Changed();
}

void TkeProgressBar::MouseEnter() {
  const TWeakRef<TkeProgressBar> self(this);
  TkpControlAdv::MouseEnter();
  if (self.Get() && m_hot_image->Enabled())
    m_hot_image->ShowHot();
}

void TkeProgressBar::MouseLeave() {
  const TWeakRef<TkeProgressBar> self(this);
  TkpControlAdv::MouseLeave();
  if (!self.Get())
    return;
  if (m_released_outside) {
    m_released_outside = false; // the leave that ends a drag outside keeps the look once
    return;
  }
  Repaint();
  // Not reached when the flag above was set, so the hot image then stays until the next leave.
  if (m_hot_image->Enabled())
    m_hot_image->HideHot();
}

void TkeProgressBar::ThumbDown(TObject *, TMouseButton button, TShiftState, float x, float y) {
  if (button == mbLeft && m_thumb_enabled && !m_read_only)
    m_thumb_drag = true;
  // The event gives a point inside the thumb, and TakePoint wants one inside the bar: a thumb at
  // 40 pressed at 5 gives 45. TakePoint also moves the thumb, so its position is read anew for
  // each event.
  if (TkeButton *thumb = m_thumb.Get(); thumb && m_thumb_drag && !m_read_only)
    TakePoint(thumb->Left() + x, thumb->Top() + y);
}

void TkeProgressBar::ThumbMove(TObject *, TShiftState, float x, float y, float, float) {
  if (TkeButton *thumb = m_thumb.Get(); thumb && m_thumb_drag && m_thumb_enabled && !m_read_only)
    TakePoint(thumb->Left() + x, thumb->Top() + y);
}

void TkeProgressBar::ThumbUp(TObject *, TMouseButton, TShiftState, float x, float y) {
  if (!m_thumb_drag || m_read_only)
    return;
  // Cleared before TakePoint, whose handlers may free the bar.
  m_thumb_drag = false;
  if (TkeButton *thumb = m_thumb.Get())
    TakePoint(thumb->Left() + x, thumb->Top() + y);
}

// Each GIF has its own drag flag, so a press on one does not make moves over the other count as
// dragging. A sender that is neither gives null, and the callers then do nothing.
bool *TkeProgressBar::GifDragFlag(TObject *sender) {
  if (sender && sender == m_fore->GifImage())
    return &m_fore_gif_drag;
  if (sender && sender == m_back->GifImage())
    return &m_back_gif_drag;
  return nullptr;
}

void TkeProgressBar::GifDown(TObject *sender, TMouseButton button, TShiftState, float x, float y) {
  bool *drag = GifDragFlag(sender);
  auto *gif = dynamic_cast<TkeGif *>(sender);
  if (!drag || !gif)
    return;
  if (button == mbLeft && !m_read_only)
    *drag = true;
  // The press itself already sets the value, so a click without any movement is enough.
  if (*drag && !m_read_only)
    TakePoint(gif->Left() + x, gif->Top() + y);
}

void TkeProgressBar::GifMove(TObject *sender, TShiftState, float x, float y, float, float) {
  bool *drag = GifDragFlag(sender);
  auto *gif = dynamic_cast<TkeGif *>(sender);
  if (drag && gif && *drag && !m_read_only)
    TakePoint(gif->Left() + x, gif->Top() + y);
}

// Ends the drag before taking the last point: the flag lies inside the bar, which a change handler
// may free.
void TkeProgressBar::GifUp(TObject *sender, TMouseButton, TShiftState, float x, float y) {
  bool *drag = GifDragFlag(sender);
  auto *gif = dynamic_cast<TkeGif *>(sender);
  if (!drag || !gif || !*drag || m_read_only)
    return;
  *drag = false;
  TakePoint(gif->Left() + x, gif->Top() + y);
}

TAMSEL_PUBLISH(TkeProgressBar, b) {
  b.Bool("CanFocused", &Self::CanFocused, &Self::SetCanFocused).Default(true);
  b.Bool("AllowDrag", &Self::AllowDrag, &Self::SetAllowDrag).Default(false);
  b.Bool("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(false);
  // Published because the animation reaches it by this name, but never saved, since Percent
  // already carries the same value.
  b.Float("PercentAni", &Self::PercentAni, &Self::SetPercentAni).Default(0.0f).Stored(false);
  b.Float("Percent", &Self::Percent, &Self::SetPercent).Default(0.0f);
  b.Enum("Direction", &Self::Direction, &Self::SetDirection).Default(xdHorz);
  b.Event("OnChange", &Self::OnChange);
  b.Object("Fore", &Self::Fore, &Self::SetFore);
  b.Object("Back", &Self::Back, &Self::SetBack);
  b.Object("Thumb", &Self::Thumb).Stored(false);
  b.Integer("IndentStart", &Self::IndentStart, &Self::SetIndentStart).Default(0);
  b.Integer("IndentEnd", &Self::IndentEnd, &Self::SetIndentEnd).Default(0);
  b.WideText("ThumbSrc", &Self::ThumbSrc, &Self::SetThumbSrc);
  b.Object("ThumbOffset", &Self::ThumbOffset, &Self::SetThumbOffset);
  b.Bool("ThumbEnabled", &Self::ThumbEnabled, &Self::SetThumbEnabled).Default(false);
  // A plain bar only displays its value; mouse and wheel input need ReadOnly off, and dragging the
  // thumb needs ThumbEnabled as well.
  b.Bool("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(true);
  b.Object("HotImage", &Self::HotImage, &Self::SetHotImage);
  b.Bool("EnabledAnimateChange", &Self::EnabledAnimateChange, &Self::SetEnabledAnimateChange)
      .Default(false);
  b.Float("AnimateDuration", &Self::AnimateDuration, &Self::SetAnimateDuration).Default(0.2f);
  // The defaults are the construction values, so that a stream keeps whatever differs.
  b.Enum("AnimationOccasion", &Self::AnimationOccasion, &Self::SetAnimationOccasion)
      .Default(plAnimationIn);
  b.Enum("AniDynamicEffect", &Self::AniDynamicEffect, &Self::SetAniDynamicEffect)
      .Default(plInterpolationLinear);
  b.Bool("ForeInBack", &Self::ForeInBack, &Self::SetForeInBack).Default(false);
}

// --- TkeTrackBar -------------------------------------------------------------------------------

TkeTrackBar::TkeTrackBar(TComponent *owner) : TkeProgressBar(owner) {
  SetReadOnly(false);
  SetThumbEnabled(true);
}

// Published again because the constructor values differ from those of the base. With the base
// default of true for ReadOnly, a track bar set to read-only would count as unchanged, be left out
// of the stream and load as writable.
TAMSEL_PUBLISH(TkeTrackBar, b) {
  b.Bool("ThumbEnabled", &Self::ThumbEnabled, &Self::SetThumbEnabled).Default(true);
  b.Bool("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false);
}
