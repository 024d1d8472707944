/*
 * Scrolls a set of child widgets by moving one content layer inside a fixed box. TkeScrollBox
 * passes added children on to that layer, measures them in LayOut, gives the bars their ranges and
 * puts the layer at minus the bars' values. A changed bar comes back through Realign, while
 * ScrollTo first tells the visible bars and then moves the layer, at once or by animation;
 * m_realigning keeps these two paths from setting each other off. ScrollLayout finds the children
 * that meet a rectangle through an index, rebuilt when it is stale or no longer matches the child
 * list. TkeSlideLayer reuses ScrollTo with the bars switched off.
 */
#include "widgets/kp_widget_scroll_box.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "rtl/text.h"
#include "vector/controls/kp_track.h"
#include "vector/core/kp_animations.h"
#include "vector/core/kp_position_animation.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_position.h"
#include "widgets/kp_background_paint.h"

#include <algorithm>
#include <cmath>

namespace {

// Only the starting thickness: LayOut and GetClipRect read the bars' own Width and Height, so a
// bar resized later is laid out at its new size.
constexpr float kBarSize = 18;
constexpr float kWheelDivisor = 5; // a notch of 120 moves 24 units
constexpr float kSmallChange = 5;

// A coordinate as the content's ranges take it: not a number counts as 0, and nothing lies
// further out than the bars can reach.
float Reach(float value) {
  // The test for not-a-number has to come first: such a value fails both comparisons in std::clamp
  // and would pass through unchanged.
  return std::isnan(value) ? 0 : std::clamp(value, -kTrackLimit, kTrackLimit);
}

// A control outside any scene counts as running, not as being designed.
bool DesignTime(IplScene *scene) { return scene && scene->GetDesignTime(); }

} // namespace

// --- content layer -----------------------------------------------------------------------------

ScrollLayout::ScrollLayout(TComponent *owner) : TkpContent(owner) {
  // With hit testing off, ObjectByPoint returns a child or nothing, so a click between the
  // children does not land on the layer itself.
  SetHitTest(false);
  SetClipChildren(true);
}

TkeScrollBox *ScrollLayout::Box() const { return dynamic_cast<TkeScrollBox *>(Parent()); }

// Starts from the box's rectangle, takes off the visible bars and shifts the rest by minus the
// layer's position. A box of 200 x 100 with an 18 wide vertical bar and the layer at (0, -50)
// gives {0, 50, 182, 150}.
TkpRect ScrollLayout::GetClipRect() {
  TkeScrollBox *box = Box();
  if (!box)
    return TkpContent::GetClipRect();
  TkpRect r{0, 0, box->Width(), box->Height()};
  if (box->ScrollBarStyle() != xsbNone) {
    if (TkpScrollBar *bar = box->VScrollBar(); bar && bar->Visible())
      r.Right -= bar->Width();
    if (TkpScrollBar *bar = box->HScrollBar(); bar && bar->Visible())
      r.Bottom -= bar->Height();
  }
  const TkpPoint at = Position()->Point();
  return {r.Left - at.X, r.Top - at.Y, r.Right - at.X, r.Bottom - at.Y};
}

TkpRect ScrollLayout::GetUpdateRect() {
  TkeScrollBox *box = Box();
  return box ? box->GetUpdateRect() : TkpContent::GetUpdateRect();
}

// The mark is set ahead of the inherited call, so a lookup made from inside that call does not
// trust the old index.
void ScrollLayout::ChildAdded(TkpObject *child) {
  m_index_stale = true;
  TkpContent::ChildAdded(child);
}

void ScrollLayout::ChildRemoved(TkpObject *child) {
  m_index_stale = true;
  TkpContent::ChildRemoved(child);
}

// Aligning can move and resize many children at once, so the whole index is given up, not single
// rows.
void ScrollLayout::Realign() {
  m_index_stale = true;
  TkpContent::Realign();
}

