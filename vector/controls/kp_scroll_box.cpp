/*
 * Scrolls a large content object under a smaller viewport by moving the content's position as the
 * scroll bars' values change. Wheel turns, drags and flings all write a bar's value; the bar's
 * change handler then moves the content and remembers the value. Layout goes the other way: the
 * visible children are measured, the content is placed at the remembered offset, and the bars are
 * enabled and ranged from its size. Painting and hit testing ask the content for the rows meeting
 * a window, answered from a lazily rebuilt index sorted by top. Bars and viewport come from the
 * style, so they can be null until it is applied.
 */
#include "vector/controls/kp_scroll_box.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"
#include "vector/core/kp_animations.h"
#include "vector/core/kp_effect.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kWheelNotch = 120;
constexpr float kWheelRows = 3;
constexpr float kFlingFactor = 7;
constexpr float kScrollSeconds = 0.7f;

void HideBar(TkpScrollBar *bar) {
  if (bar)
    bar->SetVisible(false);
}

// Turns a bar's tag back into an alignment. A tag outside the range after vaNone up to vaFitRight
// gives vaNone, which leaves the bar undocked.
TkpAlign StoredAlign(int32_t tag) {
  return tag > vaNone && tag <= vaFitRight ? static_cast<TkpAlign>(tag) : vaNone;
}

bool Shown(TkpScrollBar *bar) { return bar && bar->Visible(); }

} // namespace

// --- content -------------------------------------------------------------------------------------

TkpScrollContent::TkpScrollContent(TComponent *owner) : TkpContent(owner) { SetClipChildren(true); }

TkpScrollBox *TkpScrollContent::Box() const {
  // The box that made this content answers without a cast while it is still the parent (an id
  // names one object for good, so a freed box is never mistaken for another object).
  TkpVisualObject *parent = VisualParent();
  if (TkpScrollBox *owner = m_box.Get(); owner && static_cast<TkpVisualObject *>(owner) == parent)
    return owner;
  // Reached when the content sits under another parent than the box that made it. A null parent
  // gives null here.
  return dynamic_cast<TkpScrollBox *>(parent);
}

void TkpScrollContent::AddObject(TkpObject *child) {
  // Adding a child can run code that frees this content, so the weak reference is asked before Box
  // is called on it.
  const TWeakRef<TkpScrollContent> self(this);
  TkpContent::AddObject(child);
  // The box is told only if the child really ended up here.
  if (TkpScrollBox *box = self.Get() ? Box() : nullptr; box && child && child->Parent() == this)
    box->ContentAddObject(child);
}

void TkpScrollContent::RemoveObject(TkpObject *child) {
  if (!child || child->Parent() != this)
    return;
  const TWeakRef<TkpScrollContent> self(this);
  // The box's handler may free this content, hence the check that follows; the box is also looked
  // up afresh after the removal instead of being kept.
  if (TkpScrollBox *box = Box())
    box->ContentBeforeRemoveObject(child);
  if (!self.Get())
    return;
  TkpContent::RemoveObject(child);
  if (TkpScrollBox *box = Box())
    box->ContentRemoveObject(child);
}

void TkpScrollContent::ChildAdded(TkpObject *child) {
  // Marked before the base call, so a lookup made from inside that call already rebuilds the
  // index.
  m_index_stale = true;
  TkpContent::ChildAdded(child);
}

void TkpScrollContent::ChildRemoved(TkpObject *child) {
  m_index_stale = true;
  TkpContent::ChildRemoved(child);
}

void TkpScrollContent::Realign() {
  m_index_stale = true;
  TkpContent::Realign();
}

TkpRect TkpScrollContent::GetClipRect() { return WindowOf(Box()); }

TkpRect TkpScrollContent::WindowOf(TkpScrollBox *box) {
  return WindowOf(box, box ? box->Viewport() : nullptr);
}

