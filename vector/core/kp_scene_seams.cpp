#include "vector/core/kp_scene_seams.h"

#include "rtl/failure.h"
#include "vector/core/kp_object.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<TWeakRef<TkpObject>> &Popups() {
  static std::vector<TWeakRef<TkpObject>> list;
  return list;
}

void DropFreed() {
  auto &list = Popups();
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto &r) { return !r.Get(); }),
             list.end());
}

// A content of fewer children is painted by the plain loop: the cast would cost more than it saves.
constexpr int kListedFrom = 32;

} // namespace

IkpScrollContent *ListingScrollContent(TkpObject *object) {
  return object && object->ChildrenCount() >= kListedFrom ? dynamic_cast<IkpScrollContent *>(object)
                                                          : nullptr;
}

void AddOpenPopup(TkpObject *popup) {
  DropFreed();
  if (!popup)
    return;
  const TWeakRef<TkpObject> ref(popup);
  if (std::find(Popups().begin(), Popups().end(), ref) == Popups().end())
    Popups().push_back(ref);
}

void RemoveOpenPopup(TkpObject *popup) {
  auto &list = Popups();
  const TWeakRef<TkpObject> ref(popup);
  list.erase(std::remove(list.begin(), list.end(), ref), list.end());
  DropFreed();
}

int OpenPopupCount() {
  DropFreed();
  return static_cast<int>(Popups().size());
}

std::vector<TkpObject *> OpenPopups() {
  DropFreed();
  std::vector<TkpObject *> open;
  open.reserve(Popups().size());
  for (const auto &ref : Popups())
    open.push_back(ref.Get());
  return open;
}

void CloseAllPopups() {
  // A copy: closing takes each popup out of the list, and a handler may open or free others.
  const std::vector<TWeakRef<TkpObject>> open = Popups();
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if (auto *popup = dynamic_cast<IplOpenPopup *>(it->Get())) {
      try {
        popup->ClosePopup();
      } catch (...) {
        ReportCurrentFailure(it->Get());
      }
    }
}

void FreeOpenPopups() { Popups().clear(); }
