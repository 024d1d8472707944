#pragma once
// The property animations: each writes, on every step, a value for the eased progress into a
// published property of its parent, or of an object reached from it by a dotted path
// (kp_property_path.h). A missing target, a property of another kind or a value that does not
// fit leaves the property alone; the timing and the events go on.
//
//   TkpColorAnimation      colour texts or integer colours, interpolated
//   TkpGradientAnimation   the colours of a gradient's points
//   TkpFloatAnimation      a float
//   TkpRectAnimation       bounds (margins, paddings)
//   TkpBitmapAnimation     a picture fading into another
//   TkpBitmapListAnimation frames of a strip
//   TkpColorKeyAnimation, TkpFloatKeyAnimation   values between keys
//   TkpPathAnimation       the parent's position along a path
//   TkpPathSwitcher        times only; its texts are for the controls

#include "rtl/collection.h"
#include "rtl/failure.h"
#include "vector/core/kp_animation.h"
#include "vector/core/kp_property_path.h"
#include "vector/graphics/kp_types.h"

#include <memory>
#include <string>

class TkpBitmap;
class TkpBounds;
class TkpGradient;
class TkpPathData;
class TkpSpline;

// What the property-targeting animations share: the path and its resolved target.
class TkpPropertyAnimation : public TkpAnimation {
  TAMSEL_CLASS(TkpPropertyAnimation, TkpAnimation)
public:
  using TkpAnimation::TkpAnimation;
  const std::string &PropertyName() const;
  // Stored only; a path resolved already is not resolved again.
  void SetPropertyName(const std::string &value);
  bool StartFromCurrent() const { return m_start_from_current; }
  void SetStartFromCurrent(bool value) { m_start_from_current = value; }

protected:
  void ChangeParent() override { m_target.ParentChanged(Parent()); }
  // Resolves the path once a parent and a name exist, unless it is resolved already.
  void ResolveTarget();
  void ForgetTarget() { m_target.Reset(); }
  TObject *TargetObject() const { return m_target.Object(Parent()); }
  const TPropInfo *TargetProperty() const { return m_target.Property(); }
  const TkpPropertyTarget &Target() const { return m_target; }
  TObject *HeldObject() const { return m_target.HeldObject(Parent()); }
  // Start for animations of a value object (Value: its class): with StartFromCurrent, the held
  // object is copied into Start first. A target that cannot be resolved still starts.
  template <class Value> void StartFromHeld(TPersistent &start) {
    try {
      ResolveTarget();
      if (StartFromCurrent())
        if (auto *current = dynamic_cast<Value *>(HeldObject()))
          start.Assign(current);
    } catch (...) {
      ReportCurrentFailure(this);
    }
    TkpAnimation::Start();
  }
  // The target property as a colour (a colour text or an integer); false for other kinds.
  bool ReadColor(TkpColor &color) const;
  void WriteColor(TkpColor color) const;

private:
  // The target first: a step reads it beside the derived class's values.
  TkpPropertyTarget m_target;
  bool m_start_from_current = false;
  std::unique_ptr<std::string> m_property_name; // made when set
};

class TkpColorAnimation : public TkpPropertyAnimation {
  TAMSEL_CLASS(TkpColorAnimation, TkpPropertyAnimation)
public:
  using TkpPropertyAnimation::TkpPropertyAnimation;
  void Start() override;
  void ProcessAnimation() override;
  // Colour texts; held as colours.
  std::string StartValue() const;
  void SetStartValue(const std::string &value);
  std::string StopValue() const;
  void SetStopValue(const std::string &value);
  TkpColor StartColor() const { return m_start; }
  TkpColor StopColor() const { return m_stop; }

private:
  TkpColor m_start = 0xFFFFFFFFu;
  TkpColor m_stop = 0xFFFFFFFFu;
};