// The window is the viewport's rectangle shifted by the bars: a 200 by 100 viewport with the
// vertical bar at 50 gives 0, 50, 200, 150. The shift depends on Enabled, not on Visible. Box is
// used only after the viewport test, so a null box must come with a null viewport.
TkpRect TkpScrollContent::WindowOf(TkpScrollBox *box, TkpVisualObject *viewport) {
  if (!viewport)
    return TkpContent::GetClipRect();
  TkpRect r{0, 0, viewport->Width(), viewport->Height()};
  if (TkpScrollBar *bar = box->HScrollBar(); bar && bar->Enabled()) {
    r.Left += bar->Value();
    r.Right += bar->Value();
  }
  if (TkpScrollBar *bar = box->VScrollBar(); bar && bar->Enabled()) {
    r.Top += bar->Value();
    r.Bottom += bar->Value();
  }
  return r;
}

TkpRect TkpScrollContent::GetUpdateRect() {
  TkpScrollBox *box = Box();
  if (!box)
    return TkpContent::GetUpdateRect();
  if (TkpVisualObject *viewport = box->Viewport())
    return viewport->GetUpdateRect();
  return box->GetUpdateRect();
}

void TkpScrollContent::BuildIndex() {
  m_index_stale = false;
  m_rows.clear();
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpVisualObject *child = AsVisual(Children(i))) {
      // Rows are judged by their own rectangles in the content; a coordinate that is not a
      // number counts as 0, as it does in the row's matrix.
      const TkpPoint at = child->Position()->Point();
      const float x = std::isnan(at.X) ? 0 : at.X, y = std::isnan(at.Y) ? 0 : at.Y;
      const TkpRect r{x, y, x + child->Width(), y + child->Height()};
      // Minimum and maximum put the edges in order for a row of negative width or height, so the
      // comparisons in CollectRows hold for it too.
      m_rows.push_back({std::min(r.Top, r.Bottom), std::max(r.Top, r.Bottom),
                        std::min(r.Left, r.Right), std::max(r.Left, r.Right), i, child});
    }
  std::stable_sort(m_rows.begin(), m_rows.end(),
                   [](const Row &a, const Row &b) { return a.top < b.top; });
  // Tops are sorted but bottoms need not be, so each entry keeps the largest bottom up to its row.
  // Rows 0..100, 10..15 and 20..30 give 100, 100, 100: a search for a window starting at 50 passes
  // over the last two but still goes back to the first.
  m_bottom_so_far.resize(m_rows.size());
  float reach = -INFINITY;
  for (size_t k = 0; k < m_rows.size(); ++k) {
    reach = std::max(reach, m_rows[k].bottom);
    m_bottom_so_far[k] = reach;
  }
}

bool TkpScrollContent::CollectRows(const TkpRect &window, std::vector<int> &indices) {
  indices.clear();
  // Finds the first row that starts below the window. A row whose top equals the window's bottom
  // stays in, so touching counts as meeting.
  const auto end = std::upper_bound(m_rows.begin(), m_rows.end(), window.Bottom,
                                    [](float bottom, const Row &row) { return bottom < row.top; });
  for (auto k = static_cast<size_t>(end - m_rows.begin()); k-- > 0;) {
    if (m_bottom_so_far[k] < window.Top)
      break; // no row up to here reaches the window
    const Row &row = m_rows[k];
    if (row.bottom < window.Top || row.right < window.Left || row.left > window.Right)
      continue;
    if (Children(row.index) != row.child)
      return false; // the list changed order since the index was built
    indices.push_back(row.index);
  }
  // The rows were gathered from the lowest top upwards; sorting restores child order, on which the
  // backward walk in ObjectByPoint relies.
  std::sort(indices.begin(), indices.end());
  return true;
}

void TkpScrollContent::RowsMeeting(const TkpRect &window, std::vector<int> &indices) {
  if (m_index_stale)
    BuildIndex();
  // A mismatch means the children were reordered without the index being marked stale. The second
  // pass reads an index just built from the same list, so its result needs no test.
  if (!CollectRows(window, indices)) {
    BuildIndex();
    CollectRows(window, indices);
  }
}

const std::vector<int> *TkpScrollContent::ChildrenInView() {
  TkpScrollBox *box = Box();
  // Null means that no list of rows can be given, while an empty list means that no row is in
  // view.
  if (!box || !box->Viewport() || !box->RowsKeepToTheirRects())
    return nullptr;
  // The list handed out is a member, overwritten by the next call. Hit tests fill m_at_point
  // instead, so they leave it intact.
  RowsMeeting(WindowOf(box), m_in_view);
  return &m_in_view;
}

