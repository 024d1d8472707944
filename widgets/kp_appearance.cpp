/*
 * Implements how the widgets' settings objects are built, copied, range-checked and published to
 * streams. Composite objects own their parts and bind each part's OnChange to PartChanged, so a
 * change deep inside, such as in a texture's margins, climbs to the outermost owner. Assign copies
 * fields directly under a TNotifyOnce guard, which turns the whole copy into one notification. The
 * TAMSEL_PUBLISH blocks pair each property with its accessors and decide by Default and Stored
 * what is written, so their defaults have to agree with the construction values in the header.
 */
#include "widgets/kp_appearance.h"

#include "rtl/class_builder.h"
#include "rtl/text.h"
#include "util/file_utils.h"
#include "vector/core/kp_object.h"
#include "vector/core/kp_resources.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_picture_helpers.h"

#include <algorithm>

namespace {

// A float left out of streams while it lies in [Low, High].
auto OutsideWindow(float low, float high) {
  // Both bounds belong to the window. Written as a negated "inside" test, so a NaN, which fails
  // every comparison, counts as outside.
  return [low, high](float value) { return !(value >= low && value <= high); };
}

// The picture file a settings object names: absolute as it is, relative in the program folder.
WideString PictureFile(const std::string &name) { return Utf8ToWide(ProgramRelativePath(name)); }

} // namespace

// --- background layers ------------------------------------------------------------------------

bool XSolidColor::Assign(const TPersistent *source) {
  // The cast gives null for a null source as well as for another class, so both cases are left to
  // TValueObject::Assign.
  auto *from = dynamic_cast<const XSolidColor *>(source);
  if (!from)
    return TValueObject::Assign(source);
  // The fields below are written past their notifying setters, so this guard is what tells the
  // owner. It has to live until all of them are copied; an earlier end would let listeners see a
  // half-copied object.
  TNotifyOnce once(*this);
  m_enabled = from->m_enabled;
  m_color = from->m_color;
  return true;
}

TAMSEL_PUBLISH(XSolidColor, b) {
  // The default differs from object to object, so a fixed Default would not do. For an owner that
  // constructs the layer switched on, false is written and true is left out.
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Stored([](const Self &o) {
    return o.Enabled() != o.DefaultEnabled();
  });
  // Must equal the initial m_color: a colour left out of a stream reads back as whatever the
  // constructor set. The same holds for the other Default values in these blocks.
  b.Integer("Color", &Self::Color, &Self::SetColor).Default(0xFFFFFFFFu);
}

XTexture::XTexture()
    : m_bitmap(MakeOwned<TkpBitmap>(1, 1)), m_stretch_margins(MakeOwned<TkpBounds>()) {
  // Bitmap and margins can be edited through the pointers the getters hand out, without passing a
  // setter here. These bindings are how such edits are noticed.
  m_bitmap->OnChange = TNotifyEvent::Bind<&XTexture::PartChanged>(this);
  m_stretch_margins->OnChange = TNotifyEvent::Bind<&XTexture::PartChanged>(this);
}

// Defined here because the header only forward-declares TkpBitmap and TkpBounds, and destroying
// the owned parts needs their full types.
XTexture::~XTexture() = default;

// Null is ignored, so the texture keeps its picture. Nothing is notified directly; that is left to
// the bitmap's own OnChange.
void XTexture::SetBitmap(const TkpBitmap *value) {
  if (value)
    m_bitmap->Assign(value);
}

void XTexture::SetOpacity(float value) {
  // The comparison comes first to catch NaN, which std::min(value, 1.0f) would pass through. So
  // 1.7 becomes 1, and both -0.2 and NaN become 0.
  Store(m_opacity, value >= 0 ? std::min(value, 1.0f) : 0.0f);
}

