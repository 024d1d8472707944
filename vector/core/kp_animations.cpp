// The property animations of single values: colours, gradients, floats and bounds.

#include "vector/core/kp_animations.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"

#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_gradient.h"

#include <algorithm>

// --- the shared part -----------------------------------------------------------------------------

namespace {
// PropertyName returns a reference, so an animation with no name stored needs a lasting string to
// refer to.
const std::string kNoName;
}

const std::string &TkpPropertyAnimation::PropertyName() const {
  return m_property_name ? *m_property_name : kNoName;
}

// The string is allocated for the first name that is not empty; after that it is reused, even when
// the name is cleared.
void TkpPropertyAnimation::SetPropertyName(const std::string &value) {
  if (m_property_name)
    *m_property_name = value;
  else if (!value.empty())
    m_property_name = std::make_unique<std::string>(value);
}

// Looks the name up only while the target is unresolved, so repeated starts reuse the earlier
// result. Without a parent or a name nothing happens, and a later Start tries again.
void TkpPropertyAnimation::ResolveTarget() {
  if (!m_target.Resolved() && Parent() && !PropertyName().empty())
    m_target.Resolve(Parent(), PropertyName());
}

// A colour property may hold text, wide text or an integer. For other kinds, or without a readable
// target, the result is false and color is left untouched, so callers must test the result before
// using it.
bool TkpPropertyAnimation::ReadColor(TkpColor &color) const {
  TObject *target = TargetObject();
  const TPropInfo *prop = TargetProperty();
  if (!target || !prop || !prop->IsReadable())
    return false;
  if (prop->Kind() == TTypeKind::String) {
    color = plStrToColor(prop->GetStr(target));
    return true;
  }
  if (prop->Kind() == TTypeKind::WString) {
    color = plStrToColor(WideToUtf8(prop->GetWStr(target)));
    return true;
  }
  if (prop->Kind() == TTypeKind::Integer) {
    color = static_cast<TkpColor>(prop->GetOrd(target));
    return true;
  }
  return false;
}

// Accepts the same three kinds as ReadColor and does nothing for others, so a name that leads to
// an unsuitable property leaves the animation running without effect.
void TkpPropertyAnimation::WriteColor(TkpColor color) const {
  TObject *target = TargetObject();
  const TPropInfo *prop = TargetProperty();
  if (!target || !prop || !prop->IsWritable())
    return;
  if (prop->Kind() == TTypeKind::String)
    prop->SetStr(target, plColorToStr(color));
  else if (prop->Kind() == TTypeKind::WString)
    prop->SetWStr(target, Utf8ToWide(plColorToStr(color)));
  else if (prop->Kind() == TTypeKind::Integer)
    prop->SetOrd(target, static_cast<int64_t>(color));
}

TAMSEL_PUBLISH(TkpPropertyAnimation, b) {}

// --- colour --------------------------------------------------------------------------------------

std::string TkpColorAnimation::StartValue() const { return plColorToStr(m_start); }
// Only the parsed colour is kept, so StartValue returns plColorToStr's spelling of it, not
// necessarily the text set here.
void TkpColorAnimation::SetStartValue(const std::string &value) { m_start = plStrToColor(value); }
std::string TkpColorAnimation::StopValue() const { return plColorToStr(m_stop); }
void TkpColorAnimation::SetStopValue(const std::string &value) { m_stop = plStrToColor(value); }

// The current colour must be read before the base Start, which may write a value at once. After a
// delay Start runs a second time, so the colour is then read again as it is at that moment.
void TkpColorAnimation::Start() {
  try {
    ResolveTarget();
    TkpColor current;
    if (StartFromCurrent() && ReadColor(current))
      m_start = current;
  } catch (...) {
    // A failed lookup or read is reported, but the pass still starts, from the start colour
    // already held.
    ReportCurrentFailure(this);
  }
  TkpAnimation::Start();
}

void TkpColorAnimation::ProcessAnimation() {
  WriteColor(plInterpolateColor(m_start, m_stop, GetNormalizedTime()));
}

TAMSEL_PUBLISH(TkpColorAnimation, b) {
  b.String("StartValue", &Self::StartValue, &Self::SetStartValue).Default("#FFFFFFFF");
  b.String("StopValue", &Self::StopValue, &Self::SetStopValue).Default("#FFFFFFFF");
  b.Bool("StartFromCurrent", &Self::StartFromCurrent, &Self::SetStartFromCurrent).Default(false);
  b.String("PropertyName", &Self::PropertyName, &Self::SetPropertyName);
}

// --- gradient ------------------------------------------------------------------------------------

TkpGradientAnimation::TkpGradientAnimation(TComponent *owner)
    : TkpPropertyAnimation(owner), m_start(MakeOwned<TkpGradient>()),
      m_stop(MakeOwned<TkpGradient>()) {}

TkpGradientAnimation::~TkpGradientAnimation() = default;

// The owned gradient stays the same object and takes the value through Assign; the caller keeps
// ownership of what it passes.
void TkpGradientAnimation::SetStartValue(const TkpGradient *value) { m_start->Assign(value); }
void TkpGradientAnimation::SetStopValue(const TkpGradient *value) { m_stop->Assign(value); }

void TkpGradientAnimation::Start() { StartFromHeld<TkpGradient>(*m_start); }

