#pragma once
// The scene core's start-up: one explicit list of its streamable classes and what it installs
// into the layers below. The program calls RegisterCoreToolkit before InitToolkit (kp_toolkit.h).

// Adds the core's steps to the toolkit's start-up and shutdown; a second call adds nothing.
void RegisterCoreToolkit();
// The registrations themselves, for tests that read streams without starting the toolkit:
// TkpObject, TkpTimer and TkpVisualObject for streaming, the animations under the palette's
// "Animations", and the painting of visual brushes.
void RegisterCoreClasses();