// Compares the trimmed name with the held one and returns early when they match, so setting the
// same name again does not reread a file that changed on disk. Otherwise the old picture is
// blanked first, so an empty name or a missing file never leaves the previous picture showing.
void XTexture::SetSrc(const std::string &value) {
  const std::string name = Trim(value);
  if (name == m_src)
    return;
  m_src = name;
  // Resizing, clearing and loading can each report through PartChanged; the guard joins them into
  // one notification and also covers the early return for an empty name.
  TNotifyOnce once(*this);
  m_bitmap->SetSize(1, 1);
  m_bitmap->Clear();
  if (name.empty())
    return;
  const WideString file = PictureFile(name);
  // A file that is no picture leaves the empty 1 x 1 bitmap, which draws nothing.
  if (FileExistsWide(file) && !m_bitmap->LoadFromFile(file)) {
    m_bitmap->SetSize(1, 1);
    m_bitmap->Clear();
  }
}

void XTexture::SetStretchMargins(const TkpBounds *value) { m_stretch_margins->Assign(value); }

bool XTexture::Assign(const TPersistent *source) {
  auto *from = dynamic_cast<const XTexture *>(source);
  if (!from)
    return TValueObject::Assign(source);
  TNotifyOnce once(*this);
  m_enabled = from->m_enabled;
  // Copies into the bitmap already owned instead of replacing it, so its OnChange binding and
  // pointers obtained from Bitmap() stay valid.
  m_bitmap->Assign(from->m_bitmap.get());
  m_bitmap_stored = from->m_bitmap_stored;
  m_opacity = from->m_opacity;
  m_wrap_mode = from->m_wrap_mode;
  // Only the name is copied. Going through SetSrc would blank the bitmap just assigned and read
  // the file again.
  m_src = from->m_src;
  m_stretch_margins->Assign(from->m_stretch_margins.get());
  m_stretch_margin_mode = from->m_stretch_margin_mode;
  return true;
}

TAMSEL_PUBLISH(XTexture, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  // The picture itself is written only while BitmapStored is set. Without it, a reader gets the
  // picture back through Src, whose setter loads the file.
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap).Stored(&Self::BitmapStored);
  b.Bool("BitmapStored", &Self::BitmapStored, &Self::SetBitmapStored).Default(false);
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(1.0f);
  b.Enum("WrapMode", &Self::WrapMode, &Self::SetWrapMode).Default(plWrapTile);
  b.String("Src", &Self::Src, &Self::SetSrc);
  b.Object("StretchMargins", &Self::StretchMargins, &Self::SetStretchMargins);
  b.Enum("StretchMarginMode", &Self::StretchMarginMode, &Self::SetStretchMarginMode)
      .Default(xsmStretch);
}

bool XPattern::Assign(const TPersistent *source) {
  auto *from = dynamic_cast<const XPattern *>(source);
  if (!from)
    return TValueObject::Assign(source);
  // Colour and style change together with Enabled here, so a listener that repaints does not draw
  // the new style in the old colour.
  TNotifyOnce once(*this);
  m_enabled = from->m_enabled;
  m_color = from->m_color;
  m_style = from->m_style;
  return true;
}

TAMSEL_PUBLISH(XPattern, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  b.Integer("Color", &Self::Color, &Self::SetColor).Default(0xFF000000u);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(xhsCross);
}

bool XGradient::Assign(const TPersistent *source) {
  auto *from = dynamic_cast<const XGradient *>(source);
  if (!from)
    return TValueObject::Assign(source);
  TNotifyOnce once(*this);
  m_enabled = from->m_enabled;
  m_start_color = from->m_start_color;
  m_stop_color = from->m_stop_color;
  m_direction = from->m_direction;
  m_style = from->m_style;
  return true;
}

TAMSEL_PUBLISH(XGradient, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  // The two colour defaults repeat the member initialisers, opaque black to opaque white. Changing
  // only one side would alter gradients whose streams left the colour out.
  b.Integer("StartColor", &Self::StartColor, &Self::SetStartColor).Default(0xFF000000u);
  b.Integer("StopColor", &Self::StopColor, &Self::SetStopColor).Default(0xFFFFFFFFu);
  b.Enum("Direction", &Self::Direction, &Self::SetDirection).Default(gdVertical);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(plLinearGradient);
}

XBackGround::XBackGround()
    : m_solid_color(MakeOwned<XSolidColor>()), m_texture(MakeOwned<XTexture>()),
      m_pattern(MakeOwned<XPattern>()), m_gradient(MakeOwned<XGradient>()) {
  // One handler serves all four layers, as PartChanged ignores its sender: the owner learns that
  // the background changed, not which layer did.
  const auto changed = TNotifyEvent::Bind<&XBackGround::PartChanged>(this);
  m_solid_color->OnChange = changed;
  m_texture->OnChange = changed;
  m_pattern->OnChange = changed;
  m_gradient->OnChange = changed;
}

