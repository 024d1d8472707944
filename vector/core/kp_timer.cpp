/*
 * Publishes the timer with no properties of its own.
 */
#include "vector/core/kp_timer.h"

#include "rtl/class_builder.h"

TAMSEL_PUBLISH(TkpTimer, b) {}
