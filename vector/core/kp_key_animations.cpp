// Key animations: values between the two keys that enclose the eased progress.

#include "vector/core/kp_animations.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"

#include "vector/graphics/kp_color.h"

#include <cmath>

void TkpKey::SetKey(float value) {
  // Keeps every key within 0..1: -0.2 becomes 0 and 1.5 becomes 1. Between relies on keys being
  // plain finite numbers when it subtracts them.
  m_key = !(value > 0) ? 0.0f : value > 1 ? 1.0f : value; // not a number counts as 0
}

TAMSEL_PUBLISH(TkpKey, b) { b.Float("Key", &Self::Key, &Self::SetKey); }

TAMSEL_PUBLISH(TkpColorKey, b) { b.String("Value", &Self::Value, &Self::SetValue); }

TAMSEL_PUBLISH(TkpFloatKey, b) { b.Float("Value", &Self::Value, &Self::SetValue); }

// Looks at neighbours in list order and takes the first pair that encloses T; nothing here sorts,
// so the keys have to stand in rising order. With keys 0, 0.5 and 1, T = 0.5 gives the pair (0,
// 0.5). Fewer than two keys, or T outside them, gives false and two null pointers.
bool TkpKeys::FindKeys(float t, TkpKey *&key1, TkpKey *&key2) const {
  key1 = key2 = nullptr;
  for (int i = 0; i + 1 < Count(); ++i) {
    TkpKey *a = Keys(i), *b = Keys(i + 1);
    if (a && b && a->Key() <= t && t <= b->Key()) {
      key1 = a;
      key2 = b;
      return true;
    }
  }
  return false;
}

TAMSEL_PUBLISH(TkpKeys, b) {}

namespace {

// The two keys around T and the progress between them; false outside the keys or between two
// keys at the same place.
bool Between(const TkpKeys &keys, float t, TkpKey *&key1, TkpKey *&key2, float &local) {
  if (!keys.FindKeys(t, key1, key2) || key1->Key() == key2->Key())
    return false;
  // For keys at 0.2 and 0.6, T = 0.3 gives 0.1 / 0.4 = 0.25. The test above keeps the divisor from
  // being zero.
  local = (t - key1->Key()) / (key2->Key() - key1->Key());
  return std::isfinite(local);
}

} // namespace

// --- colour keys ---------------------------------------------------------------------------------

TkpColorKeyAnimation::TkpColorKeyAnimation(TComponent *owner)
    : TkpPropertyAnimation(owner), m_keys(TkpKeys::Of<TkpColorKey>()) {
  m_keys->SetOwner(this);
}

TkpColorKeyAnimation::~TkpColorKeyAnimation() = default;

// With StartFromCurrent the first key in the list is overwritten by the target's present colour,
// so its earlier value is lost. A failure on the way is reported and the animation starts all the
// same.
void TkpColorKeyAnimation::Start() {
  try {
    ResolveTarget();
    TkpColor current;
    if (StartFromCurrent() && m_keys->Count() > 0 && ReadColor(current))
      if (auto *first = dynamic_cast<TkpColorKey *>(m_keys->Items(0)))
        first->SetValue(plColorToStr(current));
  } catch (...) {
    ReportCurrentFailure(this);
  }
  TkpAnimation::Start();
}

void TkpColorKeyAnimation::ProcessAnimation() {
  TkpKey *a, *b;
  float local;
  // Outside the keys nothing is written, so the property keeps the value it had.
  if (!Between(*m_keys, GetNormalizedTime(), a, b, local))
    return;
  // The static casts hold because the constructor made the list with TkpKeys::Of<TkpColorKey>.
  WriteColor(plInterpolateColor(plStrToColor(static_cast<TkpColorKey *>(a)->Value()),
                                plStrToColor(static_cast<TkpColorKey *>(b)->Value()), local));
}

TAMSEL_PUBLISH(TkpColorKeyAnimation, b) {
  b.Object("Keys", &Self::Keys);
  b.String("PropertyName", &Self::PropertyName, &Self::SetPropertyName);
  b.Bool("StartFromCurrent", &Self::StartFromCurrent, &Self::SetStartFromCurrent).AlwaysStored();
}

// --- float keys ----------------------------------------------------------------------------------

TkpFloatKeyAnimation::TkpFloatKeyAnimation(TComponent *owner)
    : TkpPropertyAnimation(owner), m_keys(TkpKeys::Of<TkpFloatKey>()) {
  m_keys->SetOwner(this);
}

TkpFloatKeyAnimation::~TkpFloatKeyAnimation() = default;

void TkpFloatKeyAnimation::Start() {
  try {
    ResolveTarget();
    TObject *target = TargetObject();
    // The target is asked for its value only when it was found and its property can be read as a
    // float; otherwise the first key keeps its own value.
    if (StartFromCurrent() && m_keys->Count() > 0 && target && Target().ReadsFloat())
      if (auto *first = dynamic_cast<TkpFloatKey *>(m_keys->Items(0)))
        first->SetValue(static_cast<float>(TargetProperty()->GetFloat(target)));
  } catch (...) {
    ReportCurrentFailure(this);
  }
  TkpAnimation::Start();
}

void TkpFloatKeyAnimation::ProcessAnimation() {
  TkpKey *a, *b;
  float local;
  TObject *target = TargetObject();
  // The target is tested first, and local is set only when Between returns true, so the order of
  // these tests matters.
  if (!target || !Target().WritesFloat() || !Between(*m_keys, GetNormalizedTime(), a, b, local))
    return;
  TargetProperty()->SetFloat(target,
                             plInterpolateSingle(static_cast<TkpFloatKey *>(a)->Value(),
                                                 static_cast<TkpFloatKey *>(b)->Value(), local));
}

TAMSEL_PUBLISH(TkpFloatKeyAnimation, b) {
  b.Object("Keys", &Self::Keys);
  b.String("PropertyName", &Self::PropertyName, &Self::SetPropertyName);
  b.Bool("StartFromCurrent", &Self::StartFromCurrent, &Self::SetStartFromCurrent).AlwaysStored();
}
