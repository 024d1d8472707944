/*
 * Implements five separate controls that share one habit: state is stored first, then a repaint, a
 * realign or a copy into the style makes it visible. The button and the grid own a brush whose
 * OnChange drives that update. The dock bar sizes its children from the mouse position and from
 * where the previous layout left them. The image viewer routes picture and scale changes through
 * Realign, and its GetContentBounds places the picture. Where a base call or handler might free
 * the control, a weak reference is checked before its members are touched again.
 */
#include "vector/controls/kp_extras.h"

#include "rtl/class_builder.h"
#include "rtl/numbers.h"
#include "vector/core/kp_image.h"
#include "vector/core/kp_shape.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_position.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// --- bitmap button with its own background -------------------------------------------------------

TkpIPhoneButton::TkpIPhoneButton(TComponent *owner)
    : TkpBitmapButton(owner), m_background(MakeOwned<TkpBrush>(plBrushSolid, 0xFF808080u)) {
  // Editing the brush in place, without SetBackground, also reaches the style through this
  // handler.
  m_background->OnChange = TNotifyEvent::Bind<&TkpIPhoneButton::ShowBackground>(this);
}

// Defined here, where TkpBrush is a complete type; the header only declares it.
TkpIPhoneButton::~TkpIPhoneButton() = default;

// Null and the button's own brush are ignored. Otherwise the values are copied, and the owned
// brush with its handler stays in place.
void TkpIPhoneButton::SetBackground(const TkpBrush *value) {
  if (value && value != m_background.get())
    m_background->Assign(value);
}

// Looks the part up on each call, so no pointer to a released style is kept. Without a style, or
// with a part that is not a shape, nothing happens.
void TkpIPhoneButton::ShowBackground(TObject *) {
  if (auto *part = dynamic_cast<TkpShape *>(FindResource("background")))
    part->Fill()->Assign(m_background.get());
}

// A new style brings its own background fill, so the brush is copied in again after the base class
// has applied it.
void TkpIPhoneButton::ApplyStyle() {
  const TWeakRef<TkpIPhoneButton> self(this);
  TkpBitmapButton::ApplyStyle();
  if (self.Get())
    ShowBackground();
}

TAMSEL_PUBLISH(TkpIPhoneButton, b) {
  b.Object("Background", &Self::Background, &Self::SetBackground);
}

// --- dock bar ------------------------------------------------------------------------------------

TkpDockBar::TkpDockBar(TComponent *owner) : TkpControl(owner) {}

void TkpDockBar::MouseMove(TShiftState shift, float x, float y, float dx, float dy) {
  const TWeakRef<TkpDockBar> self(this);
  TkpControl::MouseMove(shift, x, y, dx, dy);
  if (!self.Get())
    return;
  // Stored before Realign, which reads it to choose the sizes.
  m_mouse = {x, y};
  Realign();
}

void TkpDockBar::MouseLeave() {
  const TWeakRef<TkpDockBar> self(this);
  TkpControl::MouseLeave();
  if (!self.Get())
    return;
  // X 0 is the mark for an absent mouse and selects the resting row in Realign.
  m_mouse = {0, 0};
  Realign();
}

