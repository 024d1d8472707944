#pragma once
// The controls layer's start-up: one explicit list of its streamable classes under their palette
// categories. The program calls RegisterControlsToolkit before InitToolkit (kp_toolkit.h), after
// RegisterCoreToolkit.

// Adds the controls' registrations to the toolkit's start-up; a second call adds nothing.
void RegisterControlsToolkit();
// The registrations themselves, for tests that read streams without starting the toolkit.
void RegisterControlsClasses();
