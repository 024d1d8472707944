/*
 * Runs the process's single drag as a small state machine: idle, waiting for the threshold, then
 * active. BeginControlDrag arms it and captures the mouse, the move handler activates it and asks
 * targets through DragTo, and a release or a cancel ends it. g_dragging tells whether a drag
 * exists and g_drag holds its source, last target and last answer. Control handlers run in the
 * middle of these steps and may free controls or end the drag, so weak references are read again
 * after such calls.
 */
#include "forms/drag.h"

#include "forms/application.h"
#include "forms/form.h"
#include "forms/screen.h"
#include "platform/window.h"

#include <cstdlib>

namespace {

struct DragState {
  TWeakRef<TControl> source;
  // False while the press has not yet passed the threshold; ending in that state sends no drag
  // events.
  bool active = false;
  int threshold = 5;
  TPoint start;
  TWeakRef<TControl> target;
  TPoint target_pos; // in the target's client pixels
  TPoint asked_at;   // the screen point the target was asked about
  bool accepted = false;
};

DragState g_drag;
bool g_dragging = false;

TPoint CursorPos() {
  plat::WindowSystem *system = Application ? Application->WindowSystem() : nullptr;
  if (!system)
    return {};
  const plat::IntPoint p = system->cursor_pos();
  return {p.x, p.y};
}

// The form of ours whose window is under the screen point, topmost as the window system sees it.
TCustomForm *FormAt(TPoint screen) {
  if (!Screen)
    return nullptr;
  plat::WindowSystem *system = Application ? Application->WindowSystem() : nullptr;
  const plat::NativeWindow under = system ? system->window_under_cursor() : 0;
  TCustomForm *fallback = nullptr;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm *form = Screen->Forms(i);
    if (!form->Showing() || !form->Window() || !PtInRect(form->BoundsRect(), screen))
      continue;
    // The window system's answer settles which of several overlapping forms is meant. Without a
    // match, the first showing form in Screen's order that contains the point is used.
    if (under && form->Window()->native_id() == under)
      return form;
    if (!fallback)
      fallback = form;
  }
  return fallback;
}

void ShowDragCursor(TCursor cursor) {
  if (!Screen)
    return;
  for (int i = 0; i < Screen->FormCount(); ++i)
    Screen->Forms(i)->ApplyCursor(cursor);
}

void RestoreCursors() {
  if (!Screen)
    return;
  for (int i = 0; i < Screen->FormCount(); ++i)
    Screen->Forms(i)->UpdateCursor();
}

// Asks the control under the pointer; tells the one before that the drag left it.
void DragTo(TPoint screen) {
  TControl *source = g_drag.source.Get();
  if (!source)
    return;
  g_drag.asked_at = screen;
  TControl *target = nullptr;
  TPoint local;
  if (TCustomForm *form = FormAt(screen)) {
    const TPoint client = form->ScreenToClient(screen);
    TControl *hit = form->ControlAtPos(client, false, true, true);
    target = hit ? hit : form;
    local = target->ScreenToClient(screen);
  }
  TControl *previous = g_drag.target.Get();
  // Leaving comes before entering: going from A to B sends A dsDragLeave and B dsDragEnter, and
  // the next move over B is dsDragMove.
  if (previous && previous != target) {
    bool ignored = false;
    const TPoint p = previous->ScreenToClient(screen);
    previous->DragOver(source, p.X, p.Y, dsDragLeave, ignored);
    g_drag.target.Reset();
    g_drag.accepted = false;
  }
  // The source also reads as null here when the handler ended the drag, since EndControlDrag
  // clears g_drag.
  if (!g_drag.source.Get())
    return; // freed by a handler
  bool accept = false;
  if (target) {
    const TDragState state = target == g_drag.target.Get() ? dsDragMove : dsDragEnter;
    // Stored after State is worked out, which compares with the old target, and before the call,
    // so that the check below can tell whether the handler freed the target or ended the drag.
    g_drag.target = TWeakRef<TControl>(target);
    target->DragOver(source, local.X, local.Y, state, accept);
    g_drag.target_pos = local;
  }
  g_drag.accepted = accept && g_drag.target.Get() == target;
  if (TControl *live = g_drag.source.Get())
    ShowDragCursor(g_drag.accepted ? live->DragCursor() : crNo);
}

