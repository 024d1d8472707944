/*
 * Gives widgets their shared behaviour: settings that trigger a repaint, the pressed state,
 * opacity and glow fades, path joining and the shake. A change in a settings object arrives at
 * AppearanceChanged, which drops the cached highlight and refreshes the effects. Fades run on
 * animations made once in the constructors and aimed afresh at a property path before each start;
 * their end comes back through AnimationFinished. The hover code saves the resting opacity and
 * glow on entry, fades back to them on leaving, and restores them directly when the widget is
 * hidden in between.
 */
#include "widgets/kp_control_base.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "util/xtimer.h"
#include "vector/core/kp_animations.h"
#include "vector/core/kp_effects.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_picture_helpers.h"
#include "widgets/kp_widget_animations.h"
#include "widgets/kp_widget_scroll_box.h"

#include <cmath>
#include <numbers>

namespace {

// Seconds as the animations take them: anything that is not a positive number is none, so a
// negative or NaN time ends the animation at once instead of running it backwards or forever.
float Seconds(float value) { return value > 0 ? value : 0; }

// The path of the opacity a widget's fades change: a widget in a scroll box, its child or in
// its content layer, fades the box.
const char *FadePath(const TkpObject *parent) {
  // The path is resolved from the widget, so a box that is the direct parent is one step up and a
  // box around a content layer is two.
  if (dynamic_cast<const TkeScrollBox *>(parent))
    return "Parent.Opacity";
  if (dynamic_cast<const ScrollLayout *>(parent) &&
      dynamic_cast<const TkeScrollBox *>(parent->Parent()))
    return "Parent.Parent.Opacity";
  return "Opacity";
}

// Points a paused (or finished) animation at Path from Owner afresh: the path it resolved
// before may name another object now. Stop on an animation that is not running only forgets
// what it resolved.
void Retarget(TkpFloatAnimation &animation, TkpObject *owner, const char *path) {
  animation.Stop();
  animation.SetPropertyName(path);
  if (animation.Parent() != owner)
    animation.SetParent(owner);
}

} // namespace

// --- construction ------------------------------------------------------------------------------

TkpControlBase::TkpControlBase(TComponent *owner)
    : TkpVisualObject(owner), m_grid(MakeOwned<TkpGridSettings>()),
      m_background(MakeOwned<XBackGround>()), m_highlight(MakeOwned<XHighlight>()),
      m_border(MakeOwned<XBorder>()), m_corner(MakeOwned<XCorner>()) {
  SetAllowDrag(true);
  // SettingsChanged forwards to the virtual AppearanceChanged, so an override in a derived widget
  // hears of all five objects.
  for (TValueObject *settings : std::initializer_list<TValueObject *>{
           m_grid.get(), m_background.get(), m_highlight.get(), m_border.get(), m_corner.get()})
    settings->OnChange = TNotifyEvent::Bind<&TkpControlBase::SettingsChanged>(this);

  TkpFloatAnimation *fade = MakeOwnAnimation(1);
  fade->SetAnimationType(plAnimationOut);
  // Only a weak reference: the animation can be freed before the widget, so users of FadeAnimation
  // have to expect null.
  m_fade = TWeakRef<TkpFloatAnimation>(fade);

  auto *change = new TkpBitmapAnimationEx(this);
  // Must match the name published in the class table below, through which the animation reaches
  // SetAniBitmap.
  change->SetPropertyName("AniBitmap");
  change->SetDuration(0.5f);
  change->SetAnimationType(plAnimationOut);
  change->SetBitmapStored(false);
  change->SetStored(false);
  change->SetSubComponent(true);
  change->OnFinish = TNotifyEvent::Bind<&TkpControlBase::AnimateChangeFinished>(this);
  AddObject(change);
  m_animate_change = TWeakRef<TkpBitmapAnimationEx>(change);

  // Made without an owner, so m_shake alone holds it. It starts disabled; at 120 ms a full swing
  // of 40 ticks takes 4.8 seconds.
  m_shake = MakeOwned<TXTimer>(nullptr);
  m_shake->SetEnabled(false);
  m_shake->SetInterval(120);
  m_shake->OnTimer = TNotifyEvent::Bind<&TkpControlBase::ShakeTick>(this);
}

TkpControlBase::~TkpControlBase() = default;

