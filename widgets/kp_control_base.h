#pragma once
// The widget bases. TkpControlBase adds to the visual object what every widget shares: the
// appearance settings (background, border, corner, highlight, grid), a fixed paint pipeline
// with three hooks, the pressed state of the left button, the opacity fade, the animated
// content change, the shake and file names resolved against RootPath. TkpControlAdv adds the
// six effects and the hover fade and glow.
//
// Paint order (the host's BeforePaint, Paint, children, AfterPaint): BeforePaintControl;
// background, grid lines and PaintControl under the children; border, highlight and
// AfterPaintControl over them. While a content change is shown the widget draws only its
// transition bitmap. Every step has its own guard: a failing step is reported and skipped, and
// the widget stays usable.
//
// Lifetime: the effects, the fade, glow and change animations are children and owned
// components of the widget, held here weakly. Whichever is freed first (the part, the widget,
// the settings object holding the effects) leaves the others' lists before it goes.

#include "rtl/event.h"
#include "rtl/wide_string.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/core/kp_visual_object.h"
#include "widgets/kp_appearance.h"

#include <cstdint>
#include <utility>
#include <vector>

class TkpAnimation;
class TkpBitmap;
class TkpBitmapAnimationEx;
class TkpFloatAnimation;
class TXTimer;

class TkpControlBase : public TkpVisualObject, public IkpControlBase {
  TAMSEL_CLASS(TkpControlBase, TkpVisualObject)
public:
  explicit TkpControlBase(TComponent *owner);
  ~TkpControlBase() override;
  // Stops the shake and ends a content change before the tree's teardown.
  void BeforeDestruction() override;

  // --- appearance ------------------------------------------------------------------------------
  XCorner *Corner() const { return m_corner.get(); }
  void SetCorner(const XCorner *value) { m_corner->Assign(value); }
  XBorder *Border() const { return m_border.get(); }
  void SetBorder(const XBorder *value) { m_border->Assign(value); }
  XBackGround *Background() const { return m_background.get(); }
  void SetBackground(const XBackGround *value) { m_background->Assign(value); }
  XHighlight *Highlight() const { return m_highlight.get(); }
  void SetHighlight(const XHighlight *value) { m_highlight->Assign(value); }
  TkpGridSettings *Grid() const { return m_grid.get(); }
  void SetGrid(const TkpGridSettings *value) { m_grid->Assign(value); }

  // --- hooks and rectangles --------------------------------------------------------------------
  // The rectangle background, border and highlight are drawn in: the local rectangle, inset by
  // half the border size while the border is on (the line is centred on its edge).
  virtual void GetPaintRect(TkpRect &r);
  // The local rectangle inset by the whole border size while the border is on.
  void GetInnerRect(TkpRect &r);
  // Call after the content changed: repaints.
  virtual void ContentChanged();
  // The change handler of the five settings objects.
  virtual void AppearanceChanged();
  // OnFinish of the widget's own animations: one with HideOnFinish hides the widget, any other
  // rebuilds the effects and repaints.
  virtual void AnimationFinished(TObject *sender);

  // --- visual object overrides -----------------------------------------------------------------
  // 0.6 of the inherited value while the widget is not absolutely enabled.
  float GetAbsoluteOpacity() override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void BeforePaint() override;
  void Paint() override;
  void AfterPaint() override;
  // The paint rectangle with the corner shape, in whole surface pixels, when the corners are
  // rounded or cut; else the inherited rectangle.
  TkpRegionHandle getShapeRGN() override;
  // Fades Opacity (that of the scroll box it lies in, in one) to Target with the widget's own fade
  // animation; AnimationFinished runs at its end. Without a scene, in design time, with
  // animations off or with a duration under 1 ms it ends at once at Target.
  void AnimateOpacity(float target, float duration, float delay) override;

  // --- pressed state ---------------------------------------------------------------------------
  // True from a left press on the widget to its release while the pointer is over the widget
  // (all the time with AutoCapture). Moves across the edge start the "IsPressed" triggers.
  bool IsPressed() const { return m_is_pressed; }
  bool MouseThrough() const { return !HitTest(); }
  virtual void SetMouseThrough(bool value) { SetHitTest(!value); }

  // --- content change --------------------------------------------------------------------------
  // Snapshots the current look (unless NoSnapshot) to show the coming change as a transition;
  // a transition still running is first finished at its current frame. False when no snapshot
  // can be made: the widget then changes without a transition.
  bool BeginAnimateChange(bool no_snapshot = false);
  // Snapshots the new look (unless NoSnapshot), hides the children and starts the transition.
  void EndAnimateChange(bool no_snapshot = false);
  TkpBitmapAnimationEx *AnimateChange() const;
  // The frame shown during a change; null otherwise. The setter copies into it when present.
  TkpBitmap *AniBitmap() const { return m_ani_bitmap.get(); }
  void SetAniBitmap(const TkpBitmap *value);
  bool ChangeShown() const { return m_change_shown; }
  bool ChangeUnderWay() const { return m_change_under_way; }

  // --- files -----------------------------------------------------------------------------------
  const WideString &RootPath() const { return m_root_path; }
  void SetRootPath(const WideString &value) { m_root_path = value; }
  // The trimmed name; a relative one joined to RootPath. A name starting with "/" or holding
  // "://" (a URL), a blank name or a blank root give the trimmed name.
  WideString ResolvePath(const WideString &file_name) const;

  // --- shake -----------------------------------------------------------------------------------
  // 120 ms ticks rock the widget about its rotation centre with a period of 40 ticks.
  TXTimer *Shake() const { return m_shake.get(); }
  int32_t ShakeRange() const { return m_shake_range; }
  void SetShakeRange(int32_t value) { m_shake_range = value; }