XBackGround::~XBackGround() = default;

bool XBackGround::Assign(const TPersistent *source) {
  auto *from = dynamic_cast<const XBackGround *>(source);
  if (!from)
    return TValueObject::Assign(source);
  // Each layer's Assign has a guard of its own and reports when it ends. This outer guard gathers
  // those reports, so the background's owner is not told once per layer.
  TNotifyOnce once(*this);
  m_solid_color->Assign(from->m_solid_color.get());
  m_texture->Assign(from->m_texture.get());
  m_pattern->Assign(from->m_pattern.get());
  m_gradient->Assign(from->m_gradient.get());
  return true;
}

TAMSEL_PUBLISH(XBackGround, b) {
  // Also when switched off against its owner's default, so that the stream keeps it off.
  b.Object("SolidColor", &Self::SolidColor, &Self::SetSolidColor).Stored([](const Self &o) {
    // An owner may construct this layer switched on. If the user then turns it off, the second
    // test still writes the object, and inside it Enabled = false is written because it differs
    // from the default.
    return o.SolidColor()->Enabled() || o.SolidColor()->DefaultEnabled();
  });
  // These three layers start switched off, so leaving one out reads back as off. The price is that
  // the other settings of a disabled layer, such as its colour or file name, do not survive a save
  // and load.
  b.Object("Texture", &Self::Texture, &Self::SetTexture).Stored([](const Self &o) {
    return o.Texture()->Enabled();
  });
  b.Object("Pattern", &Self::Pattern, &Self::SetPattern).Stored([](const Self &o) {
    return o.Pattern()->Enabled();
  });
  b.Object("Gradient", &Self::Gradient, &Self::SetGradient).Stored([](const Self &o) {
    return o.Gradient()->Enabled();
  });
}

// --- corner, border, highlight, grid ----------------------------------------------------------

bool XCorner::Assign(const TPersistent *source) {
  auto *from = dynamic_cast<const XCorner *>(source);
  if (!from)
    return TValueObject::Assign(source);
  TNotifyOnce once(*this);
  // Writes the fields rather than calling the setters, which are virtual: a subclass that
  // overrides SetxRadius and the others is not called during a copy and has to override Assign if
  // it needs to react.
  m_x_radius = from->m_x_radius;
  m_y_radius = from->m_y_radius;
  m_corners = from->m_corners;
  m_corner_type = from->m_corner_type;
  return true;
}

TAMSEL_PUBLISH(XCorner, b) {
  b.Float("yRadius", &Self::yRadius, &Self::SetyRadius);
  b.Float("xRadius", &Self::xRadius, &Self::SetxRadius);
  // A corner set that differs from AllCorners is written, the empty set included, so a widget with
  // no shaped corners reads back that way.
  b.Set<TkpCornerElement>("Corners", &Self::Corners, &Self::SetCorners).Default(AllCorners);
  b.Enum("CornerType", &Self::CornerType, &Self::SetCornerType).Default(plCornerRound);
}

bool XBorder::Assign(const TPersistent *source) {
  auto *from = dynamic_cast<const XBorder *>(source);
  if (!from)
    return TValueObject::Assign(source);
  TNotifyOnce once(*this);
  m_enabled = from->m_enabled;
  m_color = from->m_color;
  // Needs no check for the minimum of 1, since the source's own size went through SetSize.
  m_size = from->m_size;
  m_style = from->m_style;
  m_cap = from->m_cap;
  m_join = from->m_join;
  return true;
}

// Written whatever their values.
TAMSEL_PUBLISH(XBorder, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled);
  b.Integer("Color", &Self::Color, &Self::SetColor);
  b.Integer("Size", &Self::Size, &Self::SetSize);
  b.Enum("Style", &Self::Style, &Self::SetStyle);
  b.Enum("Cap", &Self::Cap, &Self::SetCap);
  b.Enum("Join", &Self::Join, &Self::SetJoin);
}