TkpVisualObject *TkpScrollContent::ObjectByPoint(float x, float y) {
  IplScene *scene = Scene();
  // At design time the inherited search runs over the children in full, and its result is dropped
  // when the point is outside the window.
  if (scene && scene->GetDesignTime()) {
    TkpVisualObject *found = TkpContent::ObjectByPoint(x, y);
    const TkpPoint p = AbsoluteToLocal({x, y});
    const TkpRect clip = GetClipRect();
    return p.X >= clip.Left && p.X <= clip.Right && p.Y >= clip.Top && p.Y <= clip.Bottom ? found
                                                                                          : nullptr;
  }
  if (!Visible() || !GetAbsoluteEnabled() || AbsoluteMatrixSingular())
    return nullptr;
  TkpScrollBox *box = Box();
  TkpVisualObject *viewport = box ? box->Viewport() : nullptr;
  const TkpMatrix m = InvertAbsoluteMatrix();
  const TkpPoint p{x * m.m11 + y * m.m21 + m.m31, x * m.m12 + y * m.m22 + m.m32};
  const TkpRect clip = WindowOf(box, viewport);
  // Written as a negated test so that a coordinate that is not a number also counts as outside.
  if (!(p.X >= clip.Left && p.X <= clip.Right && p.Y >= clip.Top && p.Y <= clip.Bottom))
    return nullptr; // outside the visible window nothing is hit
  const bool listed = viewport != nullptr && box->RowsKeepToTheirRects();
  // A window of no size at the point selects the rows whose rectangles contain it, edges included.
  if (listed)
    RowsMeeting({p.X, p.Y, p.X, p.Y}, m_at_point);
  const int count = listed ? static_cast<int>(m_at_point.size()) : ChildrenCount();
  // Children are asked from last to first, so where two overlap the later one is hit.
  for (int n = count; n-- > 0;) {
    const int i = listed ? m_at_point[static_cast<size_t>(n)] : n;
    if (TkpVisualObject *child = AsVisual(Children(i)); child && child->Visible())
      if (TkpVisualObject *found = child->ObjectByPoint(x, y))
        return found;
  }
  return HitTest() && PointInObject(x, y) ? this : nullptr;
}

void TkpScrollContent::Paint() {
  TkpScrollBox *box = Box();
  TkpCanvas *canvas = Canvas();
  if (!box || !canvas)
    return;
  // The clip rectangle is in content coordinates, so the content's matrix is set before it. Saving
  // and restoring keeps both from reaching whatever is painted next.
  const uint32_t state = canvas->SaveCanvas();
  canvas->SetMatrix(GetAbsoluteMatrix());
  canvas->IntersectClipRect(GetClipRect());
  Guarded([&] { box->ContentPaint(canvas, GetLocalRect()); }, this);
  canvas->RestoreCanvas(state);
}

TAMSEL_PUBLISH(TkpScrollContent, b) {
  b.Bool("ClipChildren", &Self::ClipChildren, &Self::SetClipChildren).Default(true);
}

// --- scroll box ----------------------------------------------------------------------------------

TkpScrollBox::TkpScrollBox(TComponent *owner) : TkpControl(owner) {
  SetAutoCapture(true);
  auto *content = new TkpScrollContent(nullptr);
  content->SetStored(false);
  content->SetLocked(true);
  // Without its own hit test the content returns null for a spot between the rows, so it does not
  // take the press itself.
  content->SetHitTest(false);
  content->SetOwnerBox(this);
  m_content = TKnownRef<TkpScrollContent>(content);
  // The inherited AddObject is named outright because the box's own one sends children into the
  // content.
  TkpControl::AddObject(content);
}

void TkpScrollBox::SetShowSizeGrip(bool value) {
  // Without a loaded style the flag is only stored; ApplyStyle reads it when the style arrives.
  if (StoreChanged(m_show_size_grip, value) && StyleObject())
    ApplyStyle();
}