// Sorts the children's rectangles by top and keeps a running maximum of their bottoms, which lets
// CollectRows stop early. Rows of 0..10, 5..100 and 20..30 give the maxima 10, 100, 100.
void ScrollLayout::BuildIndex() {
  // Cleared before the rectangles are read, so a move reported meanwhile leaves the index stale
  // for the next lookup.
  m_index_stale = false;
  m_rows.clear();
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpVisualObject *child = AsVisual(Children(i))) {
      const TkpRect r = child->GetParentedRect();
      const float l = Reach(r.Left), t = Reach(r.Top), rt = Reach(r.Right), b = Reach(r.Bottom);
      // A rectangle with swapped edges is turned the right way round here, since the searches rely
      // on top <= bottom and left <= right.
      m_rows.push_back(
          {std::min(t, b), std::max(t, b), std::min(l, rt), std::max(l, rt), i, child});
    }
  std::stable_sort(m_rows.begin(), m_rows.end(),
                   [](const Row &a, const Row &b) { return a.top < b.top; });
  m_bottom_so_far.resize(m_rows.size());
  float reach = -INFINITY;
  for (size_t k = 0; k < m_rows.size(); ++k) {
    reach = std::max(reach, m_rows[k].bottom);
    m_bottom_so_far[k] = reach;
  }
}

// Rows from the first top below the window onwards are cut off by binary search; the others are
// walked upwards until the running maximum shows that nothing earlier reaches down far enough. For
// a window of 40..50 and rows 0..10, 5..100 and 20..30 the walk skips the third, takes the second
// and stops at the first, whose maximum is 10. Rectangles that only touch the window count as
// meeting it.
bool ScrollLayout::CollectRows(const TkpRect &window, std::vector<int> &indices) {
  indices.clear();
  const auto end = std::upper_bound(m_rows.begin(), m_rows.end(), window.Bottom,
                                    [](float bottom, const Row &row) { return bottom < row.top; });
  for (auto k = static_cast<size_t>(end - m_rows.begin()); k-- > 0;) {
    if (m_bottom_so_far[k] < window.Top)
      break; // no child up to here reaches the window
    const Row &row = m_rows[k];
    if (row.bottom < window.Top || row.right < window.Left || row.left > window.Right)
      continue;
    // The range is tested first because the list may have become shorter. Only rows that meet the
    // window are checked, so a mismatch elsewhere goes unnoticed until a lookup gets there.
    if (row.index >= ChildrenCount() || Children(row.index) != row.child)
      return false;
    indices.push_back(row.index);
  }
  // Back to child order from the order by top; ObjectByPoint depends on it to try the last child
  // first.
  std::sort(indices.begin(), indices.end());
  return true;
}

// The second pass starts with an empty list again, so nothing collected before the mismatch is
// left in the result. Its own result needs no test, the index having just been built from the
// current list.
void ScrollLayout::RowsMeeting(const TkpRect &window, std::vector<int> &indices) {
  if (m_index_stale)
    BuildIndex();
  if (!CollectRows(window, indices)) {
    BuildIndex();
    CollectRows(window, indices);
  }
}

// The returned list belongs to the layer and is overwritten by the next call. Hit tests fill
// m_at_point instead, so they do not disturb a caller still walking this one. Null means the layer
// is not in a scroll box and offers no list.
const std::vector<int> *ScrollLayout::ChildrenInView() {
  if (!Box())
    return nullptr;
  RowsMeeting(GetClipRect(), m_in_view);
  return &m_in_view;
}

