/*
 * Keeps one list of category and class pairs that registration fills, readers get by reference and
 * shutdown empties; a class may stand under several categories, but once in each.
 */
#include "scene3d/dv_object_categories.h"

#include "rtl/class_info.h"

#include <algorithm>

namespace {
std::vector<TdvObjectCategory> &Entries() {
  static std::vector<TdvObjectCategory> entries;
  return entries;
}
} // namespace

void dvRegisterObjectClasses(const std::string &category,
                             std::initializer_list<const TClassInfo *> classes) {
  auto &entries = Entries();
  for (const TClassInfo *cls : classes) {
    if (!cls)
      continue;
    std::erase_if(entries, [&](const TdvObjectCategory &e) {
      return e.cls == cls && e.category == category;
    });
    // Registering A, then B leaves B first.
    entries.insert(entries.begin(), {category, cls});
    RegisterClass(*cls);
  }
}

const std::vector<TdvObjectCategory> &dvObjectCategories() { return Entries(); }

void dvFreeObjectCategories() { Entries().clear(); }