void TkpControlBase::BeforeDestruction() {
  // The timer stops while the widget is still whole, so no tick reaches one half torn down; the
  // guard lets the teardown go on if stopping fails.
  Guarded([&] { m_shake->SetEnabled(false); }, this);
  // Children the transition hid are freed with the tree; nothing to give back.
  m_hidden_children.clear();
  m_ani_bitmap.reset();
  TkpVisualObject::BeforeDestruction();
}

// The duration given here is only a first value, since AnimateOpacity and AnimateGlow set their
// own before each start. AnimationFinished is virtual, so a derived widget sees the end of these
// animations too.
TkpFloatAnimation *TkpControlBase::MakeOwnAnimation(float duration) {
  auto *animation = new TkpFloatAnimation(this);
  animation->SetStored(false);
  animation->SetDuration(duration);
  animation->SetStartFromCurrent(true);
  animation->OnFinish = TNotifyEvent::Bind<&TkpControlBase::AnimationFinished>(this);
  AddObject(animation);
  return animation;
}

TkpFloatAnimation *TkpControlBase::FadeAnimation() const { return m_fade.Get(); }
TkpBitmapAnimationEx *TkpControlBase::AnimateChange() const { return m_animate_change.Get(); }

// Looks at the direct parent only; unlike FadePath it does not see through a content layer.
bool TkpControlBase::UnderScrollBox() const {
  return dynamic_cast<const TkeScrollBox *>(Parent()) != nullptr;
}

// --- hooks -------------------------------------------------------------------------------------

void TkpControlBase::GetPaintRect(TkpRect &r) {
  r = GetLocalRect();
  if (m_border->Enabled()) {
    // Half the size on each side: a 100 x 50 widget with a border of 4 gives (2, 2, 98, 48), where
    // GetInnerRect gives (4, 4, 96, 46).
    const float inset = static_cast<float>(m_border->Size()) / 2;
    r = {r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset};
  }
}

void TkpControlBase::GetInnerRect(TkpRect &r) {
  r = GetLocalRect();
  if (m_border->Enabled()) {
    const float inset = static_cast<float>(m_border->Size());
    r = {r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset};
  }
}

void TkpControlBase::ContentChanged() { Repaint(); }

void TkpControlBase::AppearanceChanged() {
  // The key records only rectangle, opacity and scale. A new highlight colour or corner would
  // leave it equal, so it is cleared here to have the cached picture made again.
  m_highlight_key = {};
  UpdateEffects();
  ContentChanged();
  // ContentChanged is virtual and an override may change the look, so the effects are refreshed
  // once more after it.
  UpdateEffects();
}

void TkpControlBase::AnimationFinished(TObject *sender) {
  // A sender that is not an animation falls through to the ordinary refresh.
  if (auto *animation = dynamic_cast<TkpAnimation *>(sender);
      animation && animation->HideOnFinish()) {
    SetVisible(false);
    return;
  }
  UpdateEffects();
  Repaint();
}

float TkpControlBase::GetAbsoluteOpacity() {
  const float value = TkpVisualObject::GetAbsoluteOpacity();
  // Dims a disabled widget: an inherited 0.5 becomes 0.3.
  return GetAbsoluteEnabled() ? value : value * 0.6f;
}

// --- pressed state -----------------------------------------------------------------------------

void TkpControlBase::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  // The inherited handler can run code that frees this widget, so members are touched afterwards
  // only if the weak reference still holds. The other mouse handlers do the same.
  const TWeakRef<TkpControlBase> self(this);
  TkpVisualObject::MouseDown(button, shift, x, y);
  if (!self.Get() || button != mbLeft)
    return;
  // Two flags: m_press_held lasts until the release, while m_is_pressed goes off and on as the
  // pointer leaves and returns.
  m_press_held = true;
  m_is_pressed = true;
  // Without capture the moves that leave the widget would go elsewhere and IsPressed could never
  // follow them; the release gives the capture back.
  if (!AutoCapture())
    if (IplScene *scene = Scene(); scene && !scene->GetCaptured())
      Capture();
}

void TkpControlBase::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpControlBase> self(this);
  TkpVisualObject::MouseMove(shift, x, y, dx, dy);
  // With AutoCapture the press is not tied to the pointer's position, so IsPressed stays as
  // MouseDown set it.
  if (!self.Get() || !shift.Contains(ssLeft) || !m_press_held || AutoCapture())
    return;
  const bool inside = x >= 0 && x <= Width() && y >= 0 && y <= Height();
  if (inside == m_is_pressed)
    return;
  // Stored before the triggers start, since they test IsPressed. The check above lets through only
  // moves that cross the edge, not each move inside.
  m_is_pressed = inside;
  StateTriggers("IsPressed");
}

