#pragma once
// The launcher's items: TscItemData, one shortcut or folder of items.xml with its tile, and the
// lists that hold items under the key "page,index" (a folder's children under "0,index").
//
// A record keeps its element of the item document (the document owns it) and weak references
// to its tile objects (the scene owns them); FreeItem frees a record with its tile. A list does
// not own its records: whoever removes an entry frees the record.
//
// Texts that come from outside (entry names, file names) pass StorableText before they reach
// the document, so the file always reads back. UI thread only.

#include "rtl/object.h"
#include "rtl/wide_string.h"

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

class TdvFloatAnimation;
class TdvGUIObjectLayer;
class TdvVisualObject;
class TkeText;
class TkpImage;
class TscItemData;

struct TscItemEntry {
  std::string Key;
  TscItemData *Item = nullptr;
};

// The key of an item: page, a comma, index, both in decimal.
std::string ItemKey(int32_t page, int32_t index);
// Orders keys by page, then by index (each the number before or after the first ','; text that
// is no number counts 0). Less than 0, 0 or greater than 0.
int CompareItemKeys(std::string_view a, std::string_view b);
// Orders keys by the part after the first ',' only (a folder's children).
int CompareItemIndex(std::string_view a, std::string_view b);

class TscItemList {
public:
  int Count() const { return static_cast<int>(m_entries.size()); }
  // Null and an empty key outside the list.
  TscItemData *Items(int index) const;
  const std::string &Keys(int index) const;
  void Add(std::string key, TscItemData *item) { m_entries.push_back({std::move(key), item}); }
  void SetKey(int index, std::string key);
  // Removes the entry; the record is not freed.
  void Delete(int index);
  // -1 when absent.
  int IndexOfItem(const TscItemData *item) const;
  int IndexOfKey(std::string_view key) const;
  void Move(int from, int to);
  // Stable: entries with equal keys keep their order.
  void Sort(int (*compare)(std::string_view, std::string_view));
  void Clear() { m_entries.clear(); }
  const std::vector<TscItemEntry> &Entries() const { return m_entries; }

private:
  std::vector<TscItemEntry> m_entries;
};

class TscItemData : public TObject {
public:
  TscItemData() = default;

  pugi::xml_node Node;
  WideString Text;
  WideString Path;
  WideString Arguments;
  WideString Description;
  WideString Hotkey;
  WideString Icon;
  WideString FileBase;
  int32_t Page = 0;
  int32_t Index = 0;
  int32_t ShowCmd = 1;
  bool IsFolder = false;
  TWeakRef<TdvGUIObjectLayer> Layer;
  TWeakRef<TkpImage> IconImage;
  TWeakRef<TkpImage> ShadowImage;
  TWeakRef<TkeText> Caption;
  TWeakRef<TkpImage> CloseBox;
  TWeakRef<TdvFloatAnimation> Wobble;
  TWeakRef<TdvVisualObject> Container;
  TWeakRef<TdvVisualObject> ChildLayout;
  TscItemList Children;
  std::string FolderGUID;
  TscItemData *Parent = nullptr;
  bool CustomFolderIcon = false;
  float HomeX = 0;
  float HomeY = 0;
};

// Frees a folder's children (their tiles, then their records), then the item's tile layer (and
// with it every tile object), then a folder's children layout, then the record. Null does
// nothing.
void FreeItem(TscItemData *item);

// Text as the item file can hold it: invalid UTF-16 (lone surrogates) and the characters XML
// forbids (controls other than tab, line feed and carriage return; U+FFFE, U+FFFF) become
// U+FFFD.
WideString StorableText(WideStringView text);
// The text is stored as it is: StorableText changes nothing and it holds no U+FFFD (which marks
// bytes that were lost on the way in).
bool IsStorableText(WideStringView text);
// "{" 8-4-4-4-12 hexadecimal digits "}" and nothing else: safe as a file name.
bool IsGUIDText(std::string_view text);

// The document as items.xml holds it: UTF-8, the declaration's encoding "utf-8", indented.
std::string ItemDocumentText(pugi::xml_document &doc);
// Writes it atomically; false when nothing could be written.
bool WriteItemDocument(pugi::xml_document &doc, WideStringView file);
