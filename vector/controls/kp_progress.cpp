/*
 * Shows progress in two ways: a bar that resizes parts of its style, and a busy ring that paints
 * itself. The bar turns its value into a fraction of the range and gives the indicator that share
 * of the track's inner length on each realign. The ring has a child that draws nothing visible
 * here but is turned by a looping animation. Paint reads that child's angle through Highlight to
 * decide how strongly each spoke or dot is lit, so the ring itself never rotates.
 */
#include "vector/controls/kp_progress.h"

#include "rtl/class_builder.h"
#include "vector/core/kp_animations.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr TkpColor kRingColor = 0xFFBABABAu;
constexpr TkpColor kHighlightColor = 0xFF000000u;
// The counts belong to the step angles in Paint: 12 spokes of 30 degrees and 8 dots of 45 degrees
// both make 360. Change a count and its step together.
constexpr int kSpokes = 12;
constexpr int kDots = 8;

} // namespace

// --- progress bar --------------------------------------------------------------------------------

TkpProgressBar::TkpProgressBar(TComponent *owner) : TkpControl(owner) {
  SetCanFocused(false);
  SetSizeWithoutChange(100, 20);
}

Variant TkpProgressBar::GetData() const { return Variant(static_cast<double>(m_value)); }

void TkpProgressBar::SetData(const Variant &value) {
  double number = 0;
  // Whatever cannot be read as a number sets the value to Min, which shows as an empty bar.
  if (value.IsNumeric() && value.TryToDouble(number))
    SetValue(static_cast<float>(number));
  else
    SetValue(m_min);
}

void TkpProgressBar::ApplyStyle() {
  // Applying the style and starting its animation can both run foreign code that frees the bar, so
  // the weak reference is checked after each.
  const TWeakRef<TkpProgressBar> self(this);
  TkpControl::ApplyStyle();
  if (!self.Get())
    return;
  const char *name = m_orientation == plVertical ? "vindicator" : "hindicator";
  if (auto *indicator = dynamic_cast<TkpVisualObject *>(FindResource(name))) {
    indicator->StartTriggerAnimation(this, "IsVisible");
    if (!self.Get())
      return;
  }
  Realign();
}

