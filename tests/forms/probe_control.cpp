/*
 * Writes the input, focus, hint and visibility events that reach the control to a log shared by
 * the probes of a test, as lines of the form "Name:what". Input and focus handlers log first and
 * then call the base class, so whatever the base class sets off is logged after its cause. Paints
 * are only counted, and window creation and destruction are logged on request.
 */
#include "tests/forms/probe_control.h"

#include "forms/form.h"
#include "rtl/class_builder.h"

TProbe::TProbe(TComponent *owner) : TCustomControl(owner) {}

// Without a log the probe stays silent, so one can be used just for its paint count or its
// answers.
void TProbe::Log(const std::string &what) {
  if (log)
    log->push_back(Name() + ":" + what);
}

void TProbe::MouseEnter() {
  Log("enter");
  Super::MouseEnter();
}

void TProbe::MouseLeave() {
  Log("leave");
  Super::MouseLeave();
}

// A left press at 5,5 on a probe named A gives "A:down 0 5,5"; with ssDouble in Shift the word is
// "double".
void TProbe::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  Log((Shift.Contains(ssDouble) ? "double " : "down ") + std::to_string(int(Button)) + " " +
      std::to_string(X) + "," + std::to_string(Y));
  Super::MouseDown(Button, Shift, X, Y);
}

void TProbe::MouseMove(TShiftState Shift, int X, int Y) {
  Log("move " + std::to_string(X) + "," + std::to_string(Y));
  Super::MouseMove(Shift, X, Y);
}

void TProbe::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  Log("up " + std::to_string(int(Button)) + " " + std::to_string(X) + "," + std::to_string(Y));
  Super::MouseUp(Button, Shift, X, Y);
}

void TProbe::Click() {
  Log("click");
  Super::Click();
}

void TProbe::DblClick() {
  Log("dblclick");
  Super::DblClick();
}

bool TProbe::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  Log("wheel " + std::to_string(WheelDelta));
  // The base class is called first, so its own handling runs even when wheel_handled would already
  // give true.
  return Super::DoMouseWheel(Shift, WheelDelta, MousePos) || wheel_handled;
}

// The key is logged before the base class gets it by reference and could change it.
void TProbe::KeyDown(uint16_t &Key, TShiftState Shift) {
  Log("key " + std::to_string(Key));
  Super::KeyDown(Key, Shift);
}

void TProbe::KeyPress(WideChar &Key) {
  Log("char " + std::to_string(int(Key)));
  Super::KeyPress(Key);
}

void TProbe::DoEnter() {
  Log("focus");
  Super::DoEnter();
}

void TProbe::DoExit() {
  Log("blur");
  Super::DoExit();
}

bool TProbe::HintShow(THintInfo &Info) {
  Log("hint? " + std::to_string(Info.CursorPos.X) + "," + std::to_string(Info.CursorPos.Y));
  // An unset rectangle or text leaves what the caller put in Info, so a test overrides only what
  // it sets.
  if (!IsRectEmpty(hint_rect))
    Info.CursorRect = hint_rect;
  if (!hint_text.empty())
    Info.HintStr = hint_text;
  return hint_answer;
}

void TProbe::Paint() {
  ++paints;
  if (fill && Canvas())
    Canvas()->FillRect(ClientRect(), fill);
}

void TProbe::ShowingChanged() { Log(Showing() ? "showing" : "hidden"); }

void TProbe::CreateWnd() {
  // The question mark shows that the form had no window at this moment.
  if (log_window)
    Log(FormWindow() ? "window" : "window?");
  Super::CreateWnd();
}

void TProbe::DestroyWnd() {
  // Logged before the base class destroys the window, so "window gone" means the form's window
  // could still be reached here.
  if (log_window)
    Log(FormWindow() ? "window gone" : "window gone?");
  Super::DestroyWnd();
}

TProbe *MakeProbe(TWinControl *parent, const std::string &name, TRect bounds,
                  std::vector<std::string> *log) {
  TCustomForm *form = GetParentForm(parent);
  // The form owns the probe where there is one, else the parent does, so no test has to free it.
  auto *probe = new TProbe(form ? static_cast<TComponent *>(form) : parent);
  probe->SetName(name);
  // Name and log are set before the parent, so events caused by the parenting are logged under the
  // right name.
  probe->log = log;
  probe->SetBoundsRect(bounds);
  probe->SetParent(parent);
  return probe;
}

TAMSEL_PUBLISH(TProbe, b) {}