void Activate(TPoint screen) {
  // Set before the first DragOver, so handlers already see ControlDragActive as true.
  g_drag.active = true;
  DragTo(screen);
}

} // namespace

void BeginControlDrag(TControl *source, bool immediate, int threshold) {
  if (!source)
    return;
  // The earlier drag is cancelled before the new state is stored, or its clean-up would wipe the
  // new source.
  if (g_dragging)
    EndControlDrag(false);
  g_dragging = true;
  g_drag = {};
  g_drag.source = TWeakRef<TControl>(source);
  g_drag.threshold = threshold >= 0 ? threshold : Application ? Application->DragThreshold() : 5;
  // Measured from where the button went down, else from the pointer now.
  TCustomForm *form = GetParentForm(source);
  if (!form || !form->PressPoint(g_drag.start))
    g_drag.start = CursorPos();
  source->SetMouseCapture(true); // the pointer's moves come to the source's form, wherever it is
  if (immediate)
    Activate(g_drag.start);
}

TControl *ControlDragSource() { return g_dragging ? g_drag.source.Get() : nullptr; }
bool ControlDragActive() { return g_dragging && g_drag.active && g_drag.source.Get(); }
TControl *ControlDragTarget() { return g_dragging ? g_drag.target.Get() : nullptr; }
bool ControlDragAccepted() { return g_dragging && g_drag.accepted; }

void EndControlDrag(bool drop) {
  if (!g_dragging)
    return;
  // The state is copied and cleared before a handler runs. A nested EndControlDrag then returns at
  // once, and a drag started by a handler is not overwritten afterwards.
  const DragState drag = g_drag;
  g_dragging = false;
  g_drag = {};
  TControl *source = drag.source.Get();
  if (source)
    source->SetMouseCapture(false);
  RestoreCursors();
  if (!drag.active)
    return; // never left the threshold: no drag happened
  TControl *target = drag.target.Get();
  TControl *dropped_on = nullptr;
  if (target) {
    if (drop && drag.accepted) {
      target->DragDrop(source, drag.target_pos.X, drag.target_pos.Y);
      // Read again because the drop handler may have freed the target; DoEndDrag then gets null.
      dropped_on = drag.target.Get();
    } else {
      bool ignored = false;
      target->DragOver(source, drag.target_pos.X, drag.target_pos.Y, dsDragLeave, ignored);
    }
  }
  if (TControl *live = drag.source.Get(); live && !live->IsFreeing()) {
    if (dropped_on)
      live->DoEndDrag(dropped_on, drag.target_pos.X, drag.target_pos.Y);
    else
      live->DoEndDrag(nullptr, 0, 0);
  }
}

void CancelControlDrag() { EndControlDrag(false); }

bool ControlDragMouseMove(TPoint screen) {
  if (!g_dragging)
    return false;
  if (!g_drag.source.Get()) {
    EndControlDrag(false);
    return false;
  }
  if (!g_drag.active) {
    // Either axis is enough: with a threshold of 5, a move of (4, 4) keeps waiting and (5, 0)
    // starts the drag. A threshold of 0 starts it at the first move.
    if (std::abs(screen.X - g_drag.start.X) < g_drag.threshold &&
        std::abs(screen.Y - g_drag.start.Y) < g_drag.threshold)
      return false; // still an ordinary press
    Activate(screen);
    return true;
  }
  DragTo(screen);
  return true;
}

bool ControlDragMouseUp(TPoint screen) {
  if (!g_dragging)
    return false;
  if (!g_drag.active) {
    EndControlDrag(false);
    return false; // the press ends as a press: the control gets its release and click
  }
  // A release at a new point asks the target there first, so the drop rests on an answer for that
  // very point. At the same point the last answer stands and no second dsDragMove is sent.
  if (!(screen == g_drag.asked_at))
    DragTo(screen);
  EndControlDrag(true);
  return true;
}