void TkpControlBase::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpControlBase> self(this);
  // Runs before the flags are cleared, so code called from the inherited release still sees
  // IsPressed as true.
  TkpVisualObject::MouseUp(button, shift, x, y);
  if (self.Get() && m_press_held) {
    m_press_held = false;
    m_is_pressed = false;
  }
}

// --- fades -------------------------------------------------------------------------------------

void TkpControlBase::AnimateOpacity(float target, float duration, float delay) {
  Guarded(
      [&] {
        TkpFloatAnimation *fade = m_fade.Get();
        if (!fade)
          return;
        // Read before the animation is touched and written back after Retarget, so the new fade
        // starts from the opacity now on screen.
        const float remembered = Opacity();
        // Has to come before Retarget: its Stop is harmless only on an animation that is not
        // running.
        if (fade->Running())
          fade->PauseAni();
        fade->SetStartValue(remembered);
        fade->SetStopValue(target);
        fade->SetDuration(Seconds(duration));
        fade->SetDelay(Seconds(delay));
        // Bound again for each fade, because FadeAnimation is public and its handler may have been
        // replaced.
        fade->OnFinish = TNotifyEvent::Bind<&TkpControlBase::AnimationFinished>(this);
        // The parent may have changed since the last fade, so the path is worked out anew each
        // time.
        Retarget(*fade, this, FadePath(Parent()));
        SetOpacity(remembered);
        fade->Start();
      },
      this);
}

// --- files -------------------------------------------------------------------------------------

WideString TkpControlBase::ResolvePath(const WideString &file_name) const {
  const WideString name = Trim(file_name);
  // The empty test must stay first, as front() on an empty string is undefined. A blank root is
  // recognised by its trimmed text, but the join below gets it as stored.
  if (name.empty() || TrimView(m_root_path).empty() || name.front() == u'/' ||
      Pos(u"://", name) > 0)
    return name;
  return ExpandRelativePath(m_root_path, name);
}

// --- shake -------------------------------------------------------------------------------------

void TkpControlBase::ShakeTick(TObject *) {
  // The tag is the tick counter and advances even when the range is 0, so the phase moves on
  // meanwhile.
  m_shake->SetTag(m_shake->Tag() + 1);
  if (m_shake_range == 0)
    return; // no amplitude can be divided out of it
  // Keeps n within 0 .. 39 for a negative tag too: 45 gives 5, and -1 gives 39.
  const int n = ((m_shake->Tag() % 40) + 40) % 40;
  // The range divides the swing, so a larger ShakeRange rocks less. At 20 the cosine term is at
  // most 0.05, and the angle goes from about 2.2 degrees at n = 0 to about -3.5 at n = 20.
  const double swing = std::cos(2 * std::numbers::pi * n / 40) / m_shake_range;
  SetRotateAngle(static_cast<float>((swing + 0.25) * 57.29579 - 15));
}

// --- the class table ---------------------------------------------------------------------------

