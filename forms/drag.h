#pragma once
// Drags between controls, one at a time in the process. A drag begins with BeginDrag (at once,
// or once the pointer has moved a threshold with the button down), follows the pointer over
// every form of the application - the control under it is asked through DragOver whether it
// accepts, and the pointer shows the source's drag cursor or crNo - and ends when the button
// is released (dropped on the control under the pointer when it accepts) or with Esc
// (cancelled). The source hears DoEndDrag either way. Everything is held weakly, so freeing
// the source, the target or a form mid-drag ends the drag cleanly.

#include "forms/forms_types.h"

class TControl;

void BeginControlDrag(TControl *source, bool immediate, int threshold);
// The control being dragged, or waiting for the threshold; null when there is none.
TControl *ControlDragSource();
// Past the threshold: the drag follows the pointer.
bool ControlDragActive();
// The control under the pointer that was last asked, and whether it accepted.
TControl *ControlDragTarget();
bool ControlDragAccepted();
void EndControlDrag(bool drop);
void CancelControlDrag();

// From the forms' input: the pointer moved or the button was released at a screen point. True
// when the drag used the event (the form then does nothing more with it).
bool ControlDragMouseMove(TPoint screen);
bool ControlDragMouseUp(TPoint screen);
