#pragma once
// The forms layer on a manual clock and the headless window system, with an application
// object for the test.

#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "forms/menus.h"
#include "forms/screen.h"
#include "platform/headless/headless_window_system.h"
#include "rtl/filer.h"
#include "rtl/object_text.h"
#include "tests/support/loop_fixture.h"

#include <string_view>

namespace forms_testing {

class FormsTest : public testing_support::LoopTest {
protected:
  FormsTest() {
    RegisterFormsClasses();
    app.SetWindowSystem(&screen);
  }

  // A form shown at the bounds (screen pixels), its messages served.
  TForm *ShowForm(TRect bounds, const std::string &name = "Form1") {
    TForm *form = CreateNew<TForm>(&app);
    form->SetName(name);
    form->SetBoundsRect(bounds);
    form->Show();
    Pump();
    return form;
  }
  // Serves what is waiting (input, paints, due timers).
  void Pump() { loop.process_messages(); }
  plat::HeadlessWindow *WindowOf(TCustomForm *form) {
    return static_cast<plat::HeadlessWindow *>(form->Window());
  }

  // Before the application, so that what its forms log while they are freed still lands here.
  std::vector<std::string> log;
  plat::HeadlessWindowSystem screen{loop};
  TLocal<TApplication> app{nullptr};
};

// A form at Bounds with a pop-up menu shown through a Presenter installed for the test; the
// menu's OnPopup and OnCloseUp and the clicks of items made by Add are logged.
template <class Presenter> class MenuTest : public FormsTest {
protected:
  explicit MenuTest(TRect bounds) {
    SetMenuPresenter(&presenter);
    form = ShowForm(bounds);
    menu = new TPopupMenu(form);
    menu->OnPopup = TNotifyEvent::FromFunction([this](TObject *) { log.push_back("popup"); });
    menu->OnCloseUp = TNotifyEvent::FromFunction([this](TObject *) { log.push_back("closeup"); });
  }
  ~MenuTest() override { SetMenuPresenter(nullptr); }

  // An item of the form named Name under Parent, logging "click <Name>".
  TMenuItem *Add(TMenuItem *parent, const std::string &name, const std::string &caption) {
    auto *item = new TMenuItem(form);
    item->SetName(name);
    item->SetCaption(Utf8ToWide(caption));
    item->OnClick =
        TNotifyEvent::FromFunction([this, name](TObject *) { log.push_back("click " + name); });
    parent->Add(item);
    return item;
  }

  Presenter presenter;
  TForm *form = nullptr;
  TPopupMenu *menu = nullptr;
};

// Reads the text form of a component stream into Root (or a new root owned by Owner); read
// errors are collected in Errors and passed over.
inline TComponent *ReadText(std::string_view text, TComponent *root, TComponent *owner = nullptr,
                            std::vector<std::string> *errors = nullptr) {
  TBytes binary;
  if (!ObjectTextToBinary(text, binary))
    return nullptr;
  TBytesStream stream(binary);
  TReader reader(stream);
  reader.OnError = [errors](TReader &, const std::string &message, bool &handled) {
    if (errors)
      errors->push_back(message);
    handled = true;
  };
  return reader.ReadRootComponent(root, owner);
}

// The text form of Root as a component stream.
inline std::string WriteText(TComponent *root) {
  TMemoryStream stream;
  {
    TWriter writer(stream);
    writer.WriteRootComponent(root);
  }
  std::string text;
  ObjectBinaryToText(stream.Bytes(), text);
  return text;
}

} // namespace forms_testing
