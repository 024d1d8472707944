#pragma once
// The scrolling widgets. TkeScrollBox keeps every child but its two scroll bars, its content
// layer and its animations in that content layer (ScrollLayout), which it moves to scroll: by
// the bars (18 px, shown by ScrollBarStyle and, with ScrollBarAutoHide, only while needed), by
// the wheel (a notch of 120 moves 24 units) and, animated, through ScrollLeft and ScrollTop.
// Its own FadeIn fades it on hover, and its background, highlight and border are drawn once
// more over the content, fixed to the box.
//
// Only what lies in the box's view is painted and hit-tested: the content layer finds the
// children meeting the view through an index of their rectangles, before anything of theirs
// (matrices, update rectangles) is computed. Children at huge or broken positions count at
// most kTrackLimit away and a coordinate that is not a number counts as 0, so the ranges stay
// finite.
//
// TkeSlideLayer is a scroll box without bars whose content slides by SlideValue in one of four
// directions while Slided is on; TkeSlidePanel is the same under another name.

#include "rtl/event.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/graphics/kp_easing.h"
#include "vector/graphics/kp_enums.h"
#include "widgets/kp_control_base.h"

#include <string>
#include <vector>

class TkpPositionAnimation;
class TkpScrollBar;
class TkeScrollBox;

class ScrollLayout : public TkpContent, public IkpScrollContent {
  TAMSEL_CLASS(ScrollLayout, TkpContent)
public:
  explicit ScrollLayout(TComponent *owner);
  // The scroll box this layer belongs to; null under any other parent.
  TkeScrollBox *Box() const;

  // The box's view less its visible bars, in the layer's coordinates; under any other parent
  // the inherited rectangle.
  TkpRect GetClipRect() override;
  // The box's: the layer may be far larger than what shows of it.
  TkpRect GetUpdateRect() override;
  // Only inside the view, and only among the children that meet it.
  TkpVisualObject *ObjectByPoint(float x, float y) override;
  const std::vector<int> *ChildrenInView() override;
  void ChildMoved() override { m_index_stale = true; }
  void Realign() override;

protected:
  void ChildAdded(TkpObject *child) override;
  void ChildRemoved(TkpObject *child) override;

private:
  struct Row {
    float top, bottom, left, right;
    int index;
    const TkpObject *child; // compared only: a child moved in the list shows as a mismatch
  };
  void BuildIndex();
  // The children meeting Window (layer coordinates), ascending; false when the list changed
  // since the index was built.
  bool CollectRows(const TkpRect &window, std::vector<int> &indices);
  void RowsMeeting(const TkpRect &window, std::vector<int> &indices);

  std::vector<Row> m_rows;            // ordered by top
  std::vector<float> m_bottom_so_far; // the largest bottom among m_rows[0..i]
  std::vector<int> m_in_view, m_at_point;
  bool m_index_stale = true;
};

class TkeScrollBox : public TkpControlBase {
  TAMSEL_CLASS(TkeScrollBox, TkpControlBase)
public:
  explicit TkeScrollBox(TComponent *owner);
  ~TkeScrollBox() override;
  void BeforeDestruction() override;

  TkpFadeIn *FadeIn() const { return m_fade_in.get(); }
  void SetFadeIn(const TkpFadeIn *value) { m_fade_in->Assign(value); }
  TkpScrollbarStyle ScrollBarStyle() const { return m_scroll_bar_style; }
  void SetScrollBarStyle(TkpScrollbarStyle value) { StoreRealign(m_scroll_bar_style, value); }
  TkpScrollBar *HScrollBar() const;
  TkpScrollBar *VScrollBar() const;
  bool ScrollBarAutoHide() const { return m_auto_hide; }
  void SetScrollBarAutoHide(bool value) { StoreRealign(m_auto_hide, value); }
  bool DisableMouseWheel() const { return m_disable_mouse_wheel; }
  void SetDisableMouseWheel(bool value) { m_disable_mouse_wheel = value; }
  bool EnabledAnimateChange() const { return m_enabled_animate_change; }
  void SetEnabledAnimateChange(bool value) { m_enabled_animate_change = value; }
  float AnimateDuration() const { return m_animate_duration; }
  void SetAnimateDuration(float value) { m_animate_duration = value; }
  TkpInterpolationType AniDynamicEffect() const { return m_ani_dynamic_effect; }
  void SetAniDynamicEffect(TkpInterpolationType value);
  TkpAnimationType AnimationOccasion() const { return m_animation_occasion; }
  void SetAnimationOccasion(TkpAnimationType value);

