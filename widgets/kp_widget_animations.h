#pragma once
// The widgets' animations beside the scene core's: a scale about an anchor, and a switch from
// one picture to another in one of 24 styles, composed frame by frame into a bitmap property.
// TkpPositionAnimation (vector/core/kp_position_animation.h) is the third.

#include "vector/core/kp_animations.h"
#include "vector/graphics/kp_enums.h"

#include <cstdint>
#include <random>
#include <string>

class TkpBitmap;
class TkpPosition;

// Changes a point-valued scale property ("Scale", or along a dotted path) from StartValue to
// StopValue and places the target so that it seems to scale about Direction: "center" (or
// empty), "top", "bottom", "left", "right", "topright", "bottomleft", "bottomright"; compared
// exactly, so "topleft" and any other text leave the target in place. Positions are measured
// from the origin of the target's parent. Made by code only (not registered).
class TkpScaleAnimation : public TkpPropertyAnimation {
  TAMSEL_CLASS(TkpScaleAnimation, TkpPropertyAnimation)
public:
  explicit TkpScaleAnimation(TComponent *owner);
  ~TkpScaleAnimation() override;
  void Start() override;
  void ProcessAnimation() override;

  // Owned points, (1, 1) at first; the setters copy into them.
  TkpPosition *StartValue() const { return m_start.get(); }
  void SetStartValue(const TkpPosition *value);
  TkpPosition *StopValue() const { return m_stop.get(); }
  void SetStopValue(const TkpPosition *value);
  TkpPosition *Current() const { return m_current.get(); }
  const std::string &Direction() const { return m_direction; }
  void SetDirection(const std::string &value) { m_direction = value; }

private:
  void Step();

  TOwned<TkpPosition> m_start, m_stop, m_current;
  std::string m_direction;
};

// Composes the switch from StartValue (the old picture) to StopValue (the new one) into Current
// at every step and copies it into the bitmap property PropertyName names ("bitmap" when not
// set otherwise). xasRandom picks one of xasFadeIn .. xasFadeInAfterFadeOut at each start, and
// xasScrollRandom one scroll direction.
class TkpBitmapAnimationEx : public TkpPropertyAnimation {
  TAMSEL_CLASS(TkpBitmapAnimationEx, TkpPropertyAnimation)
public:
  explicit TkpBitmapAnimationEx(TComponent *owner);
  ~TkpBitmapAnimationEx() override;
  void Start() override;
  void ProcessAnimation() override;

  TkpBitmap *StartValue() const { return m_start.get(); }
  void SetStartValue(const TkpBitmap *value);
  TkpBitmap *StopValue() const { return m_stop.get(); }
  void SetStopValue(const TkpBitmap *value);
  // The last frame composed.
  TkpBitmap *Current() const { return m_current.get(); }
  TkpAnimateSwitchStyle Style() const { return m_style; }
  void SetStyle(TkpAnimateSwitchStyle value) { m_style = value; }
  // Kept for streams; it changes nothing.
  TkpAnimateSwitchStyle Style2() const { return m_style2; }
  void SetStyle2(TkpAnimateSwitchStyle value) { m_style2 = value; }
  // Whether the two pictures are written to streams; True after construction.
  bool BitmapStored() const { return m_bitmap_stored; }
  void SetBitmapStored(bool value) { m_bitmap_stored = value; }

  // The style of the running switch (Style, or the one xasRandom picked) and the direction of
  // xasScrollRandom (0 left, 1 right, 2 top, 3 bottom).
  TkpAnimateSwitchStyle EffectiveStyle() const { return m_effective; }
  int RandomDirection() const { return m_random_direction; }
  // Makes the choices of the following starts repeatable.
  void SeedRandom(uint32_t seed) { m_random.seed(seed); }

  // Composes the frame at eased time T of Style into Current (no property is written).
  void ComposeFrame(TkpAnimateSwitchStyle style, float t);

private:
  TOwned<TkpBitmap> m_start, m_stop, m_current;
  TkpAnimateSwitchStyle m_style2 = xasFadeOutIn;
  TkpAnimateSwitchStyle m_style = xasFadeOutIn;
  bool m_bitmap_stored = true;
  int m_random_direction = 0;
  TkpAnimateSwitchStyle m_effective = xasFadeOutIn;
  std::minstd_rand m_random;
};