// Takes scene coordinates and passes them on unchanged to the children; only the index and the
// view are asked in the layer's own coordinates. In design mode the inherited search runs, without
// the limit to the view.
TkpVisualObject *ScrollLayout::ObjectByPoint(float x, float y) {
  if (!Box() || DesignTime(Scene()))
    return TkpContent::ObjectByPoint(x, y);
  // A singular matrix has no inverse, so the point could not be brought into the layer's
  // coordinates.
  if (!Visible() || !GetAbsoluteEnabled() || AbsoluteMatrixSingular())
    return nullptr;
  const TkpPoint p = AbsoluteToLocal({x, y});
  const TkpRect clip = GetClipRect();
  // Written as the negation of "inside", so a coordinate that is not a number also counts as
  // outside.
  if (!(p.X >= clip.Left && p.X <= clip.Right && p.Y >= clip.Top && p.Y <= clip.Bottom))
    return nullptr; // outside the view nothing is hit
  // Moves of a few children are not reported to the index: those are looked at one by one.
  const bool listed = ListingScrollContent(this) != nullptr;
  // A window without width or height still finds children, because the edges belong to the
  // rectangles.
  if (listed)
    RowsMeeting({p.X, p.Y, p.X, p.Y}, m_at_point);
  const int count = listed ? static_cast<int>(m_at_point.size()) : ChildrenCount();
  // Runs from the last child to the first, so where children overlap the later one is asked first.
  // The index knows nothing of visibility, hence the test inside the loop.
  for (int n = count; n-- > 0;) {
    const int i = listed ? m_at_point[static_cast<size_t>(n)] : n;
    if (TkpVisualObject *child = AsVisual(Children(i)); child && child->Visible())
      if (TkpVisualObject *found = child->ObjectByPoint(x, y))
        return found;
  }
  return HitTest() && PointInObject(x, y) ? this : nullptr;
}

TAMSEL_PUBLISH(ScrollLayout, b) {
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(false);
  b.Bool("ClipChildren", &Self::ClipChildren, &Self::SetClipChildren).Default(true);
}

// --- scroll box --------------------------------------------------------------------------------

TkeScrollBox::TkeScrollBox(TComponent *owner)
    : TkpControlBase(owner), m_fade_in(MakeOwned<TkpFadeIn>()) {
  // An effect that would take the place of the box's painting never hides the content.
  SetEffectsDisabled(true);

  // The layer is added before the bars, which puts it beneath them in the child list.
  auto *content = new ScrollLayout(nullptr);
  content->SetStored(false);
  content->SetLocked(true);
  content->OnPaint = TOnPaintEvent::Bind<&TkeScrollBox::PaintDecoration>(this);
  TkpControlBase::AddObject(content);
  m_content = TWeakRef<ScrollLayout>(content);

  for (TkpOrientation orientation : {plHorizontal, plVertical}) {
    auto *bar = new TkpScrollBar(nullptr);
    bar->SetOrientation(orientation);
    bar->SetLocked(true);
    bar->SetStored(false);
    bar->SetSubComponent(true);
    if (orientation == plHorizontal)
      bar->SetHeight(kBarSize);
    else
      bar->SetWidth(kBarSize);
    bar->SetVisible(false);
    // A bar's change goes through BarChanged to Realign, and LayOut then moves the content to the
    // bar's value.
    bar->OnChange = TNotifyEvent::Bind<&TkeScrollBox::BarChanged>(this);
    // The call has to name the base class: m_content is already set but the bar's own reference is
    // not, so this class's AddObject would take the bar for an ordinary child and put it into the
    // content layer.
    TkpControlBase::AddObject(bar);
    (orientation == plHorizontal ? m_hbar : m_vbar) = TWeakRef<TkpScrollBar>(bar);
  }

  m_fade_in->OnChange = TNotifyEvent::Bind<&TkeScrollBox::FadeInChanged>(this);

  auto *scroll = new TkpPositionAnimation(nullptr);
  scroll->SetStored(false);
  scroll->OnFinish = TNotifyEvent::Bind<&TkeScrollBox::AnimationFinished>(this);
  scroll->SetStartFromCurrent(true);
  scroll->SetPropertyName("Position");
  scroll->SetDuration(m_animate_duration);
  scroll->SetAnimationType(m_animation_occasion);
  scroll->SetInterpolation(m_ani_dynamic_effect);
  content->AddObject(scroll); // it moves the content, and goes with it
  m_scroll = TWeakRef<TkpPositionAnimation>(scroll);

  SetClipChildren(true);
}

