#pragma once
// A control that logs what reaches it ("A:down 5,5"), for the forms tests.

#include "forms/canvas.h"
#include "forms/custom_control.h"

#include <string>
#include <vector>

class TProbe : public TCustomControl {
  TAMSEL_CLASS(TProbe, TCustomControl)
public:
  explicit TProbe(TComponent *owner);

  std::vector<std::string> *log = nullptr;
  TDialogCodes wanted = 0;
  TColor fill = 0; // painted over the whole client area when not 0
  int paints = 0;
  bool hint_answer = true;
  bool log_window = false; // log CreateWnd and DestroyWnd too
  TRect hint_rect{};       // the cursor rectangle answered, when not empty
  WideString hint_text;

  TDialogCodes WantedKeys() const override { return wanted; }
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Click() override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void KeyDown(uint16_t &Key, TShiftState Shift) override;
  void KeyPress(WideChar &Key) override;
  void DoEnter() override;
  void DoExit() override;
  bool HintShow(THintInfo &Info) override;
  bool wheel_handled = false;

protected:
  void Paint() override;
  void ShowingChanged() override;
  void CreateWnd() override;
  void DestroyWnd() override;

private:
  void Log(const std::string &what);
};

// A probe on Parent at the given bounds, named and logging into Log.
TProbe *MakeProbe(TWinControl *parent, const std::string &name, TRect bounds,
                  std::vector<std::string> *log);
