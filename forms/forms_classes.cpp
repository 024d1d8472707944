/*
 * Fills the class registry with the forms layer's components, so that streams can create them by
 * class name, and ties cursor names to the cursor properties of controls. The two converters below
 * are inverses: one serves writing, the other reading.
 */
#include "forms/forms_classes.h"

#include "forms/action_list.h"
#include "forms/actions.h"
#include "forms/application_events.h"
#include "forms/custom_control.h"
#include "forms/form.h"
#include "forms/image_list.h"
#include "forms/menus.h"
#include "forms/size_constraints.h"
#include "forms/timer.h"
#include "forms/tray_icon.h"
#include "rtl/class_info.h"
#include "rtl/filer.h"

namespace {

// The range is tested before the cast, because a number beyond 16 bits could otherwise narrow to
// some other cursor's number. False means that the value has no name.
bool CursorIdent(int64_t value, std::string &ident) {
  return value >= INT16_MIN && value <= INT16_MAX &&
         CursorToIdent(static_cast<TCursor>(value), ident);
}

bool IdentCursor(std::string_view ident, int64_t &value) {
  // The name is resolved into a local, so value stays untouched when the name is unknown.
  TCursor cursor = crDefault;
  if (!IdentToCursor(ident, cursor))
    return false;
  value = cursor;
  return true;
}

} // namespace

void RegisterFormsClasses() {
  for (const TClassInfo *cls :
       {&TTimer::StaticClassInfo(), &TApplicationEvents::StaticClassInfo(),
        &TPopupMenu::StaticClassInfo(), &TMenuItem::StaticClassInfo(), &TAction::StaticClassInfo(),
        &TCustomControl::StaticClassInfo(), &TForm::StaticClassInfo(),
        &TSizeConstraints::StaticClassInfo(), &TTrayIcon::StaticClassInfo()})
    RegisterClass(*cls);
  RegisterClass(TActionList::StaticClassInfo());
  RegisterClass(TCustomImageList::StaticClassInfo());
  // Cursors stream by name ("crHandPoint") and, for the slots a program fills, by number.
  const TClassInfo &control = TControl::StaticClassInfo();
  // A property that TControl does not publish is passed over without an error.
  for (const char *name : {"Cursor", "DragCursor"})
    if (const TPropInfo *prop = control.FindProperty(name))
      RegisterIntegerConsts(*prop, &CursorIdent, &IdentCursor);
}