class TkpGradientAnimation : public TkpPropertyAnimation {
  TAMSEL_CLASS(TkpGradientAnimation, TkpPropertyAnimation)
public:
  explicit TkpGradientAnimation(TComponent *owner);
  ~TkpGradientAnimation() override;
  void Start() override;
  void ProcessAnimation() override;
  TkpGradient *StartValue() const { return m_start.get(); }
  void SetStartValue(const TkpGradient *value);
  TkpGradient *StopValue() const { return m_stop.get(); }
  void SetStopValue(const TkpGradient *value);

private:
  TOwned<TkpGradient> m_start, m_stop;
};

class TkpFloatAnimation : public TkpPropertyAnimation {
  TAMSEL_CLASS(TkpFloatAnimation, TkpPropertyAnimation)
public:
  using TkpPropertyAnimation::TkpPropertyAnimation;
  void Start() override;
  // The end value, then the path is forgotten: the next start resolves it again.
  void Stop() override;
  void ProcessAnimation() override;
  float StartValue() const { return m_start; }
  void SetStartValue(float value) { m_start = value; }
  float StopValue() const { return m_stop; }
  void SetStopValue(float value) { m_stop = value; }

private:
  float m_start = 0;
  float m_stop = 0;
};

class TkpRectAnimation : public TkpPropertyAnimation {
  TAMSEL_CLASS(TkpRectAnimation, TkpPropertyAnimation)
public:
  explicit TkpRectAnimation(TComponent *owner);
  ~TkpRectAnimation() override;
  void Start() override;
  void ProcessAnimation() override;
  TkpBounds *StartValue() const { return m_start.get(); }
  void SetStartValue(const TkpBounds *value);
  TkpBounds *StopValue() const { return m_stop.get(); }
  void SetStopValue(const TkpBounds *value);

private:
  TOwned<TkpBounds> m_start, m_stop, m_current;
};

// Forwards the stop picture fades in over the start picture (backwards the other way round);
// with EnabledStartFadeOut the picture underneath fades out meanwhile.
class TkpBitmapAnimation : public TkpPropertyAnimation {
  TAMSEL_CLASS(TkpBitmapAnimation, TkpPropertyAnimation)
public:
  explicit TkpBitmapAnimation(TComponent *owner);
  ~TkpBitmapAnimation() override;
  void ProcessAnimation() override;
  TkpBitmap *StartValue() const { return m_start.get(); }
  void SetStartValue(const TkpBitmap *value);
  TkpBitmap *StopValue() const { return m_stop.get(); }
  void SetStopValue(const TkpBitmap *value);
  bool EnabledStartFadeOut() const { return m_start_fade_out; }
  void SetEnabledStartFadeOut(bool value) { m_start_fade_out = value; }

private:
  TOwned<TkpBitmap> m_start, m_stop, m_current;
  bool m_start_fade_out = false;
};

// Shows frame n of AnimationBitmap, a strip of AnimationCount frames of (Width div
// AnimationCount) pixels, one pixel apart. An AnimationCount below 1 or an empty strip writes
// nothing.
class TkpBitmapListAnimation : public TkpPropertyAnimation {
  TAMSEL_CLASS(TkpBitmapListAnimation, TkpPropertyAnimation)
public:
  explicit TkpBitmapListAnimation(TComponent *owner);
  ~TkpBitmapListAnimation() override;
  void ProcessAnimation() override;
  TkpBitmap *AnimationBitmap() const { return m_strip.get(); }
  void SetAnimationBitmap(const TkpBitmap *value);
  int32_t AnimationCount() const { return m_count; }
  void SetAnimationCount(int32_t value) { m_count = value; }

private:
  TOwned<TkpBitmap> m_strip, m_current;
  int32_t m_count = 1;
};

