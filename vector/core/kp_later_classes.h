#pragma once
// Classes of higher layers that the object tree, the visual object and the scene window must
// recognise (popups, the widget base, a scroll box's content, text controls; controls for the
// scene window), found by their registered names in the class registry: an object is one when
// its class is the registered class or derives from it. False while no such class is registered.

#include "rtl/object.h"

enum class TkpLaterClass {
  Control,
  Popup,
  PopupItem,
  ComboListBox,
  ControlBase,
  ScrollContent,
  TextControl
};

bool IsLaterClass(const TObject *object, TkpLaterClass which);