// With Min 20, Max 120 and Value 45 this gives 0.25. Equal ends divide by zero, and the resulting
// infinity or NaN is turned into 0 before it can reach a size.
float TkpProgressBar::Fraction() const {
  const float f = (m_value - m_min) / (m_max - m_min);
  return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

void TkpProgressBar::SizeIndicator() {
  const bool vertical = m_orientation == plVertical;
  // A style may carry a track for each orientation; the one not in use is hidden. A style with a
  // single "track" serves both.
  if (auto *other = dynamic_cast<TkpVisualObject *>(FindResource(vertical ? "htrack" : "vtrack")))
    other->SetVisible(false);
  TkpObject *found = FindResource(vertical ? "vtrack" : "htrack");
  if (!found)
    found = FindResource("track");
  auto *track = dynamic_cast<TkpVisualObject *>(found);
  // Both ends the same (or not numbers): the parts keep their sizes.
  if (!track || !(m_max > m_min))
    return;
  auto *h = dynamic_cast<TkpVisualObject *>(FindResource("hindicator"));
  auto *v = dynamic_cast<TkpVisualObject *>(FindResource("vindicator"));
  if (!vertical && h) {
    const TkpBounds &m = *track->Margins(), &p = *h->Padding();
    // Margins and padding are taken off first: a track 100 wide with margins of 2 and padding of 3
    // on each side leaves 90, so a fraction of 0.25 gives 22.5. The lower bound of 0 covers a
    // track narrower than its margins and padding.
    const float width =
        std::max(0.0f, Fraction() * (track->Width() - m.Left() - m.Right() - p.Left() - p.Right()));
    h->SetWidth(width);
    // An indicator of 2 units or less is hidden instead of being drawn as a sliver.
    h->SetVisible(width > 2);
    if (v)
      v->SetVisible(false);
  } else if (vertical && v) {
    const TkpBounds &m = *track->Margins(), &p = *v->Padding();
    // The same sum along the height, with the top and bottom edges.
    const float height = std::max(
        0.0f, Fraction() * (track->Height() - m.Top() - m.Bottom() - p.Top() - p.Bottom()));
    v->SetHeight(height);
    v->SetVisible(height > 2);
    if (h)
      h->SetVisible(false);
  }
}

void TkpProgressBar::Realign() {
  // Resizing or hiding the parts can lead back here; the flag makes such a nested call return at
  // once instead of recursing.
  if (m_realigning)
    return;
  m_realigning = true;
  Guarded([&] { SizeIndicator(); }, this);
  m_realigning = false;
  // The inherited alignment runs last so that it works with the new indicator size.
  TkpControl::Realign();
}

TAMSEL_PUBLISH(TkpProgressBar, b) {
  b.Object("BindingSource", &Self::BindingSource, &Self::SetBindingSource);
  b.Float("Min", &Self::Min, &Self::SetMin).Default(0.0f);
  b.Float("Max", &Self::Max, &Self::SetMax).Default(100.0f);
  b.Enum("Orientation", &Self::Orientation, &Self::SetOrientation).Default(plHorizontal);
  b.Float("Value", &Self::Value, &Self::SetValue).Default(0.0f);
}

TAMSEL_PUBLISH(TkpProgressCell, b) {}

// --- busy indicator ------------------------------------------------------------------------------

TkpAniIndicator::TkpAniIndicator(TComponent *owner) : TkpControl(owner) {
  // The rotor only carries the angle that Highlight reads. It takes no mouse hits and is not
  // stored.
  auto *rotor = new TkpVisualObject(this);
  rotor->SetStored(false);
  rotor->SetAlign(vaContents);
  rotor->SetHitTest(false);
  rotor->SetLocked(true);
  // Turning about its centre keeps the area it repaints on the ring.
  rotor->RotateCenter()->SetPoint({0.5f, 0.5f});
  AddObject(rotor);
  m_rotor = TWeakRef<TkpVisualObject>(rotor);
  auto *animation = new TkpFloatAnimation(this);
  animation->SetStored(false);
  animation->SetPropertyName("RotateAngle");
  animation->SetStartValue(0);
  // One turn holds 12 pulses, as Highlight repeats every 30 degrees. Since 360 is a multiple of
  // 30, the jump back to 0 does not show.
  animation->SetStopValue(360);
  animation->SetDuration(10);
  animation->SetLoop(true);
  rotor->AddObject(animation);
  // The animation is not started here; SetEnabled starts and stops it.
  m_animation = TWeakRef<TkpFloatAnimation>(animation);
}

void TkpAniIndicator::SetEnabled(bool value) {
  if (!StoreChanged(m_enabled, value))
    return;
  if (TkpFloatAnimation *animation = m_animation.Get()) {
    if (value)
      animation->Start();
    else
      animation->Stop();
  }
  Repaint();
}

// Returns how strongly the spoke or dot at the index is lit, from 1 at its peak down to 1/30 just
// before the next pulse. Each index lags the one before by its phase, so the light seems to run
// around the ring.
float TkpAniIndicator::Highlight(int index) const {
  const TkpVisualObject *rotor = m_rotor.Get();
  const float angle = rotor ? rotor->RotateAngle() : 0;
  // The angle is brought within one turn before the cast, since converting a huge or non-finite
  // float to int is undefined.
  const int a = std::isfinite(angle) ? static_cast<int>(std::fmod(angle, 360.0f)) : 0;
  const int count = m_style == plAniIndicatorLine ? kSpokes : kDots;
  // The dots' phases spread over Count - 1 steps, so the last dot pulses with the first.
  const int phase =
      static_cast<int>(static_cast<float>(index) /
                       static_cast<float>(m_style == plAniIndicatorLine ? count : count - 1) * 30);
  // Spoke 3 has phase 7 (7.5 cut off); at angle 40 that gives 63 % 30 = 3, so it is lit at 0.9.
  // The second + 30 is for negative angles, because % keeps the sign: -70 % 30 is -10, which
  // becomes 20.
  const int t = ((a - phase + 30) % 30 + 30) % 30;
  return 1 - static_cast<float>(t) / 30;
}

void TkpAniIndicator::Paint() {
  TkpCanvas *canvas = Canvas();
  const float w = Width(), h = Height();
  // Written as !(w > 0) so that NaN is rejected along with zero and negative sizes.
  if (!canvas || !(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
    return;
  const float opacity = GetAbsoluteOpacity();
  float r = std::min(w, h) / 2;
  // A control 74 by 74 starts with r = 37, so d is 10 and r becomes 27. A dot of radius 10 centred
  // at 27 then just reaches the edge at 37.
  const float d = r / 3.7f;
  r -= d;
  const TkpPoint c{w / 2, h / 2};
  const bool lines = m_style == plAniIndicatorLine;
  const int count = lines ? kSpokes : kDots;
  const float step = lines ? 30.0f : 45.0f;
  if (lines) {
    canvas->Stroke()->SetStyle(plBrushSolid);
    canvas->SetStrokeThickness(d / 2);
  } else {
    canvas->Fill()->SetStyle(plBrushSolid);
  }
  for (int i = 0; i < count; ++i) {
    const float a = static_cast<float>(i) * step * std::numbers::pi_v<float> / 180;
    const float ca = std::cos(a), sa = std::sin(a);
    const TkpPoint outer{c.X + r * ca, c.Y + r * sa};
    // The first pass draws the ring in grey; the second, only while enabled, lays the highlight
    // over it with the pulse as its opacity. Stopped, the plain ring remains.
    for (int pass = 0; pass < (m_enabled ? 2 : 1); ++pass) {
      const TkpColor color = pass == 0 ? kRingColor : kHighlightColor;
      const float alpha = pass == 0 ? opacity : Highlight(i) * opacity;
      if (lines) {
        canvas->Stroke()->SetSolidColor(color);
        // Spokes run from the outer radius to half of it.
        canvas->DrawLine(outer, {c.X + r / 2 * ca, c.Y + r / 2 * sa}, alpha);
      } else {
        canvas->Fill()->SetSolidColor(color);
        canvas->FillEllipse({outer.X - d, outer.Y - d, outer.X + d, outer.Y + d}, alpha);
      }
    }
  }
  // Puts the thickness back to 1 so that the spokes' width does not carry over to what is drawn
  // next on this canvas.
  canvas->SetStrokeThickness(1);
}

TAMSEL_PUBLISH(TkpAniIndicator, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(plAniIndicatorLine);
}