// Clamped before Store compares, so 120 becomes 90, and setting 120 again while 90 is held is no
// change. TkpColorize::StoreClamped works in the other order.
void XHighlight::SetShine(int32_t value) { Store(m_shine, std::clamp(value, 0, 90)); }
void XHighlight::SetTone(int32_t value) { Store(m_tone, std::clamp(value, 0, 90)); }

bool XHighlight::Assign(const TPersistent *source) {
  auto *from = dynamic_cast<const XHighlight *>(source);
  if (!from)
    return TValueObject::Assign(source);
  TNotifyOnce once(*this);
  m_enabled = from->m_enabled;
  // Shine and tone are within 0 .. 90 already, because the source could only get them through its
  // clamping setters. Horizon and curvature have no limits in either place.
  m_shine = from->m_shine;
  m_tone = from->m_tone;
  m_horizon = from->m_horizon;
  m_curvature = from->m_curvature;
  m_style = from->m_style;
  return true;
}

TAMSEL_PUBLISH(XHighlight, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled);
  b.Integer("Shine", &Self::Shine, &Self::SetShine);
  b.Integer("Tone", &Self::Tone, &Self::SetTone);
  b.Integer("Horizon", &Self::Horizon, &Self::SetHorizon);
  b.Integer("Curvature", &Self::Curvature, &Self::SetCurvature);
  b.Enum("Style", &Self::Style, &Self::SetStyle);
}

TkpGridSettings::TkpGridSettings() : m_line_fill(MakeOwned<TkpBrush>(plBrushSolid, 0xFF505050u)) {
  m_line_fill->SetSolidColor(0xFF505050u);
  // Bound last, so that setting up the initial colour is not reported as a change.
  m_line_fill->OnChange = TNotifyEvent::Bind<&TkpGridSettings::PartChanged>(this);
}

TkpGridSettings::~TkpGridSettings() = default;

void TkpGridSettings::SetFrequency(float value) {
  // Written as a test rather than std::max(value, 0.001f), which would return a NaN first argument
  // unchanged. Here 0, negative values and NaN all end up as 0.001.
  Store(m_frequency, value >= 0.001f ? value : 0.001f);
}

bool TkpGridSettings::Assign(const TPersistent *source) {
  auto *from = dynamic_cast<const TkpGridSettings *>(source);
  if (!from)
    return TValueObject::Assign(source);
  TNotifyOnce once(*this);
  m_enabled = from->m_enabled;
  m_marks = from->m_marks;
  m_frequency = from->m_frequency;
  // The brush is copied into the one owned here, which keeps its OnChange binding to this object.
  m_line_fill->Assign(from->m_line_fill.get());
  return true;
}

TAMSEL_PUBLISH(TkpGridSettings, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled);
  b.Float("Marks", &Self::Marks, &Self::SetMarks);
  b.Float("Frequency", &Self::Frequency, &Self::SetFrequency);
  b.Object("LineFill", &Self::LineFill, &Self::SetLineFill);
}

// --- effects and hover animations -------------------------------------------------------------

namespace {

// Creates one effect for the widget. It is marked as not stored because TkpControlEffect publishes
// it as a nested setting, and it would otherwise be written a second time as a child. It is
// switched off before it joins the widget, so it never takes part in drawing until someone enables
// it. Without a control it gets no parent, and only FreeControlEffect disposes of it.
template <class Effect> Effect *MakeControlEffect(TkpObject *control) {
  auto *effect = new Effect(control);
  effect->SetStored(false);
  effect->SetEnabled(false);
  effect->SetSubComponent(true);
  if (control)
    control->AddObject(effect);
  return effect;
}

// The widget may be destroyed before or after this object. The weak reference is empty once the
// widget has freed the effect, so an effect is freed by one side only.
template <class Effect> void FreeControlEffect(TWeakRef<Effect> &effect) {
  if (Effect *alive = effect.Get())
    alive->Free();
  effect.Reset();
}

} // namespace