// A key: its place on the eased progress, held to 0..1 (not a number counts as 0).
class TkpKey : public TCollectionItem {
  TAMSEL_CLASS(TkpKey, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  float Key() const { return m_key; }
  void SetKey(float value);

private:
  float m_key = 0;
};

class TkpColorKey : public TkpKey {
  TAMSEL_CLASS(TkpColorKey, TkpKey)
public:
  using TkpKey::TkpKey;
  const std::string &Value() const { return m_value; }
  void SetValue(const std::string &value) { m_value = value; }

private:
  std::string m_value;
};

class TkpFloatKey : public TkpKey {
  TAMSEL_CLASS(TkpFloatKey, TkpKey)
public:
  using TkpKey::TkpKey;
  float Value() const { return m_value; }
  void SetValue(float value) { m_value = value; }

private:
  float m_value = 0;
};

class TkpKeys : public TCollection {
  TAMSEL_CLASS(TkpKeys, TCollection)
public:
  template <class Key> static TOwned<TkpKeys> Of() {
    return TOwned<TkpKeys>(new TkpKeys(Key::StaticClassInfo(), &MakeKey<Key>));
  }
  using TCollection::TCollection;
  TkpKey *Keys(int index) const { return dynamic_cast<TkpKey *>(Items(index)); }
  // The first pair of neighbouring keys with Key1.Key <= T <= Key2.Key; false with fewer than
  // two keys or when no pair encloses T.
  bool FindKeys(float t, TkpKey *&key1, TkpKey *&key2) const;

private:
  template <class Key> static TCollectionItem *MakeKey(TCollection *c) { return new Key(c); }
};

class TkpColorKeyAnimation : public TkpPropertyAnimation {
  TAMSEL_CLASS(TkpColorKeyAnimation, TkpPropertyAnimation)
public:
  explicit TkpColorKeyAnimation(TComponent *owner);
  ~TkpColorKeyAnimation() override;
  void Start() override;
  void ProcessAnimation() override;
  TkpKeys *Keys() const { return m_keys.get(); }

private:
  TOwned<TkpKeys> m_keys;
};

class TkpFloatKeyAnimation : public TkpPropertyAnimation {
  TAMSEL_CLASS(TkpFloatKeyAnimation, TkpPropertyAnimation)
public:
  explicit TkpFloatKeyAnimation(TComponent *owner);
  ~TkpFloatKeyAnimation() override;
  void Start() override;
  void ProcessAnimation() override;
  TkpKeys *Keys() const { return m_keys.get(); }

private:
  TOwned<TkpKeys> m_keys;
};

// Moves the parent (a visual object, through its published "Position") along Path, measured
// from where it stood at the start; with Rotate it also turns it ("RotateAngle") along the way.
class TkpPathAnimation : public TkpAnimation {
  TAMSEL_CLASS(TkpPathAnimation, TkpAnimation)
public:
  explicit TkpPathAnimation(TComponent *owner);
  ~TkpPathAnimation() override;
  void Start() override;
  void ProcessAnimation() override;
  TkpPathData *Path() const { return m_path.get(); }
  void SetPath(const TkpPathData *value);
  bool Rotate() const { return m_rotate; }
  void SetRotate(bool value) { m_rotate = value; }

private:
  TOwned<TkpPathData> m_path;
  TkpPolygon m_polygon;
  TOwned<TkpSpline> m_spline;
  TWeakRef<TkpObject> m_moved;
  const TPropInfo *m_position = nullptr; // the moved object's "Position" and "RotateAngle"
  const TPropInfo *m_rotate_angle = nullptr;
  TkpPoint m_start_position;
  bool m_rotate = false;
};

// Runs one millisecond of timing and writes nothing; the controls read its texts.
class TkpPathSwitcher : public TkpAnimation {
  TAMSEL_CLASS(TkpPathSwitcher, TkpAnimation)
public:
  explicit TkpPathSwitcher(TComponent *owner);
  const std::string &PathTrue() const { return m_path_true; }
  void SetPathTrue(const std::string &value) { m_path_true = value; }
  const std::string &PathFalse() const { return m_path_false; }
  void SetPathFalse(const std::string &value) { m_path_false = value; }
  const std::string &PropertyName() const { return m_property_name; }
  void SetPropertyName(const std::string &value) { m_property_name = value; }

private:
  std::string m_path_true, m_path_false, m_property_name;
};
