#pragma once
// The colour choice of the dialog service on a display: a colour panel, a swatch and OK and
// Cancel buttons in a modal HUD window. Without a window system the choice is cancelled at
// once, so headless runs never wait; tests install scripted answers in its place.

#include "forms/form.h"
#include "platform/dialogs/file_dialogs.h"

class TkpButton;
class TkpColorPanel;
class TkpHudWindow;
class TKestleMain;

// The dialog's form. OK closes it with mrOk, Cancel, Escape or the close button otherwise.
class TkpColorDialogForm : public TForm {
  TAMSEL_CLASS(TkpColorDialogForm, TForm)
public:
  explicit TkpColorDialogForm(TComponent *owner);

  // Shows Initial (ARGB) in the panel.
  void SetColor(uint32_t initial);
  uint32_t Color() const;
  TKestleMain *Scene() const { return m_scene; }
  TkpColorPanel *Panel() const { return m_panel; }
  TkpButton *OkButton() const { return m_ok; }
  TkpButton *CancelButton() const { return m_cancel; }

private:
  TKestleMain *m_scene = nullptr;   // owned by the form
  TkpHudWindow *m_window = nullptr; // the scene's root
  TkpColorPanel *m_panel = nullptr; // children of the window
  TkpButton *m_ok = nullptr;
  TkpButton *m_cancel = nullptr;
};

class TkpDisplayColorDialog final : public plat::ColorDialog {
public:
  // Runs the dialog modally; nullopt when cancelled or when there is no window system.
  std::optional<uint32_t> choose(uint32_t initial) override;
};

// Puts the display dialog into the dialog service unless another is installed; at the end the
// service goes back to its default.
void InstallColorDialog();
void RemoveColorDialog();