  ScrollLayout *Content() const { return m_content.Get(); }
  TkpPositionAnimation *ScrollAnimation() const;
  // The united rectangles of the box and its visible content children, from the last layout.
  const TkpRect &ContentBounds() const { return m_content_bounds; }

  // The content layer's position; setting one scrolls there (animated with
  // EnabledAnimateChange), the other coordinate unchanged. A visible bar takes the new place
  // (its value is minus the position) and keeps it within its range.
  float ScrollLeft() const;
  void SetScrollLeft(float value);
  float ScrollTop() const;
  void SetScrollTop(float value);
  float ScrollWidth() const;
  float ScrollHeight() const;
  // Moves the content layer to (X, Y): at once without EnabledAnimateChange, else through the
  // scroll animation, which a new scroll pauses where it is and starts again from there.
  void ScrollTo(float x, float y);

  void Loaded() override;
  void AddObject(TkpObject *child) override;
  void MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) override;
  void MouseEnter() override;
  void MouseLeave() override;
  // The children's layout, then the content bounds, the bars and the content under them.
  void Realign() override;
  // Rebuilds the effects and repaints; never hides the box.
  void AnimationFinished(TObject *sender) override;

private:
  bool FadeInActive() const;
  void LayOut();
  // The content layer's OnPaint: the box's appearance over the content.
  void PaintDecoration(TObject *sender, TkpCanvas *canvas, const TkpRect &rect);
  // Sets a visible Bar to the scroll place At quietly; the place the bar allows.
  float FollowBar(TkpScrollBar *bar, float at);
  void BarChanged(TObject *) { Realign(); }
  void FadeInChanged(TObject *) { ContentChanged(); }

  TOwned<TkpFadeIn> m_fade_in;
  TkpRect m_content_bounds{};
  TkpScrollbarStyle m_scroll_bar_style = xsbBoth;
  TWeakRef<TkpScrollBar> m_hbar, m_vbar;
  bool m_auto_hide = true;
  bool m_disable_mouse_wheel = false;
  bool m_enabled_animate_change = true;
  bool m_realigning = false;
  float m_animate_duration = 0.2f;
  TkpInterpolationType m_ani_dynamic_effect = plInterpolationQuadratic;
  TkpAnimationType m_animation_occasion = plAnimationOut;
  TWeakRef<ScrollLayout> m_content;
  TWeakRef<TkpPositionAnimation> m_scroll;
};

class TkeSlideLayer : public TkeScrollBox {
  TAMSEL_CLASS(TkeSlideLayer, TkeScrollBox)
public:
  explicit TkeSlideLayer(TComponent *owner);

  // "left", "top", "right" or "bottom", kept in lower case; any other text is "left". A new
  // direction scrolls home first.
  const std::string &SlideDirection() const { return m_slide_direction; }
  void SetSlideDirection(const std::string &value);
  float SlideValue() const { return m_slide_value; }
  void SetSlideValue(float value);
  bool Slided() const { return m_slided; }
  void SetSlided(bool value);
  // Second names of ScrollLeft and ScrollTop.
  float SlideLeft() const { return ScrollLeft(); }
  void SetSlideLeft(float value) { SetScrollLeft(value); }
  float SlideTop() const { return ScrollTop(); }
  void SetSlideTop(float value) { SetScrollTop(value); }
  // Stored; nothing reads it.
  bool WidgetMouseSlideEnabled() const { return m_mouse_slide_enabled; }
  void SetWidgetMouseSlideEnabled(bool value) { m_mouse_slide_enabled = value; }

private:
  // Scrolls to where the direction and Slided put the content; with Home the other axis
  // goes back to 0 as well.
  void Apply(bool home);

  std::string m_slide_direction = "left";
  float m_slide_value = 0;
  bool m_slided = false;
  bool m_mouse_slide_enabled = false;
};

class TkeSlidePanel : public TkeSlideLayer {
  TAMSEL_CLASS(TkeSlidePanel, TkeSlideLayer)
public:
  using TkeSlideLayer::TkeSlideLayer;
};