void TkpDockBar::Realign() {
  TkpControl::Realign();
  // SetBounds on a child can lead back here; the flag keeps such a call from starting a second
  // layout inside the first.
  if (m_laying_out)
    return;
  m_laying_out = true;
  std::vector<TkpVisualObject *> items;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpVisualObject *child = AsVisual(Children(i));
        child && child->Visible() && child != StyleObject())
      items.push_back(child);
  // The row follows the children's present X, not their order of insertion. The sort is stable, so
  // children at the same X, such as newly added ones, keep their child order.
  std::stable_sort(items.begin(), items.end(), [](TkpVisualObject *a, TkpVisualObject *b) {
    return a->Position()->X() < b->Position()->X();
  });
  const float count = static_cast<float>(items.size());
  // The resting row is centred: three children of 32 in a width of 200 start at 100 - 48 = 52,
  // then 84 and 116.
  if (m_mouse.X == 0) {
    for (size_t i = 0; i < items.size(); ++i)
      items[i]->SetBounds(Width() / 2 - count * m_min_size / 2 + static_cast<float>(i) * m_min_size,
                          Height() - m_min_size, m_min_size, m_min_size);
  } else {
    // Sizes come from the positions of the last layout.
    const float mouse_x = m_mouse.X;
    // True if the mouse is over some child's horizontal span. Beside the row it stays false and
    // all children keep the minimum size, so magnification does not begin until the mouse reaches
    // the row.
    bool spanned = false;
    for (TkpVisualObject *item : items) {
      const float x = item->Position()->X();
      spanned = spanned || (x <= mouse_x && mouse_x <= x + item->Width());
    }
    float total = count * m_min_size;
    std::vector<float> sizes;
    for (TkpVisualObject *item : items) {
      const float x = item->Position()->X();
      float size = m_min_size;
      if (x <= mouse_x && mouse_x <= x + item->Width()) {
        size = m_max_size;
      } else if (spanned) {
        // The signed distance from the mouse to the child's centre. The sine shifted by a quarter
        // turn is a cosine: 1 at distance 0, falling to 0 at h. With sizes 32 and 64, h is 96, and
        // a distance of 48 gives 32 + 0.707 * 32, about 54.6.
        const float g = item->Width() / 2 + x - mouse_x;
        const float h = 1.5f * m_max_size;
        if (std::fabs(g) < h)
          size = m_min_size +
                 std::sin(g / h * std::numbers::pi_v<float> / 2 + std::numbers::pi_v<float> / 2) *
                     (m_max_size - m_min_size);
      }
      // Keeps total equal to the sum of the sizes, which centres the magnified row below.
      total += size - m_min_size;
      sizes.push_back(size);
    }
    float x = Width() / 2 - total / 2;
    for (size_t i = 0; i < items.size(); ++i) {
      items[i]->SetBounds(x, Height() - sizes[i] - 1, sizes[i], sizes[i]);
      x += sizes[i];
    }
  }
  m_laying_out = false;
}

// The size setters only store their value; it takes effect at the next Realign.
TAMSEL_PUBLISH(TkpDockBar, b) {
  b.Float("MinSize", &Self::MinSize, &Self::SetMinSize).Default(32.0f);
  b.Float("MaxSize", &Self::MaxSize, &Self::SetMaxSize).Default(64.0f);
}

// --- drop target ---------------------------------------------------------------------------------

TkpDropTarget::TkpDropTarget(TComponent *owner) : TkpTextControl(owner) {
  SetDragDisableHighlight(true);
  SetSizeWithoutChange(120, 120);
}

// The base class is asked first and its answer is then overruled, so accept ends as true whatever
// it decided.
void TkpDropTarget::DragOver(const TkpDragObject &data, const TkpPoint &point, bool &accept) {
  const TWeakRef<TkpDropTarget> self(this);
  TkpTextControl::DragOver(data, point, accept);
  if (self.Get())
    accept = true;
}

// OnDroped fires after the base class has handled the drop, and only if the control still exists.
void TkpDropTarget::DragDrop(const TkpDragObject &data, const TkpPoint &point) {
  const TWeakRef<TkpDropTarget> self(this);
  TkpTextControl::DragDrop(data, point);
  if (self.Get())
    FireHandler(
        OnDroped, [] { return true; }, data, point);
}

TAMSEL_PUBLISH(TkpDropTarget, b) {
  b.String("Filter", &Self::Filter, &Self::SetFilter).Default(std::string());
  b.Bool("DragDisableHighlight", &Self::DragDisableHighlight, &Self::SetDragDisableHighlight)
      .Default(true);
  b.Event("OnDroped", &Self::OnDroped);
}

// --- plot grid -----------------------------------------------------------------------------------

