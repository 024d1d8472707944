#pragma once
// TScreen: the screen as the program sees it: monitors and their work areas, the cursor shown
// over every form (crDefault leaves it to the controls), the cursor table with slots a program
// fills, the forms and the active one. `Screen` is made with the application object and freed
// with it. UI thread only.

#include "forms/cursors.h"
#include "forms/forms_types.h"
#include "rtl/component.h"
#include "rtl/event.h"

#include <map>
#include <vector>

class TCustomForm;
class TWinControl;

struct TMonitor {
  int MonitorNum = 0;
  bool Primary = false;
  TRect BoundsRect;
  TRect WorkareaRect;
  int Left() const { return BoundsRect.Left; }
  int Top() const { return BoundsRect.Top; }
  int Width() const { return BoundsRect.Right - BoundsRect.Left; }
  int Height() const { return BoundsRect.Bottom - BoundsRect.Top; }
};

class TScreen : public TComponent {
  TAMSEL_CLASS(TScreen, TComponent)
public:
  explicit TScreen(TComponent *owner);
  void BeforeDestruction() override;

  // From the application's window system; one 1024 x 768 monitor without one.
  int MonitorCount() const;
  // The monitor at Index; the primary one outside the range.
  TMonitor Monitors(int index) const;
  TMonitor PrimaryMonitor() const;
  // The monitor that holds the point, or the nearest one.
  TMonitor MonitorFromPoint(TPoint point) const;
  // The monitor with the largest part of the rectangle (the nearest when none).
  TMonitor MonitorFromRect(const TRect &rect) const;
  // Every monitor together, and the primary one's size and work area.
  TRect DesktopRect() const;
  int Width() const { return PrimaryMonitor().Width(); }
  int Height() const { return PrimaryMonitor().Height(); }
  TRect WorkAreaRect() const { return PrimaryMonitor().WorkareaRect; }
  // The logical resolution fonts are sized for; 96 without a window system.
  int PixelsPerInch() const;

  // Shown over every form while not crDefault.
  TCursor Cursor() const { return m_cursor; }
  void SetCursor(TCursor value);
  // The shape a cursor value shows: a slot's own shape, else the standard one.
  TCursorShape Cursors(TCursor index) const;
  void SetCursors(TCursor index, TCursorShape shape);

  int FormCount() const { return static_cast<int>(m_forms.size()); }
  TCustomForm *Forms(int index) const;
  // The form that has (or last had) the keyboard focus.
  TCustomForm *ActiveForm() const;
  TWinControl *ActiveControl() const;
  TNotifyEvent OnActiveFormChange;

private:
  friend class TCustomForm;
  friend class THintWindow;
  void AddForm(TCustomForm *form);
  void RemoveForm(TCustomForm *form);
  void SetActiveForm(TCustomForm *form);
  std::vector<TMonitor> ReadMonitors() const;

  TCursor m_cursor = crDefault;
  std::map<TCursor, TCursorShape> m_cursors;
  std::vector<TCustomForm *> m_forms;
  TObjectId m_active_form = 0;
};

// The screen object, or null when there is none.
extern TScreen *Screen;