TAMSEL_PUBLISH(TkpControlBase, b) {
  // Grid, Border and Highlight are written only while enabled, so the other values of one switched
  // off are not kept in the stream.
  b.Object("Grid", &Self::Grid, &Self::SetGrid).Stored([](const Self &o) {
    return o.Grid()->Enabled();
  });
  b.Object("Corner", &Self::Corner, &Self::SetCorner);
  b.Object("Border", &Self::Border, &Self::SetBorder).Stored([](const Self &o) {
    return o.Border()->Enabled();
  });
  b.Object("Background", &Self::Background, &Self::SetBackground);
  b.Object("Highlight", &Self::Highlight, &Self::SetHighlight).Stored([](const Self &o) {
    return o.Highlight()->Enabled();
  });
  // Left out only strictly between 1 and 1.01, so the construction value 1 is written.
  b.Float("DefaultAnimateDuration", &Self::DefaultAnimateDuration, &Self::SetDefaultAnimateDuration)
      .Stored([](const Self &o) {
        const float v = o.DefaultAnimateDuration();
        return !(v > 1 && v < 1.01f);
      });
  b.Bool("MouseThrough", &Self::MouseThrough, &Self::SetMouseThrough).Default(false);
  b.Object("AnimateChange", &Self::AnimateChange);
  b.Event("OnAnimateChange", &Self::OnAnimateChange);
  // Published so the change animation can find it by name; not stored, since it holds a passing
  // frame.
  b.Object("AniBitmap", &Self::AniBitmap, &Self::SetAniBitmap).Stored(false);
  b.WideText("RootPath", &Self::RootPath, &Self::SetRootPath).Stored(false);
  b.Bool("ShowCenterPoint", &Self::ShowCenterPoint, &Self::SetShowCenterPoint).Default(false);
  b.Bool("WidgetMouseFadeEnabled", &Self::WidgetMouseFadeEnabled, &Self::SetWidgetMouseFadeEnabled);
  b.Bool("WidgetMouseFadeAutoHide", &Self::WidgetMouseFadeAutoHide,
         &Self::SetWidgetMouseFadeAutoHide);
  b.Float("WidgetMouseFadeOpacity", &Self::WidgetMouseFadeOpacity,
          &Self::SetWidgetMouseFadeOpacity);
  b.Float("WidgetMouseFadeDuration", &Self::WidgetMouseFadeDuration,
          &Self::SetWidgetMouseFadeDuration);
  b.Object("Shake", &Self::Shake).Stored(false);
  b.Integer("ShakeRange", &Self::ShakeRange, &Self::SetShakeRange);
  b.Bool("AllowDrag", &Self::AllowDrag, &Self::SetAllowDrag).Default(true);
  // State that trigger texts test; never written.
  b.Bool("IsPressed", &Self::IsPressed).Stored(false);
}

// --- TkpControlAdv -----------------------------------------------------------------------------

TkpControlAdv::TkpControlAdv(TComponent *owner)
    : TkpControlBase(owner), m_effect(MakeOwned<TkpControlEffect>(this)),
      m_animation(MakeOwned<TkpControlAnimation>()) {
  m_glow = TWeakRef<TkpFloatAnimation>(MakeOwnAnimation(1));
}

TkpControlAdv::~TkpControlAdv() = default;

TkpFloatAnimation *TkpControlAdv::GlowAnimation() const { return m_glow.Get(); }

// Shared by entering, leaving and hiding, so they agree on whether a fade applies. A target
// opacity of 0 counts as off.
bool TkpControlAdv::FadeInActive() const {
  const TkpFadeIn *fade = m_animation->FadeIn();
  return fade->Enabled() && fade->Opacity() > 0 && fade->Duration() > 0;
}

bool TkpControlAdv::GlowInActive() const {
  const TkpGlowIn *glow = m_animation->GlowIn();
  return glow->Enabled() && glow->Opacity() > 0 && glow->Duration() > 0;
}

void TkpControlAdv::AnimateGlow(float target, float duration) {
  Guarded(
      [&] {
        TkpFloatAnimation *animation = m_glow.Get();
        TkpGlowEffect *glow = m_effect->Glow();
        if (!animation || !glow)
          return;
        // AnimationFinished disables a glow at exactly 0, even when it was the opacity fade that
        // ended; a start of 0.01 keeps a glow that has just begun from being caught by that.
        const float start = glow->Opacity() == 0 ? 0.01f : glow->Opacity();
        if (animation->Running())
          animation->PauseAni();
        animation->SetStartValue(start);
        animation->SetStopValue(target);
        animation->SetDuration(Seconds(duration));
        Retarget(*animation, this,
                 UnderScrollBox() ? "Parent.Effect.Glow.Opacity" : "Effect.Glow.Opacity");
        glow->SetOpacity(start);
        animation->Start();
      },
      this);
}

// Call only while the glow animation is not running; otherwise a value from the middle of a fade
// would be saved as the resting one.
void TkpControlAdv::PrepareGlow() {
  TkpGlowEffect *glow = m_effect->Glow();
  if (!glow)
    return;
  const TkpGlowIn *settings = m_animation->GlowIn();
  // A disabled glow counts as 0 whatever opacity it holds, so 0 is saved and leaving fades it out
  // fully. One already enabled at 0.5 saves 0.5 and returns to that.
  if (!glow->Enabled())
    glow->SetOpacity(0);
  // Colour and softness change while the glow is off, and it comes back on only once its resting
  // opacity is saved.
  glow->SetEnabled(false);
  glow->SetColor(settings->Color());
  glow->SetSoftness(settings->Softness());
  m_animation->GlowIn()->SetSavedOpacity(glow->Opacity());
  glow->SetEnabled(true);
}