void TkpGradientAnimation::ProcessAnimation() {
  auto *target = dynamic_cast<TkpGradient *>(HeldObject());
  if (!target)
    return;
  const float t = GetNormalizedTime();
  // Only points that all three gradients have are animated. With 3 points in the target, 2 in the
  // start and 4 in the stop value, two are recoloured and the target's third keeps its colour.
  const int count =
      std::min({target->Points()->Count(), m_start->Points()->Count(), m_stop->Points()->Count()});
  for (int i = 0; i < count; ++i)
    target->Points()->Points(i)->SetColor(plColorToStr(plInterpolateColor(
        m_start->Points()->Points(i)->IntColor(), m_stop->Points()->Points(i)->IntColor(), t)));
  // Called once after the loop, so the gradient is told of the whole step after its last point is
  // set.
  target->Changed();
}

TAMSEL_PUBLISH(TkpGradientAnimation, b) {
  b.Object("StartValue", &Self::StartValue, &Self::SetStartValue);
  b.Object("StopValue", &Self::StopValue, &Self::SetStopValue);
  b.Bool("StartFromCurrent", &Self::StartFromCurrent, &Self::SetStartFromCurrent).Default(false);
  b.String("PropertyName", &Self::PropertyName, &Self::SetPropertyName);
}

// --- float ---------------------------------------------------------------------------------------

void TkpFloatAnimation::Start() {
  try {
    ResolveTarget();
    TObject *target = TargetObject();
    // ReadsFloat is asked before TargetProperty is used, so a property of another kind leaves the
    // stored start value in place.
    if (StartFromCurrent() && target && Target().ReadsFloat())
      m_start = static_cast<float>(TargetProperty()->GetFloat(target));
  } catch (...) {
    ReportCurrentFailure(this);
  }
  TkpAnimation::Start();
}

// The target is forgotten only after the base Stop, whose last ProcessAnimation still needs it to
// write the end value. The next Start resolves it again. A pass that runs out by itself ends in
// Finished, not here, and keeps its target.
void TkpFloatAnimation::Stop() {
  const TWeakRef<TkpFloatAnimation> self(this);
  TkpAnimation::Stop();
  if (self.Get()) // the finish handler may have freed it
    ForgetTarget();
}

void TkpFloatAnimation::ProcessAnimation() {
  if (!Target().WritesFloat())
    return;
  // With linear interpolation, 0.05 s into a Duration of 0.2 the progress is 0.25, so going from
  // 10 to 30 writes 15.
  if (TObject *target = TargetObject())
    TargetProperty()->SetFloat(target, plInterpolateSingle(m_start, m_stop, GetNormalizedTime()));
}

TAMSEL_PUBLISH(TkpFloatAnimation, b) {
  b.Float("StartValue", &Self::StartValue, &Self::SetStartValue);
  b.Float("StopValue", &Self::StopValue, &Self::SetStopValue);
  b.Bool("StartFromCurrent", &Self::StartFromCurrent, &Self::SetStartFromCurrent).Default(false);
  b.String("PropertyName", &Self::PropertyName, &Self::SetPropertyName);
}

// --- bounds --------------------------------------------------------------------------------------

TkpRectAnimation::TkpRectAnimation(TComponent *owner)
    : TkpPropertyAnimation(owner), m_start(MakeOwned<TkpBounds>()), m_stop(MakeOwned<TkpBounds>()),
      m_current(MakeOwned<TkpBounds>()) {}

TkpRectAnimation::~TkpRectAnimation() = default;

// As with gradients, the owned bounds object is kept and filled through Assign, not replaced by
// the caller's.
void TkpRectAnimation::SetStartValue(const TkpBounds *value) { m_start->Assign(value); }
void TkpRectAnimation::SetStopValue(const TkpBounds *value) { m_stop->Assign(value); }

void TkpRectAnimation::Start() { StartFromHeld<TPersistent>(*m_start); }

// The four edges are interpolated separately with one shared progress: at 0.25 a Left going from 0
// to 100 becomes 25. The result goes into m_current, which is reused so that a step allocates no
// bounds object.
void TkpRectAnimation::ProcessAnimation() {
  const float t = GetNormalizedTime();
  const TkpRect a = m_start->Rect(), b = m_stop->Rect();
  m_current->SetRect({plInterpolateSingle(a.Left, b.Left, t), plInterpolateSingle(a.Top, b.Top, t),
                      plInterpolateSingle(a.Right, b.Right, t),
                      plInterpolateSingle(a.Bottom, b.Bottom, t)});
  // The target need only be a TPersistent; its own Assign decides what it takes from the bounds.
  // Without such a target the step writes nothing.
  if (auto *target = dynamic_cast<TPersistent *>(HeldObject()))
    target->Assign(m_current.get());
}

TAMSEL_PUBLISH(TkpRectAnimation, b) {
  b.Object("StartValue", &Self::StartValue, &Self::SetStartValue);
  b.Object("StopValue", &Self::StopValue, &Self::SetStopValue);
  b.Bool("StartFromCurrent", &Self::StartFromCurrent, &Self::SetStartFromCurrent).Default(false);
  b.String("PropertyName", &Self::PropertyName, &Self::SetPropertyName);
}
