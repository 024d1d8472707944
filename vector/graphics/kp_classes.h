#pragma once
// The 2D toolkit's published classes, entered into the class registry by the toolkit's start-up
// (InitToolkit) so that streams and scripts find them by name. The one list of this folder: a
// class published here is registered here.

void RegisterGraphicsClasses();