TkeScrollBox::~TkeScrollBox() = default;

// The scroll animation is paused ahead of the inherited teardown, so it does not go on moving the
// content while the box is being taken apart.
void TkeScrollBox::BeforeDestruction() {
  if (TkpPositionAnimation *scroll = m_scroll.Get(); scroll && scroll->Running())
    Guarded([&] { scroll->PauseAni(); }, this);
  TkpControlBase::BeforeDestruction();
}

TkpScrollBar *TkeScrollBox::HScrollBar() const { return m_hbar.Get(); }
TkpScrollBar *TkeScrollBox::VScrollBar() const { return m_vbar.Get(); }
TkpPositionAnimation *TkeScrollBox::ScrollAnimation() const { return m_scroll.Get(); }

// The member keeps the value for the getter; the animation is held weakly and may be gone, and
// then only the member changes.
void TkeScrollBox::SetAniDynamicEffect(TkpInterpolationType value) {
  m_ani_dynamic_effect = value;
  if (TkpPositionAnimation *scroll = m_scroll.Get())
    scroll->SetInterpolation(value);
}

void TkeScrollBox::SetAnimationOccasion(TkpAnimationType value) {
  m_animation_occasion = value;
  if (TkpPositionAnimation *scroll = m_scroll.Get())
    scroll->SetAnimationType(value);
}

// --- scrolling ---------------------------------------------------------------------------------

float TkeScrollBox::ScrollLeft() const {
  const ScrollLayout *content = m_content.Get();
  return content ? content->Position()->X() : 0;
}

float TkeScrollBox::ScrollTop() const {
  const ScrollLayout *content = m_content.Get();
  return content ? content->Position()->Y() : 0;
}

// Measured from 0 or from the leftmost child, whichever lies further left: bounds from -50 to 300
// give 350.
float TkeScrollBox::ScrollWidth() const {
  return m_content_bounds.Right - std::min(m_content_bounds.Left, 0.0f);
}

float TkeScrollBox::ScrollHeight() const {
  return m_content_bounds.Bottom - std::min(m_content_bounds.Top, 0.0f);
}

void TkeScrollBox::SetScrollLeft(float value) {
  ScrollLayout *content = m_content.Get();
  if (!content)
    return;
  // In design mode the position is set as given, without bars limiting it and without animation.
  if (DesignTime(Scene()))
    content->Position()->SetX(value);
  else
    ScrollTo(value, content->Position()->Y());
}

void TkeScrollBox::SetScrollTop(float value) {
  ScrollLayout *content = m_content.Get();
  if (!content)
    return;
  if (DesignTime(Scene()))
    content->Position()->SetY(value);
  else
    ScrollTo(content->Position()->X(), value);
}

// Both coordinates first pass through the bars, which may limit them, and only the result is moved
// to. If the content is at y = 0 and the vertical bar reaches no further than 300, a call with y =
// -500 scrolls to -300.
void TkeScrollBox::ScrollTo(float x, float y) {
  Guarded(
      [&] {
        ScrollLayout *content = m_content.Get();
        TkpPositionAnimation *scroll = m_scroll.Get();
        if (!content)
          return;
        // A visible bar takes the new place and bounds it, so the next layout keeps it.
        x = FollowBar(m_hbar.Get(), x);
        y = FollowBar(m_vbar.Get(), y);
        TkpPosition *position = content->Position();
        if (!m_enabled_animate_change || !scroll) {
          position->SetPoint({x, y});
          return;
        }
        const TkpPoint from = position->Point();
        // Compared after the bars have limited the target, so a scroll beyond the end while
        // already at the end starts no animation.
        if (from.X == x && from.Y == y)
          return;
        if (scroll->Running())
          scroll->PauseAni();
        TkpPosition point;
        point.SetPoint(from);
        scroll->SetStartValue(&point);
        point.SetPoint({x, y});
        scroll->SetStopValue(&point);
        scroll->SetDuration(m_animate_duration);
        scroll->SetPropertyName("Position");
        // The animation moves the object it is a child of, so it is put back under the content if
        // it has been taken elsewhere.
        if (scroll->Parent() != content)
          content->AddObject(scroll);
        position->SetPoint(from);
        scroll->Start();
      },
      this);
}