void TkpScrollBox::SetUseSmallScrollBars(bool value) {
  if (StoreChanged(m_use_small_scroll_bars, value) && StyleObject())
    ApplyStyle();
}

float TkpScrollBox::VScrollValue() const {
  TkpScrollBar *bar = m_vbar.Get();
  return Shown(bar) ? bar->Value() : 0;
}

float TkpScrollBox::HScrollValue() const {
  TkpScrollBar *bar = m_hbar.Get();
  return Shown(bar) ? bar->Value() : 0;
}

// The middle is half of what can be scrolled: a content 1000 high in a viewport of 200 puts the
// bar at 400. Setting a value can run handlers, so the box is checked again before the second bar.
void TkpScrollBox::Centre() {
  const TWeakRef<TkpScrollBox> self(this);
  for (TkpScrollBar *bar : {m_vbar.Get(), m_hbar.Get()})
    if (self.Get() && Shown(bar))
      bar->SetValue((bar->Max() - bar->ViewportSize()) / 2);
}

// The amounts are subtracted, so a positive dy moves the content down, towards its start.
void TkpScrollBox::ScrollTo(float dx, float dy) {
  const TWeakRef<TkpScrollBox> self(this);
  if (TkpScrollBar *bar = m_hbar.Get(); Shown(bar))
    bar->SetValue(bar->Value() - dx);
  if (TkpScrollBar *bar = self.Get() ? m_vbar.Get() : nullptr; Shown(bar))
    bar->SetValue(bar->Value() - dy);
}

float TkpScrollBox::ClientWidth() const {
  TkpVisualObject *viewport = m_viewport.Get();
  return viewport ? viewport->Width() : Width();
}

float TkpScrollBox::ClientHeight() const {
  TkpVisualObject *viewport = m_viewport.Get();
  return viewport ? viewport->Height() : Height();
}

void TkpScrollBox::AddObject(TkpObject *child) {
  TkpScrollContent *content = m_content.Get();
  // With a null child, or when the content is gone, the call also falls through to the inherited
  // method.
  if (!child || !content || child == content || child == StyleObject() ||
      dynamic_cast<TkpEffect *>(child) || dynamic_cast<TkpAnimation *>(child) ||
      child->TagString() == "self") {
    TkpControl::AddObject(child);
    return;
  }
  content->AddObject(child);
}

void TkpScrollBox::AdoptBar(TkpScrollBar *bar, TNotifyEvent on_change) {
  if (!bar)
    return;
  bar->OnChange = on_change;
  bar->SetLocked(true);
  // Keeps the style's alignment in the tag, the first time only. SetUpBars may later set the bar's
  // alignment to vaNone and reads the tag to dock it again, so a later pass must not overwrite it.
  if (bar->Tag() == 0)
    bar->SetTag(static_cast<int32_t>(bar->Align()));
}

void TkpScrollBox::ApplyStyle() {
  const TWeakRef<TkpScrollBox> self(this);
  TkpControl::ApplyStyle();
  if (!self.Get())
    return;
  if (TkpVisualObject *grip = AsVisual(FindResource("sizegrip")))
    grip->SetVisible(m_show_size_grip);
  auto *vsmall = dynamic_cast<TkpScrollBar *>(FindResource("vsmallscrollbar"));
  auto *hsmall = dynamic_cast<TkpScrollBar *>(FindResource("hsmallscrollbar"));
  auto *vbar = dynamic_cast<TkpScrollBar *>(FindResource("vscrollbar"));
  auto *hbar = dynamic_cast<TkpScrollBar *>(FindResource("hscrollbar"));
  // The small bars are used only when the style has both; with one missing, the ordinary pair is
  // taken. The pair not used is hidden.
  if (m_use_small_scroll_bars && vsmall && hsmall) {
    HideBar(vbar);
    HideBar(hbar);
    vbar = vsmall;
    hbar = hsmall;
  } else {
    HideBar(vsmall);
    HideBar(hsmall);
  }
  m_vbar = TKnownRef<TkpScrollBar>(vbar);
  m_hbar = TKnownRef<TkpScrollBar>(hbar);
  AdoptBar(vbar, TNotifyEvent::Bind<&TkpScrollBox::VScrollChange>(this));
  AdoptBar(hbar, TNotifyEvent::Bind<&TkpScrollBox::HScrollChange>(this));
  m_viewport = TKnownRef<TkpVisualObject>(AsVisual(FindResource("content")));
  Realign();
  // The animations are children of the bars, so those of an earlier style are forgotten here and
  // ScrollBar makes new ones when needed.
  m_vanim = {};
  m_hanim = {};
}

