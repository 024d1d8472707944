/*
 * Lookups walk one function-local list in insertion order and resolve an entry's weak owner only
 * when its name matches, while renaming and removal pick entries by the owner's object id.
 */
#include "scene3d/dv_named_bitmaps.h"

#include "rtl/text.h"

#include <algorithm>
#include <vector>

namespace {

struct Entry {
  std::string name;
  TWeakRef<TObject> owner;
};

std::vector<Entry> &Entries() {
  static std::vector<Entry> entries;
  return entries;
}

} // namespace

void dvAddNamedBitmap(TObject *owner, std::string name) {
  if (dynamic_cast<IdvNamedBitmap *>(owner))
    Entries().push_back({std::move(name), TWeakRef<TObject>(owner)});
}

void dvRenameNamedBitmap(const TObject *owner, std::string name) {
  if (!owner)
    return;
  for (Entry &entry : Entries())
    if (entry.owner.Id() == owner->Id())
      entry.name = name;
}

void dvRemoveNamedBitmap(const TObject *owner) {
  if (!owner)
    return;
  const TObjectId id = owner->Id();
  std::erase_if(Entries(), [id](const Entry &entry) { return entry.owner.Id() == id; });
}

TdvBitmap *dvFindNamedBitmap(std::string_view name) {
  if (name.empty())
    return nullptr;
  // A matching entry whose owner is gone is passed over, so a later duplicate can still answer; a
  // live owner ends the search even when its bitmap is null.
  for (const Entry &entry : Entries())
    if (SameText(entry.name, name))
      if (auto *owner = dynamic_cast<IdvNamedBitmap *>(entry.owner.Get()))
        return owner->NamedBitmap();
  return nullptr;
}

void dvFreeNamedBitmaps() { Entries().clear(); }
