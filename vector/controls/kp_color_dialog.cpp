/*
 * Lets the user pick an ARGB colour in a modal window and hands it back to whoever asked the
 * dialog service. A form is built for one run, given the initial colour, shown modally, and read
 * back only after OK. Colours enter and leave the panel as text, so plColorToStr and plStrToColor
 * sit on either side of it. One shared dialog object is put into the service's slot and taken out
 * again, with g_installed remembering whether this code put it there.
 */
#include "vector/controls/kp_color_dialog.h"

#include "forms/application.h"
#include "rtl/class_builder.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_color_controls.h"
#include "vector/controls/kp_window.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_color.h"

TkpColorDialogForm::TkpColorDialogForm(TComponent *owner) : TForm(owner) {
  SetBorderStyle(bsNone);
  SetPosition(poScreenCenter);
  SetBounds(0, 0, 340, 290);
  SetCaption(u"Color");
  SetKeyPreview(true);
  m_scene = new TKestleMain(this);
  m_scene->SetAlign(alClient);
  m_scene->SetParent(this);
  m_window = new TkpHudWindow(nullptr);
  m_window->SetAlign(vaClient);
  m_window->SetText(u"Color");
  m_scene->AddObject(m_window);

  auto *buttons = new TkpLayout(nullptr);
  buttons->SetAlign(vaBottom);
  buttons->SetHeight(30);
  buttons->Padding()->SetRect({10, 4, 10, 10});
  m_window->AddObject(buttons);
  m_cancel = new TkpHudButton(nullptr);
  m_cancel->SetText(u"Cancel");
  m_cancel->SetWidth(80);
  m_cancel->SetAlign(vaRight);
  m_cancel->SetModalResult(mrCancel);
  buttons->AddObject(m_cancel);
  m_ok = new TkpHudButton(nullptr);
  m_ok->SetText(u"OK");
  m_ok->SetWidth(80);
  m_ok->SetAlign(vaRight);
  m_ok->Padding()->SetRect({0, 0, 8, 0});
  m_ok->SetModalResult(mrOk);
  m_ok->SetDefault(true);
  buttons->AddObject(m_ok);

  auto *box = new TkpColorBox(nullptr);
  box->SetAlign(vaRight);
  box->SetWidth(50);
  box->Padding()->SetRect({10, 10, 10, 10});
  m_window->AddObject(box);
  m_panel = new TkpColorPanel(nullptr);
  m_panel->SetAlign(vaClient);
  m_panel->Padding()->SetRect({10, 10, 0, 0});
  m_window->AddObject(m_panel);
  m_panel->SetColorBox(box);
}

void TkpColorDialogForm::SetColor(uint32_t initial) { m_panel->SetColor(plColorToStr(initial)); }

uint32_t TkpColorDialogForm::Color() const { return plStrToColor(m_panel->Color()); }

TAMSEL_PUBLISH(TkpColorDialogForm, b) {}

std::optional<uint32_t> TkpDisplayColorDialog::choose(uint32_t initial) {
  if (!Application || !Application->WindowSystem())
    return std::nullopt; // no display to show it on
  auto *form = CreateNew<TkpColorDialogForm>(Application);
  // Handlers run during the modal loop and may free the form, so it is reached afterwards only
  // through this reference. A form that is gone gives nullopt, even with mrOk.
  const TWeakRef<TkpColorDialogForm> alive(form);
  form->SetColor(initial);
  const TModalResult result = form->ShowModal();
  std::optional<uint32_t> chosen;
  if (TkpColorDialogForm *still = alive.Get()) {
    if (result == mrOk)
      chosen = still->Color();
    still->Free();
  }
  return chosen;
}

namespace {
TkpDisplayColorDialog &DisplayColorDialog() {
  // Made on first use; RemoveColorDialog compares this one address with the installed dialog's.
  static TkpDisplayColorDialog dialog;
  return dialog;
}
bool g_installed = false;
} // namespace

void InstallColorDialog() {
  if (plat::ColorDialogSlot::installed())
    return;
  plat::ColorDialogSlot::install(DisplayColorDialog());
  g_installed = true;
}

void RemoveColorDialog() {
  // Resets the slot only while it still holds this dialog, so one installed over it later stays in
  // place.
  if (g_installed && &plat::CurrentColorDialog() == &DisplayColorDialog())
    plat::ColorDialogSlot::reset();
  g_installed = false;
}