// Without a viewport the layout and the change handlers do nothing. The last scroll values are
// kept, and SetUpBars gives the vertical one to the next style's bar.
void TkpScrollBox::FreeStyle() {
  m_viewport = {};
  m_vbar = {};
  m_hbar = {};
}

TkpPoint TkpScrollBox::ViewportOrigin() const {
  TkpVisualObject *viewport = m_viewport.Get();
  TkpPoint origin{};
  // Adds up positions through the parts nested between the viewport and the box; scaling and
  // rotation are not counted. Without a viewport the result is 0, 0.
  for (TkpVisualObject *o = viewport; o && o != this; o = o->VisualParent()) {
    origin.X += o->Position()->X();
    origin.Y += o->Position()->Y();
  }
  return origin;
}

void TkpScrollBox::HScrollChange(TObject *) {
  TkpScrollContent *content = m_content.Get();
  TkpScrollBar *bar = m_hbar.Get();
  if (!content || !m_viewport.Get())
    return;
  // With the viewport at 2 and the bar at 50 the content goes to -48. A bar that is not visible
  // leaves the content at the viewport's origin, yet its value is still remembered for
  // PlaceContent.
  const float value = bar ? bar->Value() : 0;
  content->Position()->SetX(ViewportOrigin().X - (Shown(bar) ? value : 0));
  m_last_h = value;
}

void TkpScrollBox::VScrollChange(TObject *) {
  TkpScrollContent *content = m_content.Get();
  TkpScrollBar *bar = m_vbar.Get();
  if (!content || !m_viewport.Get())
    return;
  const float value = bar ? bar->Value() : 0;
  content->Position()->SetY(ViewportOrigin().Y - (Shown(bar) ? value : 0));
  m_last_v = value;
}

void TkpScrollBox::GetContentBounds(TkpRect &bounds) {
  TkpScrollContent *content = m_content.Get();
  TkpVisualObject *viewport = m_viewport.Get();
  if (!content || !viewport) {
    bounds = {0, 0, Width(), Height()};
    return;
  }
  // Starting from the viewport's rectangle keeps the content at least that large. A viewport of
  // 200 by 100 with a child of 150 by 300 at the origin gives 200 by 300, so only the vertical bar
  // gets enabled.
  bounds = {0, 0, viewport->Width(), viewport->Height()};
  for (int i = 0; i < content->ChildrenCount(); ++i)
    if (TkpVisualObject *child = AsVisual(content->Children(i)); child && child->Visible())
      bounds = plUnionRect(bounds, child->GetParentedRect());
}