TkpPlotGrid::TkpPlotGrid(TComponent *owner)
    : TkpVisualObject(owner), m_line_fill(MakeOwned<TkpBrush>(plBrushSolid, 0xFF505050u)) {
  // A change made directly to the brush repaints the grid.
  m_line_fill->OnChange = TNotifyEvent::Bind<&TkpPlotGrid::LineFillChanged>(this);
}

TkpPlotGrid::~TkpPlotGrid() = default;

void TkpPlotGrid::SetLineFill(const TkpBrush *value) {
  if (value && value != m_line_fill.get())
    m_line_fill->Assign(value);
}

// The test is written so that NaN fails it and gives 0.001, as 0 and negative values do. The lower
// bound keeps the step positive, which matters because painting divides by it.
void TkpPlotGrid::SetFrequency(float value) {
  if (value == m_frequency)
    return;
  m_frequency = value >= 0.001f ? value : 0.001f;
  Repaint();
}

namespace {

// Infinity and NaN do not count as whole.
bool Whole(double v) { return std::isfinite(v) && v == std::floor(v); }

// The lines of one axis: at Centre + t and Centre - t for t = 0, Step, 2 x Step, ... below Half,
// only those inside Lo..Hi, every Stride-th one (so that they stay a pixel apart).
template <class Draw>
int AxisLines(double centre, double half, double step, int64_t stride, double lo, double hi,
              Draw draw) {
  int drawn = 0;
  // Indices whose line at centre + t or centre - t can lie inside lo..hi (a line is drawn up
  // to one unit beside its t).
  const double reach = std::max(std::fabs(lo - centre), std::fabs(hi - centre)) + 2;
  // Zero if the centre is in view, else the distance to the nearer edge less the allowance for
  // line width. It may turn negative, which the next step raises to 0.
  const double nearest = (lo <= centre && centre <= hi)
                             ? 0
                             : std::min(std::fabs(lo - centre), std::fabs(hi - centre)) - 2;
  // Skips lines too near the centre to be seen. With centre 100, a view of 160 to 180 and a step
  // of 5, nearest is 58 and the first index is 11; the far edge gives a last index of 16.
  int64_t first = static_cast<int64_t>(std::max(0.0, std::floor(nearest / step)));
  // Rounded down to a multiple of the stride, so that the same lines are picked whichever part is
  // in view. Index 11 with a stride of 4 becomes 8.
  first -= first % stride;
  const double last = std::min(reach, half) / step;
  for (int64_t i = first; static_cast<double>(i) <= last; i += stride) {
    const double t = static_cast<double>(i) * step;
    // A line exactly at half is left out: with half 100 and step 5, index 20 passes the loop
    // condition but stops here.
    if (!(t < half))
      break;
    drawn += draw(t, i == 0);
  }
  return drawn;
}

} // namespace

