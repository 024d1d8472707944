/*
 * Arranges child objects in four ways: in a grid of equal cells, scaled as a whole, as a plain
 * container without hit testing, and as a frame that a window control outside the scene follows.
 * The grid and the control frame do their work in Realign, while the scaled layout leaves its
 * children's bounds alone and changes the matrix they are drawn with. Setters limit their input
 * first, so the arithmetic behind them meets no NaN and no zero original size.
 */
#include "vector/controls/kp_layouts.h"

#include "rtl/class_builder.h"
#include "rtl/numbers.h"
#include "vector/controls/kp_scroll_box.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_timer.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSizeLimit = 1e7f;
constexpr uint32_t kVisibilityCheckMs = 100;

// Tests for NaN first, because clamp would pass it through. A NaN keeps the old size, and -5
// becomes 0.
float CellSize(float value, float old) {
  if (std::isnan(value))
    return old;
  return std::clamp(value, 0.0f, kSizeLimit);
}

// The lower bound is 1 and not 0 because GetChildrenMatrix divides by the result.
float OriginalSize(float value) {
  if (std::isnan(value))
    return 1;
  return std::clamp(value, 1.0f, kSizeLimit);
}

} // namespace

// --- grid layout ---------------------------------------------------------------------------------

void TkpGridLayout::SetItemWidth(float value) {
  StoreRealign(m_item_width, CellSize(value, m_item_width));
}

void TkpGridLayout::SetItemHeight(float value) {
  StoreRealign(m_item_height, CellSize(value, m_item_height));
}

void TkpGridLayout::Realign() {
  // Setting a child's bounds can lead back here; the flag ends such a nested call before it moves
  // cells already placed.
  if (m_realigning)
    return;
  m_realigning = true;
  const TkpRect margins = Margins()->Rect();
  const bool horizontal = m_orientation == plHorizontal;
  float x = margins.Left, y = margins.Top;
  for (int i = 0; i < ChildrenCount(); ++i) {
    TkpVisualObject *child = AsVisual(Children(i));
    // A child that is not visual takes no cell.
    if (!child)
      continue;
    // Padding shrinks the child within its cell and leaves the step alone: a cell of 64 with 4 on
    // each side gives a child of 56.
    const TkpRect pad = child->Padding()->Rect();
    child->SetBounds(x + pad.Left, y + pad.Top, m_item_width - pad.Left - pad.Right,
                     m_item_height - pad.Top - pad.Bottom);
    if (horizontal) {
      x += m_item_width;
      // Asks whether the next cell still fits. With no margins, a width of 200 and cells of 64, x
      // reaches 64 and 128 in the row, and at 192 the next cell would end at 256, so a new row
      // starts after three. The test follows the placing, so even a layout narrower than one cell
      // gets one child per row.
      if (Width() - margins.Left - margins.Right < x + m_item_width) {
        x = margins.Left;
        y += m_item_height;
      }
    } else {
      // The same walk with the axes exchanged: down a column first, then one cell to the right.
      y += m_item_height;
      if (Height() - margins.Top - margins.Bottom < y + m_item_height) {
        y = margins.Top;
        x += m_item_width;
      }
    }
  }
  m_realigning = false;
}

TAMSEL_PUBLISH(TkpGridLayout, b) {
  b.Float("ItemWidth", &Self::ItemWidth, &Self::SetItemWidth).Default(64.0f);
  b.Float("ItemHeight", &Self::ItemHeight, &Self::SetItemHeight).Default(64.0f);
  b.Enum("Orientation", &Self::Orientation, &Self::SetOrientation).Default(plHorizontal);
}

// --- scaled layout -------------------------------------------------------------------------------

TkpScaledLayout::TkpScaledLayout(TComponent *owner)
    : TkpVisualObject(owner), m_original_width(OriginalSize(Width())),
      m_original_height(OriginalSize(Height())) {}

void TkpScaledLayout::SetOriginalWidth(float value) {
  if (StoreChanged(m_original_width, OriginalSize(value)))
    ScaleChanged();
}

void TkpScaledLayout::SetOriginalHeight(float value) {
  if (StoreChanged(m_original_height, OriginalSize(value)))
    ScaleChanged();
}

TkpMatrix TkpScaledLayout::GetChildrenMatrix() {
  TkpMatrix m;
  // A width of 200 over an original width of 100 gives 2, so the children draw twice as wide. The
  // two axes scale apart, and proportions are not kept.
  m.m11 = Width() / m_original_width;
  m.m22 = Height() / m_original_height;
  if (!std::isfinite(m.m11) || !std::isfinite(m.m22))
    return TkpMatrix{};
  return m;
}

void TkpScaledLayout::ScaleChanged() {
  // Repaint runs on both sides of the recalculation, so that the area covered before and the one
  // covered after are both redrawn.
  Repaint();
  RecalcAbsolute();
  RecalcUpdateRect();
  Repaint();
}

