#pragma once
// TkpEffect: the base of the bitmap effects (shadow, glow, blur, bevel, reflection), a child of
// the visual object it decorates. The painting pipeline (TkpVisualObject::ApplyEffect) paints the
// object into the effect's bitmap, lets ProcessEffect turn it into the effect, and draws the
// bitmap around, under, over or instead of the object:
//   GetRect(R)     the area the effect covers when the object occupies R (local units);
//   GetOffset()    where inside that area the object itself is painted;
//   ProcessEffect  turns the painted object into the effect, in place.
// DisablePaint means the object shows only through its effects; PaintAfter that the effects are
// drawn over the object and its children instead of under them.
//
// Setters of effect classes store a changed value and call UpdateParentEffects, which marks the
// parent's effect bitmaps for rebuilding and repaints the area with the effect included.

#include "vector/core/kp_object.h"
#include "vector/graphics/kp_types.h"

#include <string>
#include <string_view>

class TkpBitmap;
class TkpCanvas;

class TkpEffect : public TkpObject {
  TAMSEL_CLASS(TkpEffect, TkpObject)
public:
  explicit TkpEffect(TComponent *owner);
  ~TkpEffect() override;

  virtual TkpRect GetRect(const TkpRect &rect) { return rect; }
  virtual TkpPoint GetOffset() { return {}; }
  // Data is the object's absolute X scale.
  virtual void ProcessEffect(TkpCanvas *, TkpBitmap *, float) {}
  // Enabled follows the Trigger text for Instance, when the text names Trigger (ignoring case).
  virtual void ApplyTrigger(TkpObject *instance, std::string_view trigger);

  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value);
  const std::string &Trigger() const { return m_trigger; }
  void SetTrigger(const std::string &value) { m_trigger = value; }
  bool DisablePaint() const { return m_disable_paint; }
  bool PaintAfter() const { return m_paint_after; }
  bool Updating() const { return m_updating; }
  void SetUpdating(bool value) { m_updating = value; }
  // The processed picture, made and sized by the painting pipeline; null before the first
  // rebuild. Owned by the effect.
  TkpBitmap *EffectBitmap() const { return m_effect_bitmap.get(); }
  TkpBitmap *EnsureEffectBitmap();
  // Marks the parent's effects stale and repaints it, the effect's area included.
  void UpdateParentEffects();

protected:
  void SetDisablePaint(bool value) { m_disable_paint = value; }
  void SetPaintAfter(bool value) { m_paint_after = value; }
  void ApplyEffectTrigger(TkpObject *instance, std::string_view trigger) override {
    ApplyTrigger(instance, trigger);
  }
  // For the setters of effect classes: stores a changed value and updates the parent.
  template <class T, class V> void StoreEffect(T &field, V &&value) {
    if (StoreChanged(field, std::forward<V>(value)))
      UpdateParentEffects();
  }

private:
  std::string m_trigger;
  TOwned<TkpBitmap> m_effect_bitmap;
  bool m_enabled = false;
  bool m_disable_paint = false;
  bool m_paint_after = false;
  bool m_updating = false;
};