void TkpPlotGrid::Paint() {
  // Reset before the early return, so that a paint without a canvas or area reports no lines.
  m_lines_painted = 0;
  TkpCanvas *canvas = Canvas();
  const float w = Width(), h = Height();
  // Written as negated comparisons so that NaN sizes are turned away too.
  if (!canvas || !(w > 0) || !(h > 0))
    return;
  const float opacity = GetAbsoluteOpacity();
  const TkpColor full = m_line_fill->SolidColor();
  const TkpColor faint = plOpacity(full, 0.4f);
  // Gives the stroke the brush's settings; the line helper then replaces only the colour, as full
  // and faint lines alternate.
  canvas->Stroke()->Assign(m_line_fill.get());
  const TkpRect visible = VisibleLocalRect(canvas, GetLocalRect());
  const TkpPoint scale = GetAbsoluteScale();
  const double step = m_frequency;
  // How many steps to advance per line so that neighbours stay at least a pixel apart. A step of 5
  // at 0.1 pixels per unit is half a pixel, so the stride is 2. A zero or non-finite spacing gives
  // 1.
  auto stride_for = [step](float pixels_per_unit) {
    const double spacing = step * std::fabs(pixels_per_unit);
    if (!(spacing > 0) || !std::isfinite(spacing))
      return int64_t{1};
    return spacing >= 1 ? int64_t{1} : static_cast<int64_t>(std::ceil(1 / spacing));
  };
  // A line is marked when its offset is a whole number and its index is a multiple of Marks. With
  // step 5 and Marks 25, the offset 125 has index 25 and gets the full colour, while 5 has index 1
  // and is faint.
  auto colour_of = [&](double t, bool centre) {
    if (centre)
      return full;
    // Marks of 0 or less marks no line.
    return m_marks > 0 && Whole(t) && Whole(t / step / m_marks) ? full : faint;
  };
  auto line = [&](float thickness, TkpColor colour, const TkpPoint &a, const TkpPoint &b) {
    canvas->Stroke()->SetSolidColor(colour);
    canvas->SetStrokeThickness(thickness);
    canvas->DrawLine(a, b, opacity);
    ++m_lines_painted;
  };
  const double cx = static_cast<double>(Round(w / 2.0));
  const double cy = static_cast<double>(Round(h / 2.0));
  AxisLines(cx, w / 2.0, step, stride_for(scale.X), visible.Left, visible.Right,
            [&](double t, bool centre) {
              const float thickness = centre ? 2.0f : 1.0f;
              const TkpColor colour = colour_of(t, centre);
              const auto x = static_cast<float>(cx + t + thickness / 2);
              line(thickness, colour, {x, 0}, {x, h});
              // The centre line is its own mirror image and would otherwise be drawn and counted
              // twice.
              if (!centre) {
                const auto mirrored = static_cast<float>(cx - t + thickness / 2);
                line(thickness, colour, {mirrored, 0}, {mirrored, h});
              }
              return 1;
            });
  // The horizontal lines follow the same scheme, with their own stride because the vertical scale
  // may differ.
  AxisLines(cy, h / 2.0, step, stride_for(scale.Y), visible.Top, visible.Bottom,
            [&](double t, bool centre) {
              const float thickness = centre ? 2.0f : 1.0f;
              const TkpColor colour = colour_of(t, centre);
              const auto y = static_cast<float>(cy + t + thickness / 2);
              line(thickness, colour, {0, y}, {w, y});
              if (!centre) {
                const auto mirrored = static_cast<float>(cy - t + thickness / 2);
                line(thickness, colour, {0, mirrored}, {w, mirrored});
              }
              return 1;
            });
  // Leaves the canvas with a thickness of 1, not that of the last line drawn.
  canvas->SetStrokeThickness(1);
}

TAMSEL_PUBLISH(TkpPlotGrid, b) {
  b.Object("LineFill", &Self::LineFill, &Self::SetLineFill);
  b.Float("Marks", &Self::Marks, &Self::SetMarks).Default(25.0f);
  b.Float("Frequency", &Self::Frequency, &Self::SetFrequency).Default(5.0f);
}

// --- image viewer --------------------------------------------------------------------------------

TkpImageViewer::TkpImageViewer(TComponent *owner) : TkpScrollBox(owner) {
  SetResource("framedscrollboxstyle");
  SetMouseTracking(true);
  SetCursor(crHandPoint);
  // Comes before the image in the order of adding and stays hidden until ShowBackground is set.
  auto *background = new TkpRectangle(nullptr);
  background->SetStored(false);
  background->SetLocked(true);
  background->SetHitTest(false);
  background->Stroke()->SetStyle(plBrushNone);
  background->SetVisible(false);
  AddObject(background);
  m_background = TWeakRef<TkpRectangle>(background);
  auto *image = new TkpImage(nullptr);
  image->SetStored(false);
  image->SetLocked(true);
  // Neither the image nor the background takes mouse hits.
  image->SetHitTest(false);
  // Stretching makes the image's bounds decide the zoom, so GetContentBounds scales the picture
  // just by sizing the image.
  image->SetWrapMode(plImageStretch);
  AddObject(image);
  m_image = TWeakRef<TkpImage>(image);
  // The image's own handler is saved before it is replaced; BitmapChanged calls it, so the image
  // still learns of changes to its picture.
  m_image_notify = image->Bitmap()->OnChange;
  image->Bitmap()->OnChange = TNotifyEvent::Bind<&TkpImageViewer::BitmapChanged>(this);
}