void TkpScaledLayout::SetWidth(float value) {
  const float before = Width();
  TkpVisualObject::SetWidth(value);
  // Compares what the inherited setter actually stored, not the value passed in, so a rejected or
  // unchanged width costs no recalculation.
  if (Width() != before)
    ScaleChanged();
}

void TkpScaledLayout::SetHeight(float value) {
  const float before = Height();
  TkpVisualObject::SetHeight(value);
  if (Height() != before)
    ScaleChanged();
}

void TkpScaledLayout::SetBounds(float x, float y, float width, float height) {
  const float w = Width(), h = Height();
  TkpVisualObject::SetBounds(x, y, width, height);
  // A mere move leaves the scale as it is.
  if (Width() != w || Height() != h)
    ScaleChanged();
}

void TkpScaledLayout::Realign() {
  TkpScrollBox *box = nullptr;
  // The parent can be the scroll box's content object or the box itself; either way the box in
  // charge is found.
  if (auto *content = dynamic_cast<TkpScrollContent *>(VisualParent()))
    box = content->Box();
  else
    box = dynamic_cast<TkpScrollBox *>(VisualParent());
  // While the box is in an update, layout is put off; any other parent leaves box null and goes
  // straight on.
  if (box && box->UpdateCount() > 0)
    return;
  TkpVisualObject::Realign();
}

TAMSEL_PUBLISH(TkpScaledLayout, b) {
  // The constructor takes the original size from the object's own, so there is no fixed default to
  // leave out when storing.
  b.Float("OriginalWidth", &Self::OriginalWidth, &Self::SetOriginalWidth).AlwaysStored();
  b.Float("OriginalHeight", &Self::OriginalHeight, &Self::SetOriginalHeight).AlwaysStored();
}

// --- split layout --------------------------------------------------------------------------------

TkpSplitLayout::TkpSplitLayout(TComponent *owner) : TkpVisualObject(owner) { SetHitTest(false); }

TAMSEL_PUBLISH(TkpSplitLayout, b) {
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(false);
}

// --- non-PL layout -------------------------------------------------------------------------------

TkpNonPLLayout::TkpNonPLLayout(TComponent *owner)
    : TkpLayout(owner), m_timer(MakeOwned<TkpTimer>(nullptr)) {
  // Stays off until CheckParentVisible finds a control and a visible parent.
  m_timer->SetEnabled(false);
  m_timer->SetInterval(kVisibilityCheckMs);
  m_timer->OnTimer = TNotifyEvent::Bind<&TkpNonPLLayout::TimerTick>(this);
}

TkpNonPLLayout::~TkpNonPLLayout() = default;

void TkpNonPLLayout::SetNonPLControl(TControl *value) {
  if (value == m_control.Get())
    return;
  // The scene window cannot be laid over its own area.
  if (value && Scene() && Scene()->GetComponent() == value)
    return;
  m_control = TWeakRef<TControl>(value);
  // Visibility is settled before Realign, because PlaceControl passes over a hidden control.
  CheckParentVisible();
  Realign();
}

void TkpNonPLLayout::PlaceControl() {
  TControl *control = m_control.Get();
  if (!control || !control->Visible())
    return;
  const TkpRect r = GetAbsoluteRect();
  // The edges are rounded, not the size: 10.4 to 20.6 becomes 10 to 21, a width of 11. Neighbours
  // that share an edge thus meet without a gap.
  const int64_t left = Round(r.Left), top = Round(r.Top);
  const int64_t right = Round(r.Right), bottom = Round(r.Bottom);
  control->SetBounds(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                     static_cast<int>(bottom - top));
}

void TkpNonPLLayout::Realign() {
  TkpLayout::Realign();
  PlaceControl();
}

// Moves the control along when a change of the matrix shifts the area without a Realign.
void TkpNonPLLayout::MatrixChanged() {
  TkpLayout::MatrixChanged();
  PlaceControl();
}

bool TkpNonPLLayout::CheckParentVisible() {
  const bool visible = TkpLayout::CheckParentVisible();
  TControl *control = m_control.Get();
  if (!control)
    return visible;
  // True only when the control goes from hidden to visible. It is worked out before SetVisible,
  // after which the two states would no longer differ.
  const bool shown = control->Visible() != visible && visible;
  if (control->Visible() != visible)
    control->SetVisible(visible);
  m_timer->SetEnabled(visible);
  // Moves made while the control was hidden were skipped by PlaceControl, so it is put in place
  // now.
  if (shown)
    Realign();
  return visible;
}

TAMSEL_PUBLISH(TkpNonPLLayout, b) {
  b.Object("NonPLControl", &Self::NonPLControl, &Self::SetNonPLControl);
}
