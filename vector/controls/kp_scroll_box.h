#pragma once
// The scrolling container. A TkpScrollBox keeps its children in an inner TkpScrollContent that
// it moves under the viewport (its style's part "content"), with the style's vertical and
// horizontal scroll bars ("vscrollbar"/"hscrollbar", or the small ones), wheel scrolling that
// eases out over 0.7 s, and kinetic dragging that flings on release. Only the viewport's window
// of the content is painted and hit-tested: rows outside it are passed over by their rectangles
// in the content, before anything of theirs (matrices, update rectangles) is computed.
//
// With ShowScrollBars off the bars keep working (wheel, drags, values) but are transparent,
// undocked, moved out of the box to its right and never hit.

#include "vector/controls/kp_track.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_scene_seams.h"

#include <vector>

class TkpFloatAnimation;
class TkpScrollBox;

// A weak reference to an object whose class is known when it is stored: an id names one object
// for good, so the object found again needs no cast (the hit test and the paint pass read these
// on every call).
template <class T> class TKnownRef {
public:
  TKnownRef() = default;
  explicit TKnownRef(T *object) : m_id(object ? object->Id() : 0) {}
  T *Get() const { return m_id ? static_cast<T *>(TObject::FromId(m_id)) : nullptr; }

private:
  TObjectId m_id = 0;
};

class TkpScrollContent : public TkpContent, public IkpScrollContent {
  TAMSEL_CLASS(TkpScrollContent, TkpContent)
public:
  explicit TkpScrollContent(TComponent *owner);
  // The scroll box this content belongs to; null outside one.
  TkpScrollBox *Box() const;
  // The box that made this content.
  void SetOwnerBox(TkpScrollBox *box) { m_box = TKnownRef<TkpScrollBox>(box); }

  // Adds, then tells the box.
  void AddObject(TkpObject *child) override;
  // Tells the box before and after.
  void RemoveObject(TkpObject *child) override;
  // The viewport's window in the content's coordinates: its local rectangle moved by the
  // values of the enabled bars.
  TkpRect GetClipRect() override;
  // The viewport's (the box's without a viewport).
  TkpRect GetUpdateRect() override;
  // Only inside the visible window (edges included), and only among the rows that meet it.
  TkpVisualObject *ObjectByPoint(float x, float y) override;
  // The box's ContentPaint, clipped to the visible window.
  void Paint() override;

  // IkpScrollContent: the rows meeting the visible window, found through an index of the rows'
  // rectangles ordered by their tops (rebuilt after rows are added, removed, moved or resized).
  const std::vector<int> *ChildrenInView() override;
  void ChildMoved() override { m_index_stale = true; }
  // A child's size changed (or the content's own): the index is rebuilt, then the box lays out.
  void Realign() override;

protected:
  void ChildAdded(TkpObject *child) override;
  void ChildRemoved(TkpObject *child) override;

private:
  struct Row {
    float top, bottom, left, right;
    int index;
    const TkpObject *child; // compared only: a row moved in the list shows as a mismatch
  };
  void BuildIndex();
  // The indices of the rows meeting Window (content coordinates) into Indices, in child order;
  // the index is rebuilt first when stale or found out of date.
  void RowsMeeting(const TkpRect &window, std::vector<int> &indices);
  bool CollectRows(const TkpRect &window, std::vector<int> &indices);
  // GetClipRect for Box.
  TkpRect WindowOf(TkpScrollBox *box);
  TkpRect WindowOf(TkpScrollBox *box, TkpVisualObject *viewport);

  TKnownRef<TkpScrollBox> m_box;
  std::vector<Row> m_rows;            // ordered by top
  std::vector<float> m_bottom_so_far; // the largest bottom among m_rows[0..i]
  std::vector<int> m_in_view;         // kept between calls, so a warm frame allocates nothing
  std::vector<int> m_at_point;
  bool m_index_stale = true;
};

class TkpScrollBox : public TkpControl {
  TAMSEL_CLASS(TkpScrollBox, TkpControl)
public:
  explicit TkpScrollBox(TComponent *owner);

  bool AutoHide() const { return m_auto_hide; }
  void SetAutoHide(bool value) { StoreRealign(m_auto_hide, value); }
  bool DisableMouseWheel() const { return m_disable_mouse_wheel; }
  void SetDisableMouseWheel(bool value) { m_disable_mouse_wheel = value; }
  bool Animated() const { return m_animated; }
  void SetAnimated(bool value) { m_animated = value; }
  bool ShowScrollBars() const { return m_show_scroll_bars; }
  void SetShowScrollBars(bool value) { StoreRealign(m_show_scroll_bars, value); }
  bool ShowSizeGrip() const { return m_show_size_grip; }
  void SetShowSizeGrip(bool value);
  bool MouseTracking() const { return m_mouse_tracking; }
  void SetMouseTracking(bool value) { m_mouse_tracking = value; }
  bool UseSmallScrollBars() const { return m_use_small_scroll_bars; }
  void SetUseSmallScrollBars(bool value);

