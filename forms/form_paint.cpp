// TCustomForm: painting into the form's buffer, presenting it, and the window's cursor.

#include "forms/application.h"
#include "forms/canvas.h"
#include "forms/drag.h"
#include "forms/form.h"
#include "forms/screen.h"

void TCustomForm::InvalidateRect(const TRect &rect) {
  if (m_window && m_showing && !IsRectEmpty(rect))
    m_window->invalidate({rect.Left, rect.Top, rect.Right, rect.Bottom});
}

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
  if (m_layered)
    return; // a transparent child presents the window through PresentLayered
  const plat::IntSize size = m_window->client_size();
  const int width = std::min(size.width, kMaxFormExtent);
  const int height = std::min(size.height, kMaxFormExtent);
  if (m_buffer.width != width || m_buffer.height != height || !m_canvas) {
    m_canvas.reset();
    if (!plat::gfx::allocate_pixels(m_buffer, width, height) || m_buffer.empty()) {
      m_buffer = {};
      return; // nothing to paint on (no size, or no memory)
    }
    m_canvas = std::make_unique<TCanvas>(plat::gfx::mutable_view(m_buffer));
  }
  std::vector<TRect> dirty;
  for (const plat::IntRect &r : m_window->update_rects())
    dirty.push_back({r.left, r.top, r.right, r.bottom});
  if (dirty.empty())
    dirty.push_back({0, 0, width, height});
  m_canvas->SetSurfaceClip(dirty);
  const TWeakRef<TCustomForm> self(this);
  PaintControlTree(*this, *m_canvas);
  if (!self || !m_window)
    return;
  if (m_alpha_blend) {
    m_window->present_layered(m_buffer.view(), m_alpha_blend_value);
    return;
  }
  for (const TRect &r : m_canvas->SurfaceClip()) // only the areas that changed
    m_window->present(m_buffer.view(), {r.Left, r.Top, r.Right, r.Bottom});
}

void TCustomForm::Paint() { OnPaint(this); }

void TCustomForm::PaintBackground(TCanvas &canvas) { Super::PaintBackground(canvas); }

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
    for (; c; c = c->Parent())
      if (c->Cursor() != crDefault) {
        cursor = c->Cursor();
        break;
      }
  }
  ApplyCursor(cursor);
}

void TCustomForm::ApplyCursor(TCursor cursor) {
  const TCursorShape shape = Screen ? Screen->Cursors(cursor) : StandardCursorShape(cursor);
  // Kept for the window layer, which shows one shape per window; it reads it from here until
  // it can be told.
  m_window_cursor = shape;
}