  // --- plain values ----------------------------------------------------------------------------
  bool ShowCenterPoint() const { return m_show_center_point; }
  void SetShowCenterPoint(bool value) { StoreRealign(m_show_center_point, value); }
  bool AutoSize() const { return m_auto_size; }
  void SetAutoSize(bool value) { StoreRealign(m_auto_size, value); }
  // Stored values that drive nothing.
  float DefaultAnimateDuration() const { return m_default_animate_duration; }
  void SetDefaultAnimateDuration(float value) { m_default_animate_duration = value; }
  bool WidgetMouseFadeEnabled() const { return m_mouse_fade_enabled; }
  void SetWidgetMouseFadeEnabled(bool value) { m_mouse_fade_enabled = value; }
  bool WidgetMouseFadeAutoHide() const { return m_mouse_fade_auto_hide; }
  void SetWidgetMouseFadeAutoHide(bool value) { m_mouse_fade_auto_hide = value; }
  float WidgetMouseFadeOpacity() const { return m_mouse_fade_opacity; }
  void SetWidgetMouseFadeOpacity(float value) { m_mouse_fade_opacity = value; }
  float WidgetMouseFadeDuration() const { return m_mouse_fade_duration; }
  void SetWidgetMouseFadeDuration(float value) { m_mouse_fade_duration = value; }
  TNotifyEvent OnAnimateChange; // streamed; never raised here

  // The fade animation of AnimateOpacity.
  TkpFloatAnimation *FadeAnimation() const;

protected:
  virtual void BeforePaintControl() {}
  virtual void PaintControl() {}
  virtual void AfterPaintControl() {}
  // The parent is the widget library's scroll box, whose glow the hover glow changes.
  bool UnderScrollBox() const;
  // Makes an animation owned by the widget, its child, not stored, finishing into
  // AnimationFinished.
  TkpFloatAnimation *MakeOwnAnimation(float duration);
  // The border in R, when on and not fully transparent at Opacity.
  void PaintBorder(TkpCanvas *canvas, const TkpRect &r, float opacity);
  // Draws the highlight through a picture of the widget's size at its absolute scale, made
  // again only when what it shows changed: clipping the canvas of a whole scene to the corners
  // for each widget costs a mask of the scene's size.
  void PaintHighlight(TkpCanvas *canvas, const TkpRect &r, float opacity);

private:
  void SettingsChanged(TObject *) { AppearanceChanged(); }
  void PaintGrid(TkpCanvas *canvas);
  void DrawHighlight(TkpCanvas *canvas, const TkpRect &r, float opacity);
  void PaintCenterPoint(TkpCanvas *canvas);
  bool TransitionShown() const;
  // Fills Target with the widget's look at its rounded size; false when no picture is made.
  bool Snapshot(TkpBitmap &target, bool no_snapshot);
  void AnimateChangeFinished(TObject *sender);
  void AniBitmapChanged(TObject *);
  void ShakeTick(TObject *);

  TOwned<TkpGridSettings> m_grid;
  TOwned<XBackGround> m_background;
  TOwned<XHighlight> m_highlight;
  TOwned<XBorder> m_border;
  TOwned<XCorner> m_corner;
  bool m_press_held = false; // a left press began here and is not released
  bool m_is_pressed = false;
  bool m_show_center_point = false;
  bool m_auto_size = false;
  bool m_change_shown = false;
  bool m_change_under_way = false;
  bool m_mouse_fade_enabled = false;
  bool m_mouse_fade_auto_hide = true;
  float m_mouse_fade_opacity = 1;
  float m_mouse_fade_duration = 0.2f;
  float m_default_animate_duration = 1;
  int32_t m_shake_range = 20;
  WideString m_root_path;
  TWeakRef<TkpFloatAnimation> m_fade;
  TWeakRef<TkpBitmapAnimationEx> m_animate_change;
  TOwned<TkpBitmap> m_ani_bitmap;
  struct HighlightKey {
    TkpRect rect;
    float opacity = -1, scale_x = 0, scale_y = 0;
    friend bool operator==(const HighlightKey &, const HighlightKey &) = default;
  };
  TOwned<TkpBitmap> m_highlight_picture;
  HighlightKey m_highlight_key;
  // The children a shown change hid, with their own visibility before it.
  std::vector<std::pair<TWeakRef<TkpVisualObject>, bool>> m_hidden_children;
  TOwned<TXTimer> m_shake;
};

class TkpControlAdv : public TkpControlBase {
  TAMSEL_CLASS(TkpControlAdv, TkpControlBase)
public:
  explicit TkpControlAdv(TComponent *owner);
  ~TkpControlAdv() override;

  TkpControlEffect *Effect() const { return m_effect.get(); }
  TkpControlAnimation *Animation() const { return m_animation.get(); }
  void SetAnimation(const TkpControlAnimation *value) { m_animation->Assign(value); }

  // Animates Effect.Glow.Opacity (a scroll box parent's, under one) to Target; a glow at 0
  // starts from 0.01.
  void AnimateGlow(float target, float duration);
  TkpFloatAnimation *GlowAnimation() const;

  // Hiding a hovered (or still fading) widget puts back the opacity and glow the hover fades
  // saved.
  void SetVisible(bool value) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void AnimationFinished(TObject *sender) override;

private:
  bool FadeInActive() const;
  bool GlowInActive() const;
  void PrepareGlow();

  TOwned<TkpControlEffect> m_effect;
  TOwned<TkpControlAnimation> m_animation;
  TWeakRef<TkpFloatAnimation> m_glow;
};