void TkpScrollBox::RealignContent(const TkpRect &rect) {
  if (TkpScrollContent *content = m_content.Get())
    content->SetBounds(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

void TkpScrollBox::Realign() {
  TkpControl::Realign();
  TkpVisualObject *viewport = m_viewport.Get();
  // Placing the content and realigning the bars' parent can lead back here; m_placing stops that
  // from placing again, while the children's layout above still runs.
  if (!viewport || m_placing || UpdateCount() > 0 || IsFreeing() || HasState(csDestroying) ||
      HasState(csLoading))
    return;
  m_placing = true;
  const TWeakRef<TkpScrollBox> self(this);
  // The size before placing, compared afterwards. The repeat happens once at most, so a bar that
  // keeps changing the viewport cannot make this loop.
  const float width = viewport->Width(), height = viewport->Height();
  Guarded(
      [&] {
        PlaceContent();
        // Showing or hiding a bar resizes the viewport: the content is placed once more.
        if (self.Get() && m_viewport.Get() == viewport &&
            (viewport->Width() != width || viewport->Height() != height))
          PlaceContent();
      },
      this);
  if (self.Get())
    m_placing = false;
}

void TkpScrollBox::PlaceContent() {
  TkpVisualObject *viewport = m_viewport.Get();
  if (!viewport)
    return;
  TkpRect r;
  GetContentBounds(r);
  const float width = r.Right - r.Left, height = r.Bottom - r.Top;
  // The negated comparison also refuses a product that is not a number, and the finite test
  // refuses an infinite one.
  if (!(width * height != 0) || !std::isfinite(width * height))
    return; // no area: nothing is placed
  const TkpPoint origin = ViewportOrigin();
  r = {r.Left + origin.X, r.Top + origin.Y, r.Right + origin.X, r.Bottom + origin.Y};
  // Keeps the scroll offset through a layout: a content 300 high at offset 50 lies from -50 to
  // 250. The Enabled flags tested are still those of the previous pass, since SetUpBars works them
  // out afterwards.
  if (TkpScrollBar *bar = m_hbar.Get(); bar && bar->Enabled()) {
    r.Left -= m_last_h;
    r.Right -= m_last_h;
  }
  if (TkpScrollBar *bar = m_vbar.Get(); bar && bar->Enabled()) {
    r.Top -= m_last_v;
    r.Bottom -= m_last_v;
  }
  RealignContent(r);
  SetUpBars(r);
}

void TkpScrollBox::SetUpBars(const TkpRect &content) {
  TkpVisualObject *viewport = m_viewport.Get();
  TkpScrollBar *vbar = m_vbar.Get(), *hbar = m_hbar.Get();
  if (!viewport)
    return;
  const float width = content.Right - content.Left, height = content.Bottom - content.Top;
  TkpVisualObject *frame = viewport->VisualParent();
  // Holds back the parent's layout while visibility, alignment and padding change, so that they
  // are laid out together by the Realign below.
  if (frame)
    frame->BeginUpdate();
  // Strictly greater: a content exactly as high as the viewport needs no bar.
  if (vbar)
    vbar->SetEnabled(height > viewport->Height());
  if (hbar)
    hbar->SetEnabled(width > viewport->Width());
  for (TkpScrollBar *bar : {vbar, hbar}) {
    if (!bar)
      continue;
    // With AutoHide off, visibility is left as it was and the bar is merely disabled when the
    // content fits.
    if (m_auto_hide)
      bar->SetVisible(bar->Enabled());
    bar->SetOpacity(m_show_scroll_bars ? 1 : 0);
    bar->SetAlign(m_show_scroll_bars ? StoredAlign(bar->Tag()) : vaNone);
  }
  // Leaves the corner free, so that the horizontal bar ends where the vertical one begins.
  if (hbar && m_show_scroll_bars)
    hbar->Padding()->SetRight(vbar && vbar->Enabled() ? vbar->Width() : 0);
  if (frame) {
    frame->EndUpdate();
    frame->Realign();
  }

  if (Shown(vbar))
    vbar->SetHitTest(true);
  for (TkpScrollBar *bar : {vbar, hbar}) {
    if (!bar)
      continue;
    if (!m_show_scroll_bars)
      bar->Position()->SetX(Width() + 100); // out of the box, beside it
    bar->BringToFront();
  }
  // The values are set last because a change handler may run on each and may free the box or
  // replace its style; the horizontal bar is therefore fetched again below.
  const TWeakRef<TkpScrollBox> self(this);
  if (vbar) {
    if (vbar->Visible()) {
      vbar->SetMax(height);
      vbar->SetViewportSize(viewport->Height());
      vbar->SetSmallChange(viewport->Height() / 5);
      vbar->SetValue(m_last_v);
    } else {
      vbar->SetValue(0);
    }
  }
  if (!self.Get() || !(hbar = m_hbar.Get()))
    return;
  TkpScrollContent *box_content = m_content.Get();
  if (hbar->Visible()) {
    hbar->SetMax(width);
    hbar->SetViewportSize(viewport->Width());
    hbar->SetSmallChange(viewport->Width() / 5);
    // Taken from where the content actually stands: viewport at 2 and content at -48 give 50. The
    // vertical bar takes its remembered value instead.
    hbar->SetValue(ViewportOrigin().X - (box_content ? box_content->Position()->X() : 0));
  } else {
    hbar->SetValue(0);
  }
}

TkpVisualObject *TkpScrollBox::ObjectByPoint(float x, float y) {
  if (m_show_scroll_bars)
    return TkpControl::ObjectByPoint(x, y);
  // Hidden bars keep working for the wheel and drags but take no clicks.
  TkpScrollBar *bars[2] = {m_vbar.Get(), m_hbar.Get()};
  bool visible[2] = {false, false};
  for (int i = 0; i < 2; ++i)
    if (bars[i]) {
      visible[i] = bars[i]->Visible();
      bars[i]->SetVisibleQuietly(false);
    }
  TkpVisualObject *found = TkpControl::ObjectByPoint(x, y);
  // Each bar gets back the state it had, not simply true, since AutoHide may have hidden it.
  for (int i = 0; i < 2; ++i)
    if (bars[i])
      bars[i]->SetVisibleQuietly(visible[i]);
  return found;
}

void TkpScrollBox::StopAnimations() {
  for (TkpFloatAnimation *animation : {m_vanim.Get(), m_hanim.Get()})
    if (animation && animation->Running())
      animation->StopAtCurrent();
}

void TkpScrollBox::ScrollBar(TkpScrollBar *bar, float target, bool animate) {
  if (!bar)
    return;
  // The highest value shows the end of the content: Max 1000 with a viewport of 200 gives 800, so
  // a target of 950 is cut to 800. When the viewport is larger than the range, Min is used,
  // because std::clamp needs an upper bound not below the lower one.
  const float top = std::max(bar->Min(), bar->Max() - bar->ViewportSize());
  // A target that is not a number leaves the bar where it is.
  target = std::isnan(target) ? bar->Value() : std::clamp(target, bar->Min(), top);
  if (!animate) {
    bar->SetValue(target);
    return;
  }
  TWeakRef<TkpFloatAnimation> &slot = bar == m_vbar.Get() ? m_vanim : m_hanim;
  TkpFloatAnimation *animation = slot.Get();
  // One animation per bar is kept and reused. It is made anew if it is gone or hangs on another
  // bar, as after a change of style.
  if (!animation || animation->Parent() != bar) {
    animation = new TkpFloatAnimation(nullptr);
    animation->SetStored(false);
    bar->AddObject(animation);
    animation->SetPropertyName("Value");
    animation->SetAnimationType(plAnimationOut);
    animation->SetInterpolation(plInterpolationQuadratic);
    animation->SetDuration(kScrollSeconds);
    slot = TWeakRef<TkpFloatAnimation>(animation);
  }
  // Stopped before the start value is read, so a new scroll goes on from where the running one had
  // got to. Stopping may run code that frees the animation, hence the test of the slot.
  if (animation->Running())
    animation->StopAtCurrent();
  if (!slot.Get())
    return;
  animation->SetStartValue(bar->Value());
  animation->SetStopValue(target);
  animation->Start();
}

void TkpScrollBox::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpScrollBox> self(this);
  TkpControl::MouseDown(button, shift, x, y);
  if (!self.Get() || !m_mouse_tracking || button != mbLeft)
    return;
  m_tracking = true;
  m_track_point = {x, y};
  // Cleared so that a press and release without a move starts no fling. Stopping the animations
  // lets a press catch a content still gliding.
  m_track_delta = {0, 0};
  StopAnimations();
}

void TkpScrollBox::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpScrollBox> self(this);
  TkpControl::MouseMove(shift, x, y, dx, dy);
  if (!self.Get() || !m_tracking)
    return;
  if (TkpScrollBar *bar = m_vbar.Get(); Shown(bar)) {
    // Only the step since the last move is kept, not the whole drag, and MouseUp flings by it. The
    // bar goes against the pointer: from 100 to 110 lowers its value by 10, so the content follows
    // the pointer down.
    m_track_delta.Y = y - m_track_point.Y;
    bar->SetValue(bar->Value() - m_track_delta.Y);
  }
  if (TkpScrollBar *bar = self.Get() ? m_hbar.Get() : nullptr; Shown(bar)) {
    m_track_delta.X = x - m_track_point.X;
    bar->SetValue(bar->Value() - m_track_delta.X);
  }
  if (self.Get())
    m_track_point = {x, y};
}

