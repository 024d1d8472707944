#pragma once
// The forms layer's streamable classes enter the class registry from this one list, called at
// start-up (and by tests that read streams).

void RegisterFormsClasses();
