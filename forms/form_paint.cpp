// TCustomForm: painting into the form's buffer, presenting it, and the window's cursor.

#include "forms/application.h"
#include "forms/canvas.h"
#include "forms/drag.h"
#include "forms/form.h"
#include "forms/screen.h"

// Only marks the area; the drawing happens later, when PaintWindow reads the window's
// update_rects. Without a window, while the form is not showing, or for an empty rectangle (Right
// <= Left or Bottom <= Top), nothing is marked.
void TCustomForm::InvalidateRect(const TRect &rect) {
  if (m_window && m_showing && !IsRectEmpty(rect))
    m_window->invalidate({rect.Left, rect.Top, rect.Right, rect.Bottom});
}

// Paints the marked areas at once and does nothing when none are marked. validate comes last
// because PaintWindow takes its areas from update_rects.
void TCustomForm::PaintNow() {
  if (m_window && !m_window->update_rects().empty()) {
    PaintWindow();
    if (m_window)
      m_window->validate();
  }
}

void TCustomForm::PaintWindow() {
  if (!m_window || !m_showing)
    return;
  ++m_paint_count;
  if (m_layered) {
    // A transparent child presents the window through PresentLayered; what was marked goes to
    // it. The handler may change the list, so it is read afresh at each step.
    const TWeakRef<TCustomForm> self(this);
    // The count is fixed before the loop, so areas a handler marks meanwhile do not lengthen it;
    // the test against the current size covers a list that has shrunk. self is tested before
    // m_window because m_window is a member of the form.
    const size_t count = m_window->update_rects().size();
    for (size_t i = 0; i < count && self && m_window && i < m_window->update_rects().size(); ++i) {
      const plat::IntRect r = m_window->update_rects()[i];
      OnLayeredInvalidate(this, {r.left, r.top, r.right, r.bottom});
    }
    return;
  }
  const plat::IntSize size = m_window->client_size();
  // A window larger than kMaxFormExtent is painted only up to that extent in each direction.
  const int width = std::min(size.width, kMaxFormExtent);
  const int height = std::min(size.height, kMaxFormExtent);
  // The canvas draws into a view of the buffer's pixels, so it goes before the buffer is
  // reallocated and is made anew afterwards. Testing m_canvas as well makes the next paint try
  // again after a failed allocation.
  if (m_buffer.width != width || m_buffer.height != height || !m_canvas) {
    m_canvas.reset();
    if (!plat::gfx::allocate_pixels(m_buffer, width, height) || m_buffer.empty()) {
      m_buffer = {};
      return; // nothing to paint on (no size, or no memory)
    }
    m_canvas = std::make_unique<TCanvas>(plat::gfx::mutable_view(m_buffer));
  }
  // Copied before any control paints, so the clip stays as it was at the start even if a paint
  // handler marks more areas.
  std::vector<TRect> dirty;
  for (const plat::IntRect &r : m_window->update_rects())
    dirty.push_back({r.left, r.top, r.right, r.bottom});
  // A call with nothing marked repaints the whole client area.
  if (dirty.empty())
    dirty.push_back({0, 0, width, height});
  m_canvas->SetSurfaceClip(dirty);
  const TWeakRef<TCustomForm> self(this);
  PaintControlTree(*this, *m_canvas);
  // Paint handlers may have freed the form or closed its window; self comes first, since reading
  // m_window needs a living form.
  if (!self || !m_window)
    return;
  for (const TRect &r : m_canvas->SurfaceClip()) // only the areas that changed
    m_window->present(m_buffer.view(), {r.Left, r.Top, r.Right, r.Bottom});
}

void TCustomForm::Paint() { OnPaint(this); }

void TCustomForm::PaintBackground(TCanvas &canvas) { Super::PaintBackground(canvas); }

// Chooses the cursor by precedence: a control drag, then the screen's cursor, then the control
// holding the capture, then the one under the mouse.
void TCustomForm::UpdateCursor() {
  if (ControlDragActive())
    return; // the drag shows its own
  TCursor cursor = crDefault;
  if (Screen && Screen->Cursor() != crDefault) {
    cursor = Screen->Cursor();
  } else {
    TControl *c = CaptureControl();
    if (!c)
      c = MouseControl();
    // A control with crDefault defers to its parent: a crDefault label on a crHandPoint panel
    // shows crHandPoint. If the whole chain has crDefault, that is what gets applied.
    for (; c; c = c->Parent())
      if (c->Cursor() != crDefault) {
        cursor = c->Cursor();
        break;
      }
  }
  ApplyCursor(cursor);
}

// The shape is stored even without a window. With a Screen it comes from the screen's cursor
// table, which a program can fill; otherwise from the standard shapes.
void TCustomForm::ApplyCursor(TCursor cursor) {
  m_window_cursor = Screen ? Screen->Cursors(cursor) : StandardCursorShape(cursor);
  if (m_window)
    m_window->set_cursor(ToPointerShape(m_window_cursor));
}

plat::PointerShape ToPointerShape(TCursorShape shape) {
  using plat::PointerShape;
  switch (shape) {
  case TCursorShape::Arrow:
    return PointerShape::Arrow;
  case TCursorShape::None:
    return PointerShape::Hidden;
  case TCursorShape::Cross:
    return PointerShape::Cross;
  case TCursorShape::IBeam:
    return PointerShape::IBeam;
  case TCursorShape::SizeNESW:
    return PointerShape::SizeNESW;
  case TCursorShape::SizeNS:
    return PointerShape::SizeNS;
  case TCursorShape::SizeNWSE:
    return PointerShape::SizeNWSE;
  case TCursorShape::SizeWE:
    return PointerShape::SizeWE;
  case TCursorShape::UpArrow:
    return PointerShape::UpArrow;
  case TCursorShape::Wait:
  case TCursorShape::SQLWait:
    return PointerShape::Wait;
  case TCursorShape::Drag:
    return PointerShape::Drag;
  case TCursorShape::NoDrop:
    return PointerShape::NoDrop;
  case TCursorShape::HSplit:
    return PointerShape::HSplit;
  case TCursorShape::VSplit:
    return PointerShape::VSplit;
  case TCursorShape::MultiDrag:
    return PointerShape::MultiDrag;
  case TCursorShape::No:
    return PointerShape::No;
  case TCursorShape::AppStarting:
    return PointerShape::AppStarting;
  case TCursorShape::Help:
    return PointerShape::Help;
  case TCursorShape::HandPoint:
    return PointerShape::Hand;
  case TCursorShape::SizeAll:
    return PointerShape::SizeAll;
  }
  // Reached only by a value that is none of the cases above, such as an out-of-range number cast
  // to TCursorShape.
  return PointerShape::Arrow;
}
