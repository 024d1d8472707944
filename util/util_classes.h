#pragma once
// The utility layer's published classes, entered into the class registry at start-up so that
// streams and scripts find them by name.

void RegisterUtilClasses();
