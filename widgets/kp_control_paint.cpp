// TkpControlBase: the paint pipeline, the shape region and the animated content change.

#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_position.h"
#include "widgets/kp_background_paint.h"
#include "widgets/kp_control_base.h"
#include "widgets/kp_widget_animations.h"

#include <cmath>

namespace {

// More lines than a screen has pixels show nothing more; a finer grid is cut off there.
constexpr int kMaxGridLines = 20000;
// The largest side the highlight's picture is made at; a larger one is drawn directly.
constexpr double kMaxHighlightSide = 4096;
// The largest side a snapshot is made at.
constexpr double kMaxSnapshotSide = 16384;

// Update collection of Scene suspended for the scope, then put back as it was.
class TUpdatesOff {
public:
  // A null scene turns the guard into a no-op. Guards may nest: the inner one finds updates
  // already off, saves true and puts true back, so that only the outermost one switches them on
  // again.
  explicit TUpdatesOff(IplScene *scene) : m_scene(scene) {
    if (m_scene) {
      m_was = m_scene->GetDisableUpdate();
      m_scene->SetDisableUpdate(true);
    }
  }
  ~TUpdatesOff() {
    if (m_scene)
      m_scene->SetDisableUpdate(m_was);
  }
  TUpdatesOff(const TUpdatesOff &) = delete;
  TUpdatesOff &operator=(const TUpdatesOff &) = delete;

private:
  IplScene *m_scene;
  bool m_was = false;
};

} // namespace

// --- paint pipeline ----------------------------------------------------------------------------

bool TkpControlBase::TransitionShown() const {
  // A begun change does not yet count as shown: m_change_shown is set in EndAnimateChange, so
  // between the two calls the widget still paints its live content. A bitmap one pixel wide or
  // high counts as no picture.
  return m_change_shown && m_ani_bitmap && m_ani_bitmap->Width() > 1 && m_ani_bitmap->Height() > 1;
}

// BeforePaint, Paint and AfterPaint each ask TransitionShown first, and have to agree: while a
// transition is shown, none of the base class steps or the PaintControl hooks run, and the bitmap
// drawn in Paint is the whole look.
void TkpControlBase::BeforePaint() {
  if (TransitionShown())
    return;
  TkpVisualObject::BeforePaint();
  Guarded([&] { BeforePaintControl(); }, this);
}

void TkpControlBase::Paint() {
  TkpCanvas *canvas = Canvas();
  if (TransitionShown()) {
    if (canvas)
      Guarded(
          [&] {
            // Source and destination are the same rectangle, so the picture is drawn at its own
            // size from the top left corner.
            const TkpRect r{0, 0, Width(), Height()};
            canvas->DrawBitmap(m_ani_bitmap.get(), r, r, 1, true);
          },
          this);
    return;
  }
  // The order sets the layers: background, then grid, then the content from PaintControl. Border
  // and highlight follow in AfterPaint and so lie over the content.
  Guarded([&] { TkpVisualObject::Paint(); }, this);
  TkpRect r;
  GetPaintRect(r);
  if (canvas)
    Guarded(
        [&] {
          FillBackground(canvas, m_background.get(), m_corner.get(), GetAbsoluteOpacity(),
                         m_border->Size(), r);
        },
        this);
  if (canvas && m_grid->Enabled())
    Guarded([&] { PaintGrid(canvas); }, this);
  Guarded([&] { PaintControl(); }, this);
}

void TkpControlBase::AfterPaint() {
  if (TransitionShown())
    return;
  TkpVisualObject::AfterPaint();
  TkpRect r;
  GetPaintRect(r);
  const float opacity = GetAbsoluteOpacity();
  if (TkpCanvas *canvas = Canvas()) {
    Guarded([&] { PaintBorder(canvas, r, opacity); }, this);
    Guarded([&] { PaintHighlight(canvas, r, opacity); }, this);
  }
  Guarded([&] { AfterPaintControl(); }, this);
  // The centre mark is drawn last, over everything else, and only when the scene is in design
  // time.
  if (TkpCanvas *canvas = Canvas(); canvas && m_show_center_point)
    if (IplScene *scene = Scene(); scene && scene->GetDesignTime())
      Guarded([&] { PaintCenterPoint(canvas); }, this);
}

