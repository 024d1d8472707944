/*
 * Maps a kind number to icon, buttons and focused button, then shows the platform's box and
 * returns its answer. Kinds without a case keep the request's defaults.
 */
#include "util/message_box.h"

#include "platform/dialogs/message_box.h"
#include "util/lang.h"

WideString ApplicationTitle = u"Tamsel";

int ShowMessageBox(WideStringView text, int kind) {
  // Declared outside the try so that the handler can still derive the neutral answer from what was
  // filled in.
  plat::MessageBoxRequest request;
  try {
    request.title = GetLangText(ApplicationTitle, u"Lang", u"");
    request.text = WideString(text);
    switch (kind) {
    case 1:
      request.icon = plat::MessageIcon::Error;
      break;
    case 2:
      request.icon = plat::MessageIcon::Question;
      request.buttons = plat::MessageButtons::OkCancel;
      break;
    case 3:
      request.icon = plat::MessageIcon::Question;
      request.buttons = plat::MessageButtons::YesNoCancel;
      // Buttons count from zero: 2 is Cancel after Yes and No, as 1 is Cancel after OK in kind 4.
      request.default_button = 2;
      break;
    case 4:
      request.icon = plat::MessageIcon::Question;
      request.buttons = plat::MessageButtons::OkCancel;
      request.default_button = 1;
      break;
    default:
      break;
    }
    return plat::CurrentMessageBox().show(request);
  } catch (...) {
    return plat::neutral_answer(request);
  }
}
