#pragma once
// The widget library's start-up: one explicit list of its streamable classes. The program calls
// RegisterWidgetToolkit (after RegisterCoreToolkit) before InitToolkit (kp_toolkit.h).

// Adds the widgets' registrations to the toolkit's start-up; a second call adds nothing.
void RegisterWidgetToolkit();
// The registrations themselves, for tests that read streams without starting the toolkit: the
// settings classes for streaming, the widgets under the palette's "KestleVCL" and the widget
// animations under "Animations".
void RegisterWidgetClasses();