// Members are initialised in the order the class declares them, so that order, not the one written
// here, decides the order in which the effects are added to the widget. Keep both lists alike.
TkpControlEffect::TkpControlEffect(TkpObject *control)
    : m_shadow(MakeControlEffect<TkpShadowEffect>(control)),
      m_reflection(MakeControlEffect<TkpReflectionEffect>(control)),
      m_glow(MakeControlEffect<TkpGlowEffect>(control)),
      m_blur(MakeControlEffect<TkpBlurEffect>(control)),
      m_bevel(MakeControlEffect<TkpBevelEffect>(control)),
      m_inner_shadow(MakeControlEffect<TkpInnerGlowEffect>(control)) {}

TkpControlEffect::~TkpControlEffect() {
  FreeControlEffect(m_shadow);
  FreeControlEffect(m_reflection);
  FreeControlEffect(m_glow);
  FreeControlEffect(m_blur);
  FreeControlEffect(m_bevel);
  FreeControlEffect(m_inner_shadow);
}

namespace {
// The getters return null once the widget has freed an effect, so the pointer is tested before it
// is asked.
template <class Effect> bool EffectEnabled(const Effect *effect) {
  return effect && effect->Enabled();
}
} // namespace

TAMSEL_PUBLISH(TkpControlEffect, b) {
  b.Object("Shadow", &Self::Shadow).Stored([](const Self &o) { return EffectEnabled(o.Shadow()); });
  b.Object("Reflection", &Self::Reflection).Stored([](const Self &o) {
    return EffectEnabled(o.Reflection());
  });
  b.Object("Glow", &Self::Glow).Stored([](const Self &o) { return EffectEnabled(o.Glow()); });
  b.Object("Blur", &Self::Blur).Stored([](const Self &o) { return EffectEnabled(o.Blur()); });
  b.Object("Bevel", &Self::Bevel).Stored([](const Self &o) { return EffectEnabled(o.Bevel()); });
  // Unlike the other five effects, this one is not written even while it is enabled, so its
  // settings start afresh after loading.
  b.Object("InnerShadow", &Self::InnerShadow).Stored(false);
  // OnChange is inherited, so a plain &Self::OnChange would have a base class's member pointer
  // type; the cast turns it into one of Self.
  b.Event("OnChange", static_cast<TNotifyEvent Self::*>(&Self::OnChange));
}

bool TkpFadeIn::Assign(const TPersistent *source) {
  auto *from = dynamic_cast<const TkpFadeIn *>(source);
  if (!from)
    return TValueObject::Assign(source);
  TNotifyOnce once(*this);
  // The saved opacity is left out of the copy on purpose of its meaning: it records the state of
  // the widget this object belongs to, not a setting.
  m_enabled = from->m_enabled;
  m_opacity = from->m_opacity;
  m_duration = from->m_duration;
  return true;
}

// The construction values are the stream defaults, so that a value outside its window (0 too)
// is written and reads back as itself.
TAMSEL_PUBLISH(TkpFadeIn, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  // An opacity of 0.805 lies in the window, is left out and reads back as 0.8; 0.82 and 0 are
  // written. Anything set between 0.8 and 0.81 is therefore rounded down by a save and load.
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(0.8f).Stored([](const Self &o) {
    return OutsideWindow(0.8f, 0.81f)(o.Opacity());
  });
  b.Float("Duration", &Self::Duration, &Self::SetDuration).Default(0.2f).Stored([](const Self &o) {
    return OutsideWindow(0.2f, 0.21f)(o.Duration());
  });
}

bool TkpGlowIn::Assign(const TPersistent *source) {
  auto *from = dynamic_cast<const TkpGlowIn *>(source);
  if (!from)
    return TValueObject::Assign(source);
  TNotifyOnce once(*this);
  m_enabled = from->m_enabled;
  m_duration = from->m_duration;
  m_color = from->m_color;
  m_opacity = from->m_opacity;
  m_softness = from->m_softness;
  // As in TkpFadeIn, the saved opacity stays with its own object and is not copied.
  return true;
}

TAMSEL_PUBLISH(TkpGlowIn, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  b.Float("Duration", &Self::Duration, &Self::SetDuration).Default(0.2f).Stored([](const Self &o) {
    return OutsideWindow(0.2f, 0.21f)(o.Duration());
  });
  b.Integer("Color", &Self::Color, &Self::SetColor).Default(0x00C57210u);
  // Has no window, unlike Duration and Softness, so only the Default decides whether it is left
  // out.
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(1.0f);
  b.Float("Softness", &Self::Softness, &Self::SetSoftness).Default(0.4f).Stored([](const Self &o) {
    return OutsideWindow(0.4f, 0.41f)(o.Softness());
  });
}