void TkpControlBase::PaintBorder(TkpCanvas *canvas, const TkpRect &r, float opacity) {
  if (!m_border->Enabled())
    return;
  const TkpColor color = m_border->Color();
  // The top byte of the colour is its alpha: 0x80 at opacity 0.5 gives about 0.25 and is drawn,
  // while alpha 0 or opacity 0 leaves nothing to draw. Written as a negated test, it returns for a
  // NaN opacity too.
  if (!(static_cast<float>(color >> 24) / 255.0f * opacity > 0))
    return;
  canvas->Stroke()->SetStyle(plBrushSolid);
  canvas->Stroke()->SetSolidColor(color);
  canvas->SetStrokeThickness(static_cast<float>(m_border->Size()));
  canvas->SetStrokeDash(m_border->Style());
  canvas->SetStrokeCap(m_border->Cap());
  canvas->SetStrokeJoin(m_border->Join());
  canvas->DrawRect(r, m_corner->xRadius(), m_corner->yRadius(), m_corner->Corners(), opacity,
                   m_corner->CornerType());
  // The dash belongs to the canvas and would carry over into later strokes. PaintGrid, for one,
  // sets a colour and a thickness but no dash.
  canvas->SetStrokeDash(plDashSolid);
}

// Serves both the widget's own canvas and the kept picture, with r in local units in either case.
// The restore stands after the guarded block, so that the clip set inside it does not outlast this
// call.
void TkpControlBase::DrawHighlight(TkpCanvas *canvas, const TkpRect &r, float opacity) {
  const uint32_t state = canvas->SaveCanvas();
  Guarded(
      [&] {
        canvas->IntersectClipWithCorners(r, m_corner->xRadius(), m_corner->yRadius(),
                                         m_corner->Corners(), m_corner->CornerType());
        canvas->FillHightlight(r, m_corner->xRadius(), m_corner->yRadius(), m_corner->Corners(),
                               opacity, m_corner->CornerType(), m_highlight->Shine(),
                               m_highlight->Tone(), m_highlight->Horizon(),
                               m_highlight->Curvature(),
                               static_cast<int32_t>(m_highlight->Style()));
      },
      this);
  canvas->RestoreCanvas(state);
}

// The highlight is drawn once into a bitmap at the scale shown on screen and reused while
// rectangle, opacity and scale stay the same. A 100 x 40 widget at scale 1.5 gets a 150 x 60
// picture, drawn back over 100 x 40 local units.
void TkpControlBase::PaintHighlight(TkpCanvas *canvas, const TkpRect &r, float opacity) {
  if (!m_highlight->Enabled())
    return;
  const TkpPoint scale = GetAbsoluteScale();
  const float sx = std::fabs(scale.X), sy = std::fabs(scale.Y);
  const double w = std::ceil(static_cast<double>(Width()) * sx);
  const double h = std::ceil(static_cast<double>(Height()) * sy);
  // The negated test also catches NaN and an empty widget. Passing it means that sx and sy are
  // above 0, which the divisions at the end rely on.
  if (!(w >= 1 && h >= 1 && w <= kMaxHighlightSide && h <= kMaxHighlightSide)) {
    DrawHighlight(canvas, r, opacity); // no picture of that size: straight onto the canvas
    return;
  }
  const HighlightKey key{r, opacity, sx, sy};
  if (!m_highlight_picture || !(key == m_highlight_key)) {
    if (!m_highlight_picture)
      m_highlight_picture = MakeOwned<TkpBitmap>();
    // The key is emptied before the old picture is wiped and set again only after EndScene. If
    // BeginScene fails, no key is left that vouches for an empty picture, and the next paint tries
    // again.
    m_highlight_key = {};
    m_highlight_picture->SetSize(static_cast<int>(w), static_cast<int>(h));
    m_highlight_picture->Clear(0);
    TkpCanvas *picture = m_highlight_picture->Canvas();
    if (!picture || !picture->BeginScene()) {
      DrawHighlight(canvas, r, opacity);
      return;
    }
    // Maps local units to the picture's pixels, so DrawHighlight can take the same r as for the
    // widget's canvas.
    TkpMatrix m;
    m.m11 = sx;
    m.m22 = sy;
    picture->SetMatrix(m);
    DrawHighlight(picture, r, opacity);
    picture->EndScene();
    m_highlight_key = key;
  }
  // The destination is w / sx and not Width(), because the size was rounded up. A width of 33 at
  // scale 1.25 needs 41.25 pixels and gets 42; drawn over 42 / 1.25 = 33.6 units, the picture is
  // not squeezed. Opacity is 1 here since the picture already contains it.
  canvas->DrawBitmap(m_highlight_picture.get(),
                     {0, 0, static_cast<float>(w), static_cast<float>(h)},
                     {0, 0, static_cast<float>(w / sx), static_cast<float>(h / sy)}, 1);
}

