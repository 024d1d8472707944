/*
 * Supplies the publishing definition for TdvPhysics, with an empty body.
 */
#include "scene3d/dv_physics.h"

#include "rtl/class_builder.h"

TAMSEL_PUBLISH(TdvPhysics, b) {}
