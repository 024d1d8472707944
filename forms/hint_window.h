#pragma once
// THintWindow: the small window the application shows a hint in: borderless, above other
// windows, out of the taskbar, never taking the focus, and transparent to the pointer. It is
// not among the screen's forms.

#include "forms/form.h"

class THintWindow : public TCustomForm {
  TAMSEL_CLASS(THintWindow, TCustomForm)
public:
  explicit THintWindow(TComponent *owner);
  void CreateParams(TCreateParams &Params) override;
  // Shows Text with the window's top-left corner at Pos (screen pixels), kept on Pos's monitor.
  void ActivateHint(TPoint pos, const WideString &text);
  // The size the text needs.
  TRect CalcHintRect(const WideString &text) const;
  void ReleaseHandle() { Hide(); }

protected:
  void Paint() override;
};