  TkpScrollContent *Content() const { return m_content.Get(); }
  TkpVisualObject *Viewport() const { return m_viewport.Get(); }
  TkpScrollBar *VScrollBar() const { return m_vbar.Get(); }
  TkpScrollBar *HScrollBar() const { return m_hbar.Get(); }
  // A visible bar's Value, else 0.
  float VScrollValue() const;
  float HScrollValue() const;

  // Each visible bar to the middle of its range.
  void Centre();
  // Dx off the visible horizontal bar's Value, Dy off the vertical one's.
  void ScrollTo(float dx, float dy);
  void InViewRect() {}
  // The viewport's size, or the box's without a viewport.
  float ClientWidth() const;
  float ClientHeight() const;

  // Children go into the content, except the content, the style copy, effects, animations and
  // children whose TagString is "self".
  void AddObject(TkpObject *child) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) override;
  // The children's layout, then the content placed under the viewport and the bars set up.
  void Realign() override;
  TkpVisualObject *ObjectByPoint(float x, float y) override;
  void ApplyStyle() override;
  void FreeStyle() override;

  // Whether every child of the content lies within its own rectangle, so the paint pass and
  // the hit test may pass over the rows outside the visible window by their rectangles. A box
  // whose rows hold rows of their own placed outside them (a tree) answers false.
  virtual bool RowsKeepToTheirRects() const { return true; }
  // Notifications from the content; nothing here.
  virtual void ContentAddObject(TkpObject *) {}
  virtual void ContentBeforeRemoveObject(TkpObject *) {}
  virtual void ContentRemoveObject(TkpObject *) {}
  // The bars' change handlers: the content follows the bar.
  virtual void HScrollChange(TObject *sender);
  virtual void VScrollChange(TObject *sender);
  // The viewport's local rectangle united with the parented rectangle of every visible child of
  // the content; the box's own rectangle without content or viewport.
  virtual void GetContentBounds(TkpRect &bounds);
  // Called while the content paints, clipped to the viewport; nothing here.
  virtual void ContentPaint(TkpCanvas *, const TkpRect &) {}
  // Sets the content's bounds.
  virtual void RealignContent(const TkpRect &rect);

private:
  void PlaceContent();
  void SetUpBars(const TkpRect &content);
  // Eases Bar's Value to Target (cut to the bar's range) over 0.7 s, or sets it at once.
  void ScrollBar(TkpScrollBar *bar, float target, bool animate);
  void StopAnimations();
  // The viewport's top-left in the box's coordinates.
  TkpPoint ViewportOrigin() const;
  static void AdoptBar(TkpScrollBar *bar, TNotifyEvent on_change);

  TKnownRef<TkpScrollContent> m_content;
  TKnownRef<TkpVisualObject> m_viewport;
  TKnownRef<TkpScrollBar> m_vbar, m_hbar;
  TWeakRef<TkpFloatAnimation> m_vanim, m_hanim;
  float m_last_h = 0, m_last_v = 0;
  TkpPoint m_track_point;
  TkpPoint m_track_delta;
  bool m_tracking = false;
  bool m_placing = false;
  bool m_auto_hide = true;
  bool m_disable_mouse_wheel = false;
  bool m_animated = true;
  bool m_show_scroll_bars = true;
  bool m_show_size_grip = false;
  bool m_mouse_tracking = false;
  bool m_use_small_scroll_bars = false;
};

class TkpVertScrollBox : public TkpScrollBox {
  TAMSEL_CLASS(TkpVertScrollBox, TkpScrollBox)
public:
  explicit TkpVertScrollBox(TComponent *owner);
  // The content is made as wide as the viewport first.
  void GetContentBounds(TkpRect &bounds) override;
};

class TkpFramedVertScrollBox : public TkpVertScrollBox {
  TAMSEL_CLASS(TkpFramedVertScrollBox, TkpVertScrollBox)
public:
  explicit TkpFramedVertScrollBox(TComponent *owner);
};

class TkpFramedScrollBox : public TkpScrollBox {
  TAMSEL_CLASS(TkpFramedScrollBox, TkpScrollBox)
public:
  using TkpScrollBox::TkpScrollBox;
};