TkpControlAnimation::TkpControlAnimation()
    : m_fade_in(MakeOwned<TkpFadeIn>()), m_glow_in(MakeOwned<TkpGlowIn>()) {
  // Not every edit of a part arrives here: the setters of Opacity and Duration store without
  // notifying. Assigning a whole part does report, through the guard in its Assign.
  m_fade_in->OnChange = TNotifyEvent::Bind<&TkpControlAnimation::PartChanged>(this);
  m_glow_in->OnChange = TNotifyEvent::Bind<&TkpControlAnimation::PartChanged>(this);
}

TkpControlAnimation::~TkpControlAnimation() = default;

bool TkpControlAnimation::Assign(const TPersistent *source) {
  auto *from = dynamic_cast<const TkpControlAnimation *>(source);
  if (!from)
    return TValueObject::Assign(source);
  // Holds back the two reports that the parts make as their own copies end, and passes on one.
  TNotifyOnce once(*this);
  m_fade_in->Assign(from->m_fade_in.get());
  m_glow_in->Assign(from->m_glow_in.get());
  return true;
}

TAMSEL_PUBLISH(TkpControlAnimation, b) {
  b.Object("FadeIn", &Self::FadeIn, &Self::SetFadeIn);
  b.Object("GlowIn", &Self::GlowIn, &Self::SetGlowIn);
  b.Event("OnChange", static_cast<TNotifyEvent Self::*>(&Self::OnChange));
}

// --- colour adjustment and mask ---------------------------------------------------------------

TkpColorAdjust ToColorAdjust(const TkpColorizeParams &params) {
  // Copied by name rather than as a block of bytes, because the source is packed to 21 bytes and
  // the target need not share that layout. A value added to one record has to be added here too.
  TkpColorAdjust adjust;
  adjust.Enabled = params.Enabled;
  adjust.Hue = params.Hue;
  adjust.Saturation = params.Saturation;
  adjust.Brightness = params.Brightness;
  adjust.Contrast = params.Contrast;
  adjust.Gamma = params.Gamma;
  return adjust;
}

// With a hue of 360 held, setting 400 differs from the field, clamps back to 360 and still
// notifies; setting 360 returns at once. Callers that react to the notification cannot assume that
// the value moved.
void TkpColorize::StoreClamped(int32_t &field, int32_t value, int32_t low, int32_t high) {
  if (field == value)
    return;
  field = std::clamp(value, low, high);
  Changed();
}

bool TkpColorize::Assign(const TPersistent *source) {
  auto *from = dynamic_cast<const TkpColorize *>(source);
  if (!from)
    return TValueObject::Assign(source);
  TNotifyOnce once(*this);
  m_enabled = from->m_enabled;
  // The source's values passed StoreClamped, so they are in range and are copied as they are.
  m_hue = from->m_hue;
  m_saturation = from->m_saturation;
  m_brightness = from->m_brightness;
  m_contrast = from->m_contrast;
  m_gamma = from->m_gamma;
  return true;
}

TAMSEL_PUBLISH(TkpColorize, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled);
  b.Integer("Hue", &Self::Hue, &Self::SetHue);
  b.Integer("Saturation", &Self::Saturation, &Self::SetSaturation);
  b.Integer("Brightness", &Self::Brightness, &Self::SetBrightness);
  b.Integer("Contrast", &Self::Contrast, &Self::SetContrast);
  b.Integer("Gamma", &Self::Gamma, &Self::SetGamma);
}

// Unlike XTexture, the mask does not bind the bitmap's OnChange. SetSrc and SetBitmap therefore
// call Changed themselves, and drawing straight into Bitmap() goes unreported.
TkpMask::TkpMask() : m_bitmap(MakeOwned<TkpBitmap>(1, 1)) {}

TkpMask::~TkpMask() = default;