// The sign turns twice: -500 becomes bar value 500, a bar that stops at 300 then reads 300, and
// -300 is returned. Without a visible bar the place is returned unlimited; a coordinate that is
// not a number never reaches the bar.
float TkeScrollBox::FollowBar(TkpScrollBar *bar, float at) {
  if (!bar || !bar->Visible() || std::isnan(at))
    return at;
  const bool realigning = m_realigning;
  // While this is set, the Realign called by BarChanged stops short of LayOut, which would
  // otherwise jump the content to the target before the animation starts. The earlier value is put
  // back, so a call during a layout does not lift the layout's own guard.
  m_realigning = true; // the content moves by the caller, animated or not
  bar->SetValue(-at);
  m_realigning = realigning;
  return -bar->Value();
}

// --- layout ------------------------------------------------------------------------------------

void TkeScrollBox::Loaded() {
  TkpControlBase::Loaded();
  // The place read from the stream goes to the bars the layout shows, which keep it.
  const ScrollLayout *content = m_content.Get();
  // Read before Realign, because LayOut replaces the position with the values of the visible bars,
  // which have not been told of it yet. Being a copy, it also survives the layout that the first
  // bar's change sets off.
  const TkpPoint at = content ? content->Position()->Point() : TkpPoint{};
  Realign();
  for (TkpScrollBar *bar : {m_hbar.Get(), m_vbar.Get()})
    if (bar && bar->Visible())
      bar->SetValue(-(bar == m_hbar.Get() ? at.X : at.Y));
}

// The box's own parts and animations stay with the box, and so does everything else once the
// content layer is gone. Other children go to the layer, so their parent is the layer and not the
// box.
void TkeScrollBox::AddObject(TkpObject *child) {
  ScrollLayout *content = m_content.Get();
  if (!content || !child || child == content || child == m_hbar.Get() || child == m_vbar.Get() ||
      dynamic_cast<TkpAnimation *>(child)) {
    TkpControlBase::AddObject(child);
    return;
  }
  content->AddObject(child);
  if (child->Parent() == content && !HasState(csLoading))
    Realign(); // the ranges take the newcomer in
}

// The inherited layout runs even when the ranges are held back. The m_realigning test ends the
// loop in which LayOut sets a bar, the bar reports a change and the change asks for a layout
// again.
void TkeScrollBox::Realign() {
  if (IsFreeing() || HasState(csDestroying))
    return;
  TkpControlBase::Realign();
  // Loading ends in Loaded and an update in EndUpdate, which lay out once for all.
  if (m_realigning || HasState(csLoading) || UpdateCount() > 0)
    return;
  // LayOut uses all three parts without testing them, so this check has to stay in front of it.
  if (!m_content.Get() || !m_hbar.Get() || !m_vbar.Get())
    return;
  m_realigning = true;
  Guarded([&] { LayOut(); }, this);
  m_realigning = false;
}

