#pragma once
// The process-wide registry of named bitmaps, through which a material takes its texture from
// another object by name (the object tree's bitmap objects, bitmap streams and buffer layers
// register here). Entries are (name, owner) pairs, unordered, duplicates allowed; owners are
// held weakly, so an entry whose owner was freed finds nothing. UI thread only.

#include "rtl/object.h"

#include <string>
#include <string_view>

class TdvBitmap;

// What an owner of an entry supplies.
class IdvNamedBitmap {
public:
  // The owner's bitmap; null when it has none at the moment.
  virtual TdvBitmap *NamedBitmap() = 0;

protected:
  ~IdvNamedBitmap() = default;
};

// Adds an entry for Owner (an object that implements IdvNamedBitmap; others are refused).
void dvAddNamedBitmap(TObject *owner, std::string name);
// Renames Owner's entries.
void dvRenameNamedBitmap(const TObject *owner, std::string name);
void dvRemoveNamedBitmap(const TObject *owner);
// The bitmap of the first entry, in the order added, whose name equals Name ignoring ASCII case;
// null for an empty name or when none matches.
TdvBitmap *dvFindNamedBitmap(std::string_view name);
// Empties the registry (the 3D unit's shutdown).
void dvFreeNamedBitmaps();
