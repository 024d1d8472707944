/*
 * Answers questions about monitors, cursors and forms for the whole program. Monitor queries keep
 * no cache: each one goes through ReadMonitors, which asks the window system again and guarantees
 * a non-empty list with a primary monitor, and the other queries lean on that guarantee. Forms are
 * held as plain pointers, entered and taken out by AddForm and RemoveForm, while the active form
 * is held by id and looked up on use. A cursor change is pushed to the listed forms.
 */
#include "forms/screen.h"

#include "forms/application.h"
#include "forms/form.h"
#include "platform/window.h"
#include "rtl/class_builder.h"

#include <algorithm>
#include <climits>

TScreen *Screen = nullptr;

namespace {

TRect ToRect(const plat::IntRect &r) { return {r.left, r.top, r.right, r.bottom}; }

int64_t Area(const TRect &r) {
  return IsRectEmpty(r) ? 0 : int64_t(r.Right - r.Left) * (r.Bottom - r.Top);
}

// Squared distance from a point to a rectangle (0 inside).
int64_t Distance2(const TRect &r, TPoint p) {
  // Right and Bottom lie outside the rectangle, hence the + 1: with Left 0 and Right 1024, X 1023
  // gives 0 and X 1024 gives 1.
  const int64_t dx = p.X < r.Left ? r.Left - p.X : p.X >= r.Right ? p.X - r.Right + 1 : 0;
  const int64_t dy = p.Y < r.Top ? r.Top - p.Y : p.Y >= r.Bottom ? p.Y - r.Bottom + 1 : 0;
  return dx * dx + dy * dy;
}

} // namespace

TScreen::TScreen(TComponent *owner) : TComponent(owner) {
  // The first screen made becomes the global one; a later one leaves it alone, and
  // BeforeDestruction clears the global only for the screen it points to.
  if (!Screen)
    Screen = this;
}

void TScreen::BeforeDestruction() {
  Super::BeforeDestruction();
  if (Screen == this)
    Screen = nullptr;
}

std::vector<TMonitor> TScreen::ReadMonitors() const {
  std::vector<TMonitor> monitors;
  if (plat::WindowSystem *system =
          Application ? Application->WindowSystem() : plat::active_window_system())
    for (const plat::Monitor &m : system->monitors())
      monitors.push_back(
          {static_cast<int>(monitors.size()), m.primary, ToRect(m.bounds), ToRect(m.work_area)});
  if (monitors.empty())
    monitors.push_back({0, true, {0, 0, 1024, 768}, {0, 0, 1024, 768}});
  // When no monitor is flagged as primary the first one takes the role, so PrimaryMonitor finds a
  // match.
  if (std::none_of(monitors.begin(), monitors.end(), [](const TMonitor &m) { return m.Primary; }))
    monitors.front().Primary = true;
  return monitors;
}

int TScreen::PixelsPerInch() const {
  plat::WindowSystem *system =
      Application ? Application->WindowSystem() : plat::active_window_system();
  return system ? system->pixels_per_inch() : 96;
}

int TScreen::MonitorCount() const { return static_cast<int>(ReadMonitors().size()); }

TMonitor TScreen::Monitors(int index) const {
  const std::vector<TMonitor> monitors = ReadMonitors();
  if (index >= 0 && index < static_cast<int>(monitors.size()))
    return monitors[static_cast<size_t>(index)];
  return PrimaryMonitor();
}

TMonitor TScreen::PrimaryMonitor() const {
  for (const TMonitor &m : ReadMonitors())
    if (m.Primary)
      return m;
  return {};
}

TMonitor TScreen::MonitorFromPoint(TPoint point) const {
  const std::vector<TMonitor> monitors = ReadMonitors();
  // The list is never empty, so front() is valid. The strict comparison below keeps the earlier
  // monitor when two are equally near.
  const TMonitor *best = &monitors.front();
  for (const TMonitor &m : monitors)
    if (Distance2(m.BoundsRect, point) < Distance2(best->BoundsRect, point))
      best = &m;
  return *best;
}

TMonitor TScreen::MonitorFromRect(const TRect &rect) const {
  const std::vector<TMonitor> monitors = ReadMonitors();
  const TMonitor *best = nullptr;
  // Starting from 0 with a strict comparison means a monitor that merely touches the rectangle, or
  // an empty rectangle, gives no match; the centre point then decides. For Left 100 and Right 300
  // the centre is at 200.
  int64_t best_area = 0;
  for (const TMonitor &m : monitors) {
    const int64_t area = Area(IntersectRect(m.BoundsRect, rect));
    if (area > best_area) {
      best_area = area;
      best = &m;
    }
  }
  if (best)
    return *best;
  return MonitorFromPoint(
      {rect.Left + (rect.Right - rect.Left) / 2, rect.Top + (rect.Bottom - rect.Top) / 2});
}

TRect TScreen::DesktopRect() const {
  TRect all;
  for (const TMonitor &m : ReadMonitors())
    all = UnionRect(all, m.BoundsRect);
  return all;
}

void TScreen::SetCursor(TCursor value) {
  if (!StoreChanged(m_cursor, value))
    return;
  // Walks a copy, so a change to m_forms during UpdateCursor cannot invalidate the loop.
  for (TCustomForm *form : std::vector<TCustomForm *>(m_forms))
    form->UpdateCursor();
}

TCursorShape TScreen::Cursors(TCursor index) const {
  const auto it = m_cursors.find(index);
  return it != m_cursors.end() ? it->second : StandardCursorShape(index);
}

void TScreen::SetCursors(TCursor index, TCursorShape shape) {
  m_cursors[index] = shape;
  for (TCustomForm *form : std::vector<TCustomForm *>(m_forms))
    form->UpdateCursor();
}

TCustomForm *TScreen::Forms(int index) const {
  return index >= 0 && index < FormCount() ? m_forms[static_cast<size_t>(index)] : nullptr;
}

TCustomForm *TScreen::ActiveForm() const {
  return dynamic_cast<TCustomForm *>(TObject::FromId(m_active_form));
}

TWinControl *TScreen::ActiveControl() const {
  TCustomForm *form = ActiveForm();
  return form ? form->ActiveControl() : nullptr;
}

void TScreen::AddForm(TCustomForm *form) { m_forms.push_back(form); }

void TScreen::RemoveForm(TCustomForm *form) {
  std::erase(m_forms, form);
  // Clears the active form without raising OnActiveFormChange.
  if (m_active_form == form->Id())
    m_active_form = 0;
}

void TScreen::SetActiveForm(TCustomForm *form) {
  const TObjectId id = form ? form->Id() : 0;
  if (id == m_active_form)
    return;
  // Stored before the event, so a handler that reads ActiveForm sees the new form, and setting the
  // same form again from there returns early.
  m_active_form = id;
  OnActiveFormChange(this);
}

TAMSEL_PUBLISH(TScreen, b) {}