// Order matters: the bounds decide which bars are enabled, that decides the bars' lengths and
// ranges, and the bars' values then place the content. A 200 x 100 box with a child of 150 x 400
// at the origin gets bounds of 200 x 400: only the vertical bar is enabled, with Max 400 and a
// viewport of 100.
void TkeScrollBox::LayOut() {
  ScrollLayout *content = m_content.Get();
  TkpScrollBar *hbar = m_hbar.Get();
  TkpScrollBar *vbar = m_vbar.Get();
  const float w = Width(), h = Height();

  // Starting from the box's own rectangle keeps the bounds at least as large as the box, even
  // without children.
  TkpRect bounds{0, 0, w, h};
  for (int i = 0; i < content->ChildrenCount(); ++i) {
    TkpVisualObject *child = AsVisual(content->Children(i));
    if (!child || !child->Visible() || child == hbar || child == vbar)
      continue;
    const TkpRect r = child->GetParentedRect();
    bounds =
        plUnionRect(bounds, {Reach(std::min(r.Left, r.Right)), Reach(std::min(r.Top, r.Bottom)),
                             Reach(std::max(r.Left, r.Right)), Reach(std::max(r.Top, r.Bottom))});
  }
  m_content_bounds = bounds;
  const bool wider = bounds.Right - bounds.Left > w;
  const bool taller = bounds.Bottom - bounds.Top > h;
  // Both are set before any geometry, since each bar's length and viewport depend on whether the
  // other is enabled.
  hbar->SetEnabled(wider);
  vbar->SetEnabled(taller);

  // The corner is left free when the other bar is needed, and, with auto-hide off, even when it is
  // not. With both bars needed in a box 200 wide this one is 182 long.
  const float hbar_width = !vbar->Enabled() && m_auto_hide ? w : w - vbar->Width();
  hbar->SetBounds(0, h - hbar->Height(), hbar_width, hbar->Height());
  hbar->SetMin(bounds.Left);
  hbar->SetMax(bounds.Right);
  hbar->SetViewportSize(vbar->Enabled() && wider ? w - vbar->Width() : w);
  hbar->SetSmallChange(kSmallChange);

  const float vbar_height = !hbar->Enabled() && m_auto_hide ? h : h - hbar->Height();
  vbar->SetBounds(w - vbar->Width(), 0, vbar->Width(), vbar_height);
  vbar->SetMax(bounds.Bottom - bounds.Top);
  vbar->SetViewportSize(hbar->Enabled() && taller ? h - hbar->Height() : h);
  vbar->SetSmallChange(kSmallChange);

  const bool h_part = m_scroll_bar_style == xsbBoth || m_scroll_bar_style == xsbHorz;
  const bool v_part = m_scroll_bar_style == xsbBoth || m_scroll_bar_style == xsbVert;
  // The bars that take part lie over everything else, the vertical one on top.
  std::vector<TkpScrollBar *> tail;
  for (auto [bar, part] : {std::pair{hbar, h_part}, std::pair{vbar, v_part}}) {
    // With auto-hide off a bar that takes part stays visible but disabled when everything fits.
    bar->SetVisible(part && (!m_auto_hide || bar->Enabled()));
    if (part)
      tail.push_back(bar);
  }
  // The bars are expected as the last children. With {content, hbar, vbar} and two bars taking
  // part, first is 1 and both match, so the child list is left alone; reordering happens only when
  // something lies above them.
  const int first = ChildrenCount() - static_cast<int>(tail.size());
  bool on_top = first >= 0;
  for (size_t k = 0; on_top && k < tail.size(); ++k)
    on_top = Children(first + static_cast<int>(k)) == tail[k];
  if (!on_top)
    for (TkpScrollBar *bar : tail)
      bar->BringToFront();

  // Without a visible bar an axis keeps its present position; the slide layer depends on this,
  // since a layout would otherwise undo its slide.
  TkpPoint at = content->Position()->Point();
  if (hbar->Visible())
    at.X = -hbar->Value();
  if (vbar->Visible())
    at.Y = -vbar->Value();
  content->Position()->SetPoint(at);
  content->SetWidth(bounds.Right - bounds.Left);
  content->SetHeight(bounds.Bottom - bounds.Top);
}

void TkeScrollBox::AnimationFinished(TObject *) {
  UpdateEffects();
  Repaint();
}