void TkpScrollBox::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  const TWeakRef<TkpScrollBox> self(this);
  TkpControl::MouseUp(button, shift, x, y);
  if (!self.Get() || !m_tracking)
    return;
  m_tracking = false;
  if (!m_animated)
    return;
  // The last step stands for the speed: a step of -12 sends the bar 84 further, within the limits
  // ScrollBar sets.
  if (TkpScrollBar *bar = m_vbar.Get(); Shown(bar) && m_track_delta.Y != 0)
    ScrollBar(bar, bar->Value() - kFlingFactor * m_track_delta.Y, true);
  if (TkpScrollBar *bar = m_hbar.Get(); Shown(bar) && m_track_delta.X != 0)
    ScrollBar(bar, bar->Value() - kFlingFactor * m_track_delta.X, true);
}

void TkpScrollBox::MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) {
  const TWeakRef<TkpScrollBox> self(this);
  TkpControl::MouseWheel(shift, wheel_delta, handled);
  if (!self.Get() || handled || m_disable_mouse_wheel)
    return;
  // The vertical bar has priority; the wheel moves the horizontal one only when the vertical one
  // is not visible. With neither visible, the event stays unhandled.
  TkpScrollBar *bar = Shown(m_vbar.Get()) ? m_vbar.Get() : m_hbar.Get();
  if (!Shown(bar))
    return;
  // The small change is a fifth of the viewport: at a height of 500 it is 100, so a delta of 120
  // moves the bar by 300. A positive delta lowers the value.
  const float step =
      bar->SmallChange() * kWheelRows * (static_cast<float>(wheel_delta) / kWheelNotch);
  ScrollBar(bar, bar->Value() - step, m_animated);
  handled = true;
}