// The image's handler runs first and may free the viewer, hence the check. During loading the
// layout is left to Loaded.
void TkpImageViewer::BitmapChanged(TObject *sender) {
  const TWeakRef<TkpImageViewer> self(this);
  if (m_image_notify)
    m_image_notify(sender);
  if (self.Get() && !HasState(csLoading))
    Realign();
}

TkpImage *TkpImageViewer::Image() const { return m_image.Get(); }

TkpBitmap *TkpImageViewer::Bitmap() const { return Image() ? Image()->Bitmap() : nullptr; }

// There is no explicit layout here: the change notification of the picture leads to BitmapChanged,
// which realigns.
void TkpImageViewer::SetBitmap(const TkpBitmap *value) {
  if (TkpBitmap *bitmap = Bitmap(); bitmap && value && value != bitmap)
    bitmap->Assign(value);
}

void TkpImageViewer::SetBitmapScale(float value) {
  if (value == m_bitmap_scale)
    return;
  // NaN is caught first because clamp would let it through. A value of 0 becomes 0.01 and 25
  // becomes 10.
  m_bitmap_scale = std::isnan(value) ? 1.0f : std::clamp(value, 0.01f, 10.0f);
  if (HasState(csLoading))
    return; // laid out once loaded
  const TWeakRef<TkpImageViewer> self(this);
  // The layout must come before centring, which depends on the content's new size; it may also
  // free the viewer.
  Realign();
  if (self.Get())
    Centre();
}

TkpBrush *TkpImageViewer::BackgroundFill() const {
  return m_background.Get() ? m_background.Get()->Fill() : nullptr;
}

void TkpImageViewer::SetBackgroundFill(const TkpBrush *value) {
  if (TkpRectangle *background = m_background.Get())
    background->SetFill(value);
}

void TkpImageViewer::SetShowBackground(bool value) {
  if (!StoreChanged(m_show_background, value))
    return;
  if (TkpRectangle *background = m_background.Get())
    background->SetVisible(value);
}

void TkpImageViewer::BestFit() {
  TkpVisualObject *viewport = Viewport();
  const TkpBitmap *bitmap = Bitmap();
  if (!Content() || !viewport || !bitmap || bitmap->IsEmpty())
    return;
  auto fit = [&] {
    TkpRect picture{0, 0, static_cast<float>(bitmap->Width()),
                    static_cast<float>(bitmap->Height())};
    // The divisor is how many times too large the picture is. An 800 x 600 picture in a 400 x 400
    // viewport gives 2 and so a scale of 0.5; a picture that already fits gives less than 1 and is
    // shown at scale 1.
    const float divisor = plFitRect(picture, viewport->GetLocalRect());
    SetBitmapScale(divisor >= 1 ? 1 / divisor : 1);
  };
  // Noted before the first fit, since fitting may switch the bars off.
  const bool bars =
      (HScrollBar() && HScrollBar()->Enabled()) || (VScrollBar() && VScrollBar()->Enabled());
  const TWeakRef<TkpImageViewer> self(this);
  fit();
  if (bars && self.Get() && Viewport() && Bitmap())
    fit(); // the bars may have gone, leaving a larger viewport
}

// Filters the base class's enumeration by wrapping the callback; the remaining children are passed
// on unchanged.
void TkpImageViewer::GetChildren(const TGetChildProc &proc, TComponent *root) {
  const TkpObject *image = Image(), *background = m_background.Get();
  const TkpObject *style = StyleObject(), *content = Content();
  TkpScrollBox::GetChildren(
      [&](TComponent *child) {
        if (child != image && child != background && child != style && child != content)
          proc(child);
      },
      root);
}

void TkpImageViewer::Loaded() {
  const TWeakRef<TkpImageViewer> self(this);
  TkpScrollBox::Loaded();
  // Picture and scale changes during loading skipped their layout, so it is made up for here.
  if (self.Get())
    Realign();
}