// --- input -------------------------------------------------------------------------------------

void TkeScrollBox::MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) {
  // The inherited call can run handlers that free the box, so the members are touched only after
  // the weak reference has been tested.
  const TWeakRef<TkeScrollBox> self(this);
  TkpControlBase::MouseWheel(shift, wheel_delta, handled);
  if (!self.Get() || handled || m_disable_mouse_wheel)
    return;
  TkpScrollBar *bar = m_vbar.Get();
  if (!bar || !bar->Visible())
    return;
  // A positive delta lowers the value and so scrolls towards the top: 120 takes off 24. The move
  // comes through BarChanged and is not animated. At the end of the range the wheel still counts
  // as handled.
  bar->SetValue(bar->Value() - static_cast<float>(wheel_delta) / kWheelDivisor);
  handled = true;
}

// An opacity or duration of 0 switches the effect off just as Enabled does.
bool TkeScrollBox::FadeInActive() const {
  return m_fade_in->Enabled() && m_fade_in->Opacity() > 0 && m_fade_in->Duration() > 0;
}

void TkeScrollBox::MouseEnter() {
  const TWeakRef<TkeScrollBox> self(this);
  Guarded(
      [&] {
        if (!FadeInActive())
          return;
        // The resting opacity is noted only when no fade is running. If the pointer returns while
        // the box is fading back from 0.5 to 1 and stands at 0.8, the saved value stays 1 and does
        // not become 0.8.
        if (TkpFloatAnimation *fade = FadeAnimation(); !fade || !fade->Running())
          m_fade_in->SetSavedOpacity(Opacity());
        AnimateOpacity(m_fade_in->Opacity(), m_fade_in->Duration(), 0);
      },
      this);
  if (self.Get())
    TkpControlBase::MouseEnter();
}

// The way back: fades to the opacity MouseEnter saved, over the same duration.
void TkeScrollBox::MouseLeave() {
  const TWeakRef<TkeScrollBox> self(this);
  Guarded(
      [&] {
        if (FadeInActive())
          AnimateOpacity(m_fade_in->SavedOpacity(), m_fade_in->Duration(), 0);
      },
      this);
  if (self.Get())
    TkpControlBase::MouseLeave();
}

// --- painting ----------------------------------------------------------------------------------

void TkeScrollBox::PaintDecoration(TObject *, TkpCanvas *canvas, const TkpRect &) {
  ScrollLayout *content = m_content.Get();
  if (!content || !canvas)
    return;
  const float opacity = content->GetAbsoluteOpacity();
  // Drawn in the box's place, so the frame stays put while the content scrolls under it.
  canvas->SetMatrix(GetAbsoluteMatrix());
  TkpRect r;
  GetPaintRect(r);
  // Painted from the bottom up: the background, then the highlight, then the border on top.
  FillBackground(canvas, Background(), Corner(), opacity, Border()->Size(), r);
  if (Highlight()->Enabled())
    PaintHighlight(canvas, r, opacity);
  PaintBorder(canvas, r, opacity);
}

TAMSEL_PUBLISH(TkeScrollBox, b) {
  b.Object("FadeIn", &Self::FadeIn, &Self::SetFadeIn);
  b.Enum("ScrollBarStyle", &Self::ScrollBarStyle, &Self::SetScrollBarStyle);
  b.Object("HScrollBar", &Self::HScrollBar);
  b.Object("VScrollBar", &Self::VScrollBar);
  b.Bool("ScrollBarAutoHide", &Self::ScrollBarAutoHide, &Self::SetScrollBarAutoHide).Default(true);
  b.Bool("DisableMouseWheel", &Self::DisableMouseWheel, &Self::SetDisableMouseWheel);
  b.Bool("EnabledAnimateChange", &Self::EnabledAnimateChange, &Self::SetEnabledAnimateChange)
      .Default(true);
  b.Float("AnimateDuration", &Self::AnimateDuration, &Self::SetAnimateDuration);
  b.Enum("AniDynamicEffect", &Self::AniDynamicEffect, &Self::SetAniDynamicEffect)
      .Default(plInterpolationQuadratic);
  b.Enum("AnimationOccasion", &Self::AnimationOccasion, &Self::SetAnimationOccasion)
      .Default(plAnimationOut);
  b.Float("ScrollLeft", &Self::ScrollLeft, &Self::SetScrollLeft);
  b.Float("ScrollTop", &Self::ScrollTop, &Self::SetScrollTop);
  // Results of the last layout, without setters, so there is nothing for a stream to keep.
  b.Float("ScrollWidth", &Self::ScrollWidth).Stored(false);
  b.Float("ScrollHeight", &Self::ScrollHeight).Stored(false);
  b.Bool("ClipChildren", &Self::ClipChildren, &Self::SetClipChildren).Default(true);
}

