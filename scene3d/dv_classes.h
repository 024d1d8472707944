#pragma once
// The 3D engine's classes that streams create by name. Called once at start-up (the 3D unit's
// start-up adds the object tree's classes beside these).

void dvRegisterValueClasses();