Variant TkpImageViewer::GetData() const { return ObjectToVariant(Bitmap()); }

void TkpImageViewer::SetData(const Variant &value) {
  TkpBitmap *bitmap = Bitmap();
  if (!bitmap)
    return;
  if (value.IsNull()) {
    bitmap->SetSize(1, 1);
    return;
  }
  // An object that is not a TPersistent is ignored, not taken for a file name.
  if (TObject *object = VariantToObject(value)) {
    if (auto *source = dynamic_cast<TPersistent *>(object))
      bitmap->Assign(source);
    return;
  }
  bitmap->LoadFromFile(value.ToWideString());
}

void TkpImageViewer::MouseWheel(TShiftState shift, int32_t wheel_delta, bool &handled) {
  if (m_mouse_scaling) {
    const TWeakRef<TkpImageViewer> self(this);
    // One wheel notch of 120 changes the scale by 0.04, so 1 becomes 1.04 or 0.96; SetBitmapScale
    // keeps the limits.
    SetBitmapScale(m_bitmap_scale + static_cast<float>(wheel_delta) / 120 * 0.04f);
    handled = true;
    if (!self.Get())
      return;
  }
  // The base class still gets the event after scaling, with handled already true.
  TkpScrollBox::MouseWheel(shift, wheel_delta, handled);
}

// Besides reporting the bounds, this places the image and its background. A side shorter than the
// viewport is centred: a picture 100 wide after scaling in a viewport of 300 gets x = 100. A
// longer side starts at 0 and is reached by scrolling.
void TkpImageViewer::GetContentBounds(TkpRect &bounds) {
  TkpImage *image = Image();
  const TkpBitmap *bitmap = Bitmap();
  if (!image || !bitmap) {
    TkpScrollBox::GetContentBounds(bounds);
    return;
  }
  const float w = static_cast<float>(bitmap->Width()) * m_bitmap_scale;
  const float h = static_cast<float>(bitmap->Height()) * m_bitmap_scale;
  float x = 0, y = 0;
  if (TkpVisualObject *viewport = Viewport(); viewport && Content()) {
    if (w < viewport->Width())
      x = static_cast<float>(Round((viewport->Width() - w) / 2));
    if (h < viewport->Height())
      y = static_cast<float>(Round((viewport->Height() - h) / 2));
  }
  // Placed only when moved: placing the image lays the content out, and with it this box.
  if (image->Position()->Point() != TkpPoint{x, y} || image->Width() != w || image->Height() != h)
    image->SetBounds(x, y, w, h);
  // The background takes the picture's rectangle, under the same rule of moving only on a
  // difference.
  if (TkpRectangle *background = m_background.Get();
      background && (background->Position()->Point() != TkpPoint{x, y} ||
                     background->Width() != w || background->Height() != h))
    background->SetBounds(x, y, w, h);
  bounds = plUnionRect({0, 0, 0, 0}, {x, y, x + w, y + h});
}

// Resource, MouseTracking and Cursor are published with the values the constructor sets; change
// both together.
TAMSEL_PUBLISH(TkpImageViewer, b) {
  b.String("Resource", &Self::Resource, &Self::SetResource)
      .Default(std::string("framedscrollboxstyle"));
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap);
  b.Float("BitmapScale", &Self::BitmapScale, &Self::SetBitmapScale).Default(1.0f);
  b.Bool("MouseScaling", &Self::MouseScaling, &Self::SetMouseScaling).Default(true);
  b.Object("BackgroundFill", &Self::BackgroundFill, &Self::SetBackgroundFill);
  b.Bool("ShowBackground", &Self::ShowBackground, &Self::SetShowBackground).Default(false);
  b.Bool("MouseTracking", &Self::MouseTracking, &Self::SetMouseTracking).Default(true);
  b.Integer("Cursor", &Self::Cursor, &Self::SetCursor).Default(crHandPoint);
}