void TkpControlBase::PaintCenterPoint(TkpCanvas *canvas) {
  const TkpPosition *center = RotateCenter();
  // The rotation centre is a fraction of the size: X 0.5 on a width of 20 gives 10, and the dot
  // spans 9 to 11.
  const float cx = Width() * center->X(), cy = Height() * center->Y();
  if (!std::isfinite(cx) || !std::isfinite(cy))
    return;
  canvas->Fill()->SetStyle(plBrushSolid);
  canvas->Fill()->SetSolidColor(0xFFFF00FFu);
  canvas->FillEllipse({cx - 1, cy - 1, cx + 1, cy + 1}, 1);
}

// Lines F apart from the centre outwards, both ways and in both directions; the centre lines
// are 2 thick, lines on a whole multiple of F x Marks in the full colour, the others at 0.4 of
// its alpha.
void TkpControlBase::PaintGrid(TkpCanvas *canvas) {
  const float w = Width(), h = Height();
  const double f = m_grid->Frequency(), marks = m_grid->Marks();
  // A frequency of zero would put every line on the centre, and a NaN one would never compare
  // properly; both end here, as does a negative one.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || !(f > 0))
    return;
  const TkpColor full = m_grid->LineFill()->SolidColor();
  const TkpColor faint = plOpacity(full, 0.4f);
  const float opacity = GetAbsoluteOpacity();
  canvas->Stroke()->Assign(m_grid->LineFill());
  // Only the solid colour of LineFill is used, so any other brush style it has is overridden.
  canvas->Stroke()->SetStyle(plBrushSolid);
  // With a frequency of 10 and 5 marks, the line at 50 gives q = 1 and is major, while the one at
  // 30 gives 0.6 and is faint. A distance that is not a whole number is faint whatever the marks,
  // and with marks of 0 the centre line alone is major.
  const auto major = [&](double d) {
    if (d == 0)
      return true;
    if (d != std::floor(d) || !(marks != 0))
      return false;
    const double q = d / f / marks;
    return std::isfinite(q) && q == std::floor(q);
  };
  // Axis 0 draws the vertical lines across the width, axis 1 the horizontal ones.
  for (int axis = 0; axis < 2; ++axis) {
    const float extent = axis == 0 ? w : h, across = axis == 0 ? h : w;
    // An extent of 100 with a frequency of 10 has its centre at 50 and draws pairs up to a
    // distance of 40; at 50 the loop stops, since that is no longer below half the extent.
    const double centre = static_cast<double>(Round(extent / 2.0));
    for (int i = 0; i < kMaxGridLines; ++i) {
      const double d = i * f;
      if (!(d < extent / 2.0))
        break;
      const float t = i == 0 ? 2.0f : 1.0f;
      canvas->Stroke()->SetSolidColor(major(d) ? full : faint);
      canvas->SetStrokeThickness(t);
      for (const double at : {centre + d, centre - d}) {
        const float p = static_cast<float>(at) + t / 2;
        if (axis == 0)
          canvas->DrawLine({p, 0}, {p, across}, opacity);
        else
          canvas->DrawLine({0, p}, {across, p}, opacity);
        if (i == 0)
          break; // the centre line once
      }
    }
  }
}

// Without a canvas, a radius or a chosen corner the shape is left to the base class. Otherwise the
// region is built under the absolute matrix, and the canvas gets its earlier matrix back.
TkpRegionHandle TkpControlBase::getShapeRGN() {
  TkpCanvas *canvas = Canvas();
  if (!canvas || (m_corner->xRadius() == 0 && m_corner->yRadius() == 0) || m_corner->Corners() == 0)
    return TkpVisualObject::getShapeRGN();
  return GuardedOr<TkpRegionHandle>(
      nullptr,
      [&] {
        TkpRect r;
        GetPaintRect(r);
        const TkpMatrix kept = canvas->Matrix();
        canvas->SetMatrix(GetAbsoluteMatrix());
        TkpRegionHandle region =
            canvas->GetHrgnWithCorners(r, m_corner->xRadius(), m_corner->yRadius(),
                                       m_corner->Corners(), m_corner->CornerType());
        canvas->SetMatrix(kept);
        return region;
      },
      this);
}

// --- content change ----------------------------------------------------------------------------

void TkpControlBase::SetAniBitmap(const TkpBitmap *value) {
  // The picture is assigned into the existing bitmap, which keeps the OnChange handler bound in
  // BeginAnimateChange. Outside a change there is no bitmap, and the call does nothing.
  if (m_ani_bitmap)
    m_ani_bitmap->Assign(value);
}

