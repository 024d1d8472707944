/*
 * Sends a value object's change notification at once, unless a guard is holding it.
 */
#include "rtl/value_object.h"

#include "rtl/class_builder.h"

void TValueObject::Changed() {
  if (m_hold == 0)
    DoChange();
}

TAMSEL_PUBLISH(TValueObject, b) {}
