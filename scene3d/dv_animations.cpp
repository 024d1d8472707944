/*
 * Drives one published property of another object over time. Start resolves the target, captures
 * the property's present value as the start value if asked to, and only then calls the inherited
 * Start, so any step run from there already blends from the captured value. ProcessAnimation looks
 * the target up again at each step, blends start and stop by the normalized time and writes the
 * result. The classes differ only in how they read, blend and write their kind of value.
 */
#include "scene3d/dv_animations.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "rtl/wide_string.h"
#include "scene3d/dv_color.h"
#include "scene3d/dv_math.h"
#include "scene3d/dv_position.h"

namespace {

bool IsIntegerKind(TTypeKind kind) {
  return kind == TTypeKind::Integer || kind == TTypeKind::Int64;
}

} // namespace

// --- the shared part -----------------------------------------------------------------------

void TdvPropertyAnimation::ResolveTarget() {
  // With no parent or no name nothing is resolved, and the next Start tries again. Once resolved,
  // a changed PropertyName no longer moves the target.
  if (!m_target.Resolved() && Parent() && !m_property_name.empty())
    m_target.Resolve(Parent(), m_property_name);
}

TAMSEL_PUBLISH(TdvPropertyAnimation, b) {
  b.String("PropertyName", &Self::PropertyName, &Self::SetPropertyName);
  b.Bool("StartFromCurrent", &Self::StartFromCurrent, &Self::SetStartFromCurrent).Default(false);
}

// --- float ---------------------------------------------------------------------------------

void TdvFloatAnimation::Start() {
  Guarded([&] {
    ResolveTarget();
    // The captured value overwrites m_start: with StartValue 0, StopValue 10 and the property at
    // 4, the run goes from 4 to 10 and StartValue reads 4 afterwards.
    if (StartFromCurrent() && Target().ReadsFloat())
      if (TObject *target = TargetObject())
        m_start = static_cast<float>(Target().Property()->GetFloat(target));
  });
  TdvAnimation::Start();
}

void TdvFloatAnimation::ProcessAnimation() {
  if (!Target().WritesFloat())
    return;
  // Asked for at each step because the target is held weakly and may be freed while the animation
  // runs.
  if (TObject *target = TargetObject())
    Target().Property()->SetFloat(target,
                                  dvInterpolateSingle(m_start, m_stop, GetNormalizedTime()));
}

TAMSEL_PUBLISH(TdvFloatAnimation, b) {
  b.Float("StartValue", &Self::StartValue, &Self::SetStartValue).Default(0.0f);
  b.Float("StopValue", &Self::StopValue, &Self::SetStopValue).Default(0.0f);
}

// --- colour --------------------------------------------------------------------------------

std::string TdvColorAnimation::StartValue() const { return dvColorToStr(m_start); }
// Only the number is kept, so StartValue returns a text made from it, not the text that was set.
void TdvColorAnimation::SetStartValue(const std::string &value) { m_start = dvStrToColor(value); }
std::string TdvColorAnimation::StopValue() const { return dvColorToStr(m_stop); }
void TdvColorAnimation::SetStopValue(const std::string &value) { m_stop = dvStrToColor(value); }

void TdvColorAnimation::Start() {
  Guarded([&] {
    ResolveTarget();
    const TPropInfo *prop = Target().Property();
    TObject *target = TargetObject();
    // This return leaves the lambda only; the inherited Start below still runs, with m_start as it
    // was.
    if (!StartFromCurrent() || !target || !prop || !prop->IsReadable())
      return;
    // The property's kind decides how the colour is read. An ordinal is cast to a colour, so an
    // integer property holding -1 starts from 0xFFFFFFFF.
    if (prop->Kind() == TTypeKind::String)
      m_start = dvStrToColor(prop->GetStr(target));
    else if (prop->Kind() == TTypeKind::WString)
      m_start = dvStrToColor(WideToUtf8(prop->GetWStr(target)));
    else if (IsIntegerKind(prop->Kind()))
      m_start = static_cast<TdvColor>(prop->GetOrd(target));
  });
  TdvAnimation::Start();
}

void TdvColorAnimation::ProcessAnimation() {
  const TPropInfo *prop = Target().Property();
  TObject *target = TargetObject();
  if (!target || !prop || !prop->IsWritable())
    return;
  const TdvColor color = dvInterpolateColor(m_start, m_stop, GetNormalizedTime());
  // Mirrors the kinds read in Start; a property of a further kind gets nothing written. A new kind
  // has to be added in both places.
  if (prop->Kind() == TTypeKind::String)
    prop->SetStr(target, dvColorToStr(color));
  else if (prop->Kind() == TTypeKind::WString)
    prop->SetWStr(target, Utf8ToWide(dvColorToStr(color)));
  else if (IsIntegerKind(prop->Kind()))
    prop->SetOrd(target, static_cast<int64_t>(color));
}

TAMSEL_PUBLISH(TdvColorAnimation, b) {
  // The text form of the member initialisers 0xFFFFFFFF; keep the two in step.
  b.String("StartValue", &Self::StartValue, &Self::SetStartValue).Default("#FFFFFFFF");
  b.String("StopValue", &Self::StopValue, &Self::SetStopValue).Default("#FFFFFFFF");
}

// --- position ------------------------------------------------------------------------------

TdvPositionAnimation::TdvPositionAnimation(TComponent *owner)
    : TdvPropertyAnimation(owner), m_start(MakeOwned<TdvPosition>()),
      m_stop(MakeOwned<TdvPosition>()), m_current(MakeOwned<TdvPosition>()) {}

// Defined here, where TdvPosition is complete; the header only forward-declares it.
TdvPositionAnimation::~TdvPositionAnimation() = default;

// Copies into the owned position, so a pointer obtained from StartValue stays valid.
void TdvPositionAnimation::SetStartValue(const TdvPosition *value) { m_start->Assign(value); }
void TdvPositionAnimation::SetStopValue(const TdvPosition *value) { m_stop->Assign(value); }

void TdvPositionAnimation::Start() {
  Guarded([&] {
    ResolveTarget();
    if (StartFromCurrent())
      if (auto *current = dynamic_cast<TPersistent *>(HeldObject()))
        m_start->Assign(current);
  });
  TdvAnimation::Start();
}

void TdvPositionAnimation::ProcessAnimation() {
  if (!TargetObject())
    return;
  // Read once, so that the three coordinates belong to the same moment.
  const float t = GetNormalizedTime();
  // m_current is a scratch position reused at each step; the target's position gets all three
  // coordinates in one Assign.
  m_current->SetX(dvInterpolateSingle(m_start->X(), m_stop->X(), t));
  m_current->SetY(dvInterpolateSingle(m_start->Y(), m_stop->Y(), t));
  m_current->SetZ(dvInterpolateSingle(m_start->Z(), m_stop->Z(), t));
  if (auto *held = dynamic_cast<TPersistent *>(HeldObject()))
    held->Assign(m_current.get());
}

TAMSEL_PUBLISH(TdvPositionAnimation, b) {
  b.Object("StartValue", &Self::StartValue, &Self::SetStartValue);
  b.Object("StopValue", &Self::StopValue, &Self::SetStopValue);
}