// --- slide layer -------------------------------------------------------------------------------

TkeSlideLayer::TkeSlideLayer(TComponent *owner) : TkeScrollBox(owner) {
  // Without bars nothing limits ScrollTo, so a slide may move the content beyond its bounds.
  SetScrollBarStyle(xsbNone);
}

void TkeSlideLayer::SetSlideDirection(const std::string &value) {
  if (value == m_slide_direction)
    return;
  // "RIGHT" becomes "right"; "up" is none of the four and becomes "left".
  m_slide_direction = LowerCase(value);
  if (m_slide_direction != "left" && m_slide_direction != "top" && m_slide_direction != "right" &&
      m_slide_direction != "bottom")
    m_slide_direction = "left";
  Apply(true);
}

void TkeSlideLayer::SetSlideValue(float value) {
  if (value == m_slide_value)
    return;
  m_slide_value = value;
  Apply(false);
}

void TkeSlideLayer::SetSlided(bool value) {
  if (value == m_slided)
    return;
  m_slided = value;
  Apply(false);
}

// The direction picks the axis and the sign. With SlideValue 80 and Slided on, "left" puts the
// content at x = 80, "right" at x = -80, "top" at y = -80 and "bottom" at y = 80; with Slided off
// that axis goes to 0. The other axis keeps its place unless Home is set.
void TkeSlideLayer::Apply(bool home) {
  ScrollLayout *content = Content();
  // A stream carries the scroll position the slide had; read, it stays.
  if (!content || HasState(csLoading))
    return;
  // A new direction starts from home on both axes in one move: two moves in a row would pause
  // the first where it started.
  TkpPoint at = home ? TkpPoint{0, 0} : content->Position()->Point();
  const float slide = m_slided ? m_slide_value : 0;
  if (m_slide_direction == "right")
    at.X = -slide;
  else if (m_slide_direction == "top")
    at.Y = -slide;
  else if (m_slide_direction == "bottom")
    at.Y = slide;
  else
    at.X = slide;
  if (DesignTime(Scene()))
    content->Position()->SetPoint(at);
  else
    ScrollTo(at.X, at.Y);
}

TAMSEL_PUBLISH(TkeSlideLayer, b) {
  b.String("SlideDirection", &Self::SlideDirection, &Self::SetSlideDirection).Default("left");
  b.Float("SlideValue", &Self::SlideValue, &Self::SetSlideValue);
  b.Bool("Slided", &Self::Slided, &Self::SetSlided).Default(false);
  b.Bool("WidgetMouseSlideEnabled", &Self::WidgetMouseSlideEnabled,
         &Self::SetWidgetMouseSlideEnabled);
  // Not stored, since ScrollLeft and ScrollTop already carry the same values.
  b.Float("SlideLeft", &Self::SlideLeft, &Self::SetSlideLeft).Stored(false);
  b.Float("SlideTop", &Self::SlideTop, &Self::SetSlideTop).Stored(false);
}

TAMSEL_PUBLISH(TkeSlidePanel, b) {}
