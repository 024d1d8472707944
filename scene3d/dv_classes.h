#pragma once
// The 3D engine's published classes, entered into the class registry at start-up so that streams
// and scripts find them by name. The one list of this folder: a class published here is
// registered here.

void RegisterScene3DClasses();