// The defaults repeat the initial values of the members in the class and have to change together
// with them.
TAMSEL_PUBLISH(TkpScrollBox, b) {
  b.Bool("AutoHide", &Self::AutoHide, &Self::SetAutoHide).Default(true);
  b.Bool("DisableMouseWheel", &Self::DisableMouseWheel, &Self::SetDisableMouseWheel).Default(false);
  b.Bool("Animated", &Self::Animated, &Self::SetAnimated).Default(true);
  b.Bool("ShowScrollBars", &Self::ShowScrollBars, &Self::SetShowScrollBars).Default(true);
  b.Bool("ShowSizeGrip", &Self::ShowSizeGrip, &Self::SetShowSizeGrip).Default(false);
  b.Bool("MouseTracking", &Self::MouseTracking, &Self::SetMouseTracking).Default(false);
  b.Bool("UseSmallScrollBars", &Self::UseSmallScrollBars, &Self::SetUseSmallScrollBars)
      .Default(false);
}

// --- the variants --------------------------------------------------------------------------------

TkpVertScrollBox::TkpVertScrollBox(TComponent *owner) : TkpScrollBox(owner) {
  SetResource("scrollboxstyle");
}

void TkpVertScrollBox::GetContentBounds(TkpRect &bounds) {
  TkpScrollContent *content = Content();
  // The width is set before measuring, so children that follow the content's width are measured at
  // the new one. The content gets wider than the viewport only if a child reaches past it.
  if (content && Viewport())
    content->SetWidth(Viewport()->Width());
  TkpScrollBox::GetContentBounds(bounds);
}

TkpFramedVertScrollBox::TkpFramedVertScrollBox(TComponent *owner) : TkpVertScrollBox(owner) {
  // Runs after the base constructor and replaces the style name set there.
  SetResource("framedscrollboxstyle");
}

TAMSEL_PUBLISH(TkpVertScrollBox, b) {}
TAMSEL_PUBLISH(TkpFramedVertScrollBox, b) {}
TAMSEL_PUBLISH(TkpFramedScrollBox, b) {}