// False means that target is not usable: the rounded size is below 1, too large or NaN, there is
// no scene, or no picture came about. With no_snapshot the target is only sized and the widget is
// not rendered into it.
bool TkpControlBase::Snapshot(TkpBitmap &target, bool no_snapshot) {
  const double w = Round(Width()), h = Round(Height());
  if (!(w >= 1 && h >= 1 && w <= kMaxSnapshotSide && h <= kMaxSnapshotSide))
    return false;
  if (!Scene())
    return false; // nothing to paint the look with
  if (no_snapshot) {
    target.SetSize(static_cast<int>(w), static_cast<int>(h));
    return !target.IsEmpty();
  }
  TOwned<TkpBitmap> shot = MakeScreenshot();
  if (!shot)
    return false;
  target.Assign(shot.get());
  return true;
}

// First half of a content change: it captures the old look. The caller then alters the content and
// calls EndAnimateChange, which captures the new look and starts the animation. If this returns
// false, no new change was set up.
bool TkpControlBase::BeginAnimateChange(bool no_snapshot) {
  return GuardedOr(
      false,
      [&] {
        TkpBitmapAnimationEx *change = m_animate_change.Get();
        if (!change)
          return false;
        // A change still under way ends first, at the frame it shows.
        if (change->Running())
          change->StopAtCurrent();
        else if (m_change_under_way)
          AnimateChangeFinished(change);
        if (change->Running())
          change->PauseAni();
        // Captured into a local first, so a failed snapshot does not replace m_ani_bitmap. The
        // handler is bound last, once the picture is complete.
        auto picture = MakeOwned<TkpBitmap>();
        if (!Snapshot(*picture, no_snapshot))
          return false;
        m_ani_bitmap = std::move(picture);
        m_change_under_way = true;
        change->SetStartValue(m_ani_bitmap.get());
        m_ani_bitmap->OnChange = TNotifyEvent::Bind<&TkpControlBase::AniBitmapChanged>(this);
        return true;
      },
      this);
}

void TkpControlBase::EndAnimateChange(bool no_snapshot) {
  TkpBitmapAnimationEx *change = m_animate_change.Get();
  if (!change || !m_change_under_way || !m_ani_bitmap)
    return;
  const bool made = GuardedOr(
      false,
      [&] {
        TUpdatesOff updates_off(Scene());
        TLocal<TkpBitmap> picture;
        if (!Snapshot(picture, no_snapshot))
          return false;
        change->SetStopValue(&picture);
        // The children are hidden only after the snapshot, which has to include them. Their
        // earlier visibility is kept beside a weak reference, because a child may be destroyed
        // before the change ends.
        m_hidden_children.clear();
        for (int i = 0; i < ChildrenCount(); ++i)
          if (TkpVisualObject *child = AsVisual(Children(i))) {
            m_hidden_children.emplace_back(TWeakRef<TkpVisualObject>(child), child->Visible());
            child->SetVisibleQuietly(false);
          }
        return true;
      },
      this);
  if (!made) {
    // No new look to go to: the widget shows its new content at once.
    AnimateChangeFinished(change);
    return;
  }
  // Set only once both looks are captured, because from here on Paint draws m_ani_bitmap in place
  // of the content.
  m_change_shown = true;
  // Stopping can run handlers that destroy the animation, so it is looked up again before Start.
  const TWeakRef<TkpBitmapAnimationEx> alive(change);
  Guarded(
      [&] {
        if (change->Running())
          change->StopAtCurrent();
        if (alive.Get())
          change->Start();
      },
      this);
}

// Common clean-up for a change that could not be completed or that a new one cuts short. The inner
// block ends the suspension of updates before the repaint is asked for; with updates still off,
// that request could be lost.
void TkpControlBase::AnimateChangeFinished(TObject *) {
  {
    TUpdatesOff updates_off(Scene());
    Guarded(
        [&] {
          if (TkpBitmapAnimationEx *change = m_animate_change.Get()) {
            change->StartValue()->SetSize(1, 1);
            change->StopValue()->SetSize(1, 1);
            change->Current()->SetSize(1, 1);
          }
        },
        this);
    // Children get back the visibility they had, so one that was hidden before the change stays
    // hidden.
    for (auto &[child, visible] : m_hidden_children)
      if (TkpVisualObject *alive = child.Get())
        alive->SetVisibleQuietly(visible);
    m_hidden_children.clear();
    m_change_shown = false;
  }
  RecalcUpdateRect();
  UpdateEffects();
  Repaint();
  m_ani_bitmap.reset();
  m_change_under_way = false;
}

// Runs when the transition bitmap reports a change, so that each new frame reaches the screen
// through Paint.
void TkpControlBase::AniBitmapChanged(TObject *) {
  UpdateEffects();
  Repaint();
}