void TkpControlAdv::MouseEnter() {
  const TWeakRef<TkpControlAdv> self(this);
  Guarded(
      [&] {
        if (!FadeInActive())
          return;
        const TkpFadeIn *fade = m_animation->FadeIn();
        TkpFloatAnimation *running = FadeAnimation();
        // Saves the resting opacity only when no fade is under way. With a resting 1 and a pointer
        // returning while the fade back is at 0.7, the saved value stays 1; saving 0.7 would leave
        // the widget dimmer after each quick pass.
        if (!running || !running->Running())
          m_animation->FadeIn()->SetSavedOpacity(Opacity());
        AnimateOpacity(fade->Opacity(), fade->Duration(), 0);
      },
      this);
  // A fade can end at once and run its finish handling inside the call above, so the widget is
  // checked again before its members are used.
  if (!self.Get())
    return;
  // Guarded apart from the fade, so a failure there does not cost the glow.
  Guarded(
      [&] {
        if (!GlowInActive())
          return;
        TkpFloatAnimation *running = m_glow.Get();
        if (!running || !running->Running())
          PrepareGlow();
        AnimateGlow(m_animation->GlowIn()->Opacity(), m_animation->GlowIn()->Duration());
      },
      this);
  if (self.Get())
    TkpControlBase::MouseEnter();
}

void TkpControlAdv::MouseLeave() {
  const TWeakRef<TkpControlAdv> self(this);
  Guarded(
      [&] {
        if (FadeInActive())
          AnimateOpacity(m_animation->FadeIn()->SavedOpacity(), m_animation->FadeIn()->Duration(),
                         0);
        // The weak reference is tested first, because GlowInActive reads members.
        if (self.Get() && GlowInActive())
          AnimateGlow(m_animation->GlowIn()->SavedOpacity(), m_animation->GlowIn()->Duration());
      },
      this);
  if (self.Get())
    TkpControlBase::MouseLeave();
}

void TkpControlAdv::SetVisible(bool value) {
  // Only the step from visible to hidden restores anything; a repeated hide goes straight to the
  // inherited setter.
  if (!value && Visible()) {
    Guarded(
        [&] {
          // Only what a hover changed goes back: a widget that was never hovered (or whose
          // fades ended) keeps its own values. A fade still running would carry on from where
          // it was when the widget shows again.
          TkpFloatAnimation *fade = FadeAnimation();
          if (FadeInActive() && (IsMouseOver() || (fade && fade->Running()))) {
            // Paused before the opacity is put back, or the running fade would overwrite it.
            if (fade && fade->Running())
              fade->PauseAni();
            SetOpacity(m_animation->FadeIn()->SavedOpacity());
          }
          TkpFloatAnimation *glow_fade = m_glow.Get();
          if (GlowInActive() && (IsMouseOver() || (glow_fade && glow_fade->Running()))) {
            if (glow_fade && glow_fade->Running())
              glow_fade->PauseAni();
            if (TkpGlowEffect *effect = m_effect->Glow()) {
              effect->SetOpacity(m_animation->GlowIn()->SavedOpacity());
              // Does what AnimationFinished would have done at the end of the fade-out, which no
              // longer runs to its end.
              if (effect->Opacity() == 0)
                effect->SetEnabled(false);
            }
          }
        },
        this);
  }
  // Outside the guard, so the widget is still hidden if putting the values back fails.
  TkpControlBase::SetVisible(value);
}

void TkpControlAdv::AnimationFinished(TObject *sender) {
  Guarded(
      [&] {
        // Requires an active hover glow, so a glow the user set to 0 without one stays enabled.
        if (TkpGlowEffect *glow = m_effect->Glow(); glow && GlowInActive() && glow->Opacity() == 0)
          glow->SetEnabled(false);
      },
      this);
  // Comes last, so the effects are rebuilt with the glow already off. For an animation with
  // HideOnFinish it leads on to SetVisible above.
  TkpControlBase::AnimationFinished(sender);
}

TAMSEL_PUBLISH(TkpControlAdv, b) {
  // Has no setter: the effects object is the widget's own and is edited in place.
  b.Object("Effect", &Self::Effect);
  b.Object("Animation", &Self::Animation, &Self::SetAnimation);
}
