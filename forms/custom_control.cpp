/*
 * Hands the owner to TWinControl and publishes nothing of its own.
 */
#include "forms/custom_control.h"

#include "rtl/class_builder.h"

TCustomControl::TCustomControl(TComponent *owner) : TWinControl(owner) {}

TAMSEL_PUBLISH(TCustomControl, b) {}
