#include "vector/core/kp_later_classes.h"

#include "rtl/class_info.h"

#include <array>

bool IsLaterClass(const TObject *object, TkpLaterClass which) {
  static constexpr std::array<const char *, 7> kNames = {
      "TkpControl",     "TkpPopup",         "TkpPopupItem",  "TkpComboListBox",
      "TkpControlBase", "TkpScrollContent", "TkpTextControl"};
  // Class tables live as long as the program, so a class once found stays valid; one not yet
  // registered is looked up again next time.
  static std::array<const TClassInfo *, kNames.size()> found{};
  if (!object)
    return false;
  const auto slot = static_cast<size_t>(which);
  if (!found[slot])
    found[slot] = FindClass(kNames[slot]);
  return found[slot] && object->InheritsFrom(*found[slot]);
}