// A repeated name returns early even when its file failed to load before, so a retry needs another
// name in between. The old bitmap is dropped and not reused, so a pointer obtained from Bitmap()
// must be fetched again after a new name is set.
void TkpMask::SetSrc(const WideString &value) {
  const WideString name = Trim(WideStringView(value));
  if (name == m_src)
    return;
  m_src = name;
  m_bitmap.reset();
  if (!name.empty()) {
    const WideString file = PictureFile(WideToUtf8(name));
    if (FileExistsWide(file)) {
      // Loaded into a local bitmap and moved over only on success, so the member is either a
      // usable picture or null, never a half-loaded one.
      auto bitmap = MakeOwned<TkpBitmap>();
      // A file that is no picture leaves the mask without a bitmap, as a missing one does.
      if (bitmap->LoadFromFile(file) && IsBitmapUsable(bitmap.get()))
        m_bitmap = std::move(bitmap);
    }
  }
  // Reached for each new name, loaded or not, because losing the old mask is a change as well.
  Changed();
}

void TkpMask::SetBitmap(const TkpBitmap *value) {
  // An absent bitmap is not created here; it comes back only when a later SetSrc loads a picture.
  // Neither case notifies, as nothing changed.
  if (!m_bitmap || !value)
    return;
  m_bitmap->Assign(value);
  Changed();
}

TAMSEL_PUBLISH(TkpMask, b) {
  b.Bool("BitmapStored", &Self::BitmapStored, &Self::SetBitmapStored).Default(false);
  // SetSrc drops the held bitmap, so a picture stored in the stream has to be applied after Src,
  // not before it.
  b.WideText("Src", &Self::Src, &Self::SetSrc);
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap).Stored(&Self::BitmapStored);
  // Stretch and the two offsets are published but never written, so values set at run time are
  // back at their construction values after loading.
  b.Bool("Stretch", &Self::Stretch, &Self::SetStretch).Default(true).Stored(false);
  b.Integer("OffectX", &Self::OffectX, &Self::SetOffectX).Default(0).Stored(false);
  b.Integer("OffectY", &Self::OffectY, &Self::SetOffectY).Default(0).Stored(false);
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  b.Bool("InverseColor", &Self::InverseColor, &Self::SetInverseColor).Default(false);
}

// --- text decorations -------------------------------------------------------------------------

TAMSEL_PUBLISH(XOutline, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  b.Bool("ShowAtBack", &Self::ShowAtBack, &Self::SetShowAtBack).Default(false);
  b.Integer("Color", &Self::Color, &Self::SetColor);
  // Agrees with the setter's minimum: a size of 0 or less is stored as 1, which is also the value
  // left out of streams.
  b.Integer("Size", &Self::Size, &Self::SetSize).Default(1);
}

bool XTextFrame::Assign(const TPersistent *source) {
  // A null source takes the same way out as another class. The result true therefore does not
  // prove that anything was copied, and no notification is sent in that case.
  auto *from = dynamic_cast<const XTextFrame *>(source);
  if (!from)
    return true; // nothing from another class, as the owners expect
  TNotifyOnce once(*this);
  m_enabled = from->m_enabled;
  m_color = from->m_color;
  m_size = from->m_size;
  return true;
}

TAMSEL_PUBLISH(XTextFrame, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  b.Integer("Color", &Self::Color, &Self::SetColor);
  b.Integer("Size", &Self::Size, &Self::SetSize).Default(1);
}

bool TkpTextFlatStyle::Assign(const TPersistent *source) {
  auto *from = dynamic_cast<const TkpTextFlatStyle *>(source);
  if (!from)
    return true; // nothing from another class, as the owners expect
  // Opened only after the class check, so a source that is refused does not cause a notification.
  TNotifyOnce once(*this);
  m_enabled = from->m_enabled;
  m_color = from->m_color;
  m_offset_x = from->m_offset_x;
  m_offset_y = from->m_offset_y;
  return true;
}

TAMSEL_PUBLISH(TkpTextFlatStyle, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  b.Integer("Color", &Self::Color, &Self::SetColor);
  b.Integer("OffsetX", &Self::OffsetX, &Self::SetOffsetX).Default(0);
  // The default is 1, like the construction value, so an offset of 0 is written. With Default(0)
  // it would be left out and read back as 1.
  b.Integer("OffsetY", &Self::OffsetY, &Self::SetOffsetY).Default(1);
}
