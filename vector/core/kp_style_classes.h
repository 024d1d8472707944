#pragma once
// The control base, its style classes, the style container and the language component, for
// streaming (part of the core's registration list, kp_core_classes.h).
void RegisterStyleClasses();
