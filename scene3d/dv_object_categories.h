#pragma once
// The process-wide registry of 3D object classes by category, read by design tools (an insert
// menu); the newest registration comes first. UI thread only.

#include <initializer_list>
#include <string>
#include <vector>

class TClassInfo;

struct TdvObjectCategory {
  std::string category;
  const TClassInfo *cls;
};

// For each class, first to last: (Category, class) goes to the front of the registry (an
// entry already there moves to the front) and the class enters the class registry.
void dvRegisterObjectClasses(const std::string &category,
                             std::initializer_list<const TClassInfo *> classes);
// The entries, newest first.
const std::vector<TdvObjectCategory> &dvObjectCategories();
// Empties the registry (the 3D unit's shutdown).
void dvFreeObjectCategories();
