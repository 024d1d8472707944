#pragma once
// The first run: items.xml made from the programs the user already has (CollectShortcuts), the
// accessory tools in one folder after them.
//
// A shortcut read from a desktop entry is stored with the entry file itself as its path and no
// arguments: the entry carries the icon, the terminal flag and the field codes, which its
// program path would lose. Names are made storable (StorableText); a shortcut whose path or
// arguments cannot be stored as they are is left out. UI thread only.

#include "launcher/launcher_items.h"
#include "util/shortcuts.h"

// The Accessories folder's identity.
inline constexpr char kAccessoriesGUID[] = "{9DCD9A26-6890-4009-B368-B7047E35856D}";

// Fills Doc's root (made "shortcuts" when missing) from the user's shortcuts and accessories,
// numbered over all pages (items per page from the settings' columns and rows), then writes it
// to File. False when the file could not be written.
bool GenerateItemFile(pugi::xml_document &doc, WideStringView file);
// The same from given lists (the first run's lists; tests give their own).
bool GenerateItemFile(pugi::xml_document &doc, WideStringView file, const TXShortcutList &programs,
                      const TXShortcutList &accessories);
