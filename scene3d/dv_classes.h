#pragma once
// The 3D engine's published classes, entered into the class registry at start-up so that streams
// and scripts find them by name. The one list of this folder: a class published here is
// registered here.

// Adds the 3D unit's steps to the toolkit's start-up (its classes) and shutdown (the named-bitmap
// and object-category registries emptied); a second call adds nothing. The program calls it
// before InitToolkit (vector/graphics/kp_toolkit.h).
void RegisterScene3DToolkit();
// The registrations themselves, for tests that read streams without starting the toolkit: the
// value and resource classes with the class registry, the object classes under their
// categories ("Scene", "Resources").
void RegisterScene3DClasses();
