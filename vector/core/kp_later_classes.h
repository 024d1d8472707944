#pragma once
// Classes of higher layers that the object tree and the visual object must recognise (controls,
// content, popups, the widget base, a scroll box's content),
// found by their registered names in the class registry: an object is one when its class is
// the registered class or derives from it. False while no such class is registered.

#include "rtl/object.h"

enum class TkpLaterClass {
  Control,
  Content,
  Popup,
  PopupItem,
  ComboListBox,
  ControlBase,
  ScrollContent
};

bool IsLaterClass(const TObject *object, TkpLaterClass which);
