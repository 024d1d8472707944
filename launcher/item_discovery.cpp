/*
 * Turns two lists of shortcuts into a first item file. ToStored trims a shortcut and rejects what
 * the file cannot hold; the programs that pass become numbered items directly under the root, and
 * the accessories that pass go into one folder item after them. The finished document is then
 * written out, and the result of that write is the result of the whole.
 */
#include "launcher/item_discovery.h"

#include "launcher/launcher_settings.h"
#include "rtl/text.h"
#include "util/file_utils.h"
#include "util/lang.h"
#include "util/xml_attributes.h"

#include <algorithm>

namespace {

struct Stored {
  WideString Path, Text, Arguments;
};

// What the item file keeps of a shortcut; false when it cannot keep it unchanged.
bool ToStored(const TXShortcut &shortcut, Stored &out) {
  const bool entry = WideEndsText(u".desktop", shortcut.SourceFile);
  out.Path = Trim(entry ? shortcut.SourceFile : shortcut.Path);
  out.Arguments = entry ? WideString() : Trim(shortcut.Arguments);
  out.Text = Trim(StorableText(shortcut.Name));
  // The name is not tested, since StorableText has already been applied to it; a shortcut with an
  // empty path is dropped.
  return !out.Path.empty() && IsStorableText(out.Path) && IsStorableText(out.Arguments);
}

// An empty value adds no attribute at all; NodeToItem reads a missing one as its default.
void SetText(pugi::xml_node node, const char *name, const WideString &value) {
  if (!value.empty())
    node.append_attribute(name).set_value(WideToUtf8(value).c_str());
}

void SetInt(pugi::xml_node node, const char *name, int32_t value) {
  node.append_attribute(name).set_value(std::to_string(value).c_str());
}

pugi::xml_node AppendShortcut(pugi::xml_node parent, const Stored &s) {
  pugi::xml_node node = parent.append_child("item");
  SetText(node, "path", s.Path);
  SetText(node, "text", s.Text);
  SetText(node, "arguments", s.Arguments);
  return node;
}

} // namespace

bool GenerateItemFile(pugi::xml_document &doc, WideStringView file) {
  TXShortcutList programs, accessories;
  CollectShortcuts(programs, 0);
  CollectShortcuts(accessories, 1);
  return GenerateItemFile(doc, file, programs, accessories);
}

bool GenerateItemFile(pugi::xml_document &doc, WideStringView file, const TXShortcutList &programs,
                      const TXShortcutList &accessories) {
  // Settings below 1 count as 1, which also keeps the division by per_page from dividing by zero.
  const int32_t per_page =
      std::max(1, Launcher().itemCountEveryRow) * std::max(1, Launcher().rowCountEveryPage);
  pugi::xml_node root = doc.document_element();
  if (!root)
    root = doc.append_child("shortcuts");

  int32_t k = 0, last_page = 0;
  for (const TXShortcut &shortcut : programs) {
    Stored s;
    if (!ToStored(shortcut, s))
      continue;
    pugi::xml_node node = AppendShortcut(root, s);
    // Pages count from 0 while the index counts from 1 and runs on across pages: with 28 items a
    // page, k = 28 gives page 1 and index 29. Rejected shortcuts do not advance k, so they leave
    // no gaps.
    last_page = k / per_page;
    SetInt(node, "page", last_page);
    SetInt(node, "index", k + 1);
    ++k;
  }

  // Filtered before the folder is made, so that no empty folder is written when no accessory
  // passes.
  std::vector<Stored> tools;
  for (const TXShortcut &shortcut : accessories) {
    Stored s;
    if (ToStored(shortcut, s))
      tools.push_back(std::move(s));
  }
  if (!tools.empty()) {
    const int32_t e = k - per_page * last_page;
    pugi::xml_node folder = root.append_child("item");
    folder.append_attribute("folderGUID").set_value(kAccessoriesGUID);
    SetText(folder, "text", StorableText(GetLangText(u"Accessories", u"Lang", u"")));
    folder.append_attribute("isFolder").set_value("true");
    SetInt(folder, "page", e >= per_page * (last_page + 1) ? last_page + 1 : last_page);
    SetInt(folder, "index", e + 1);
    // Tools are numbered from 1 within the folder and get no page, because NodeToItem sets page 0
    // for anything inside a folder.
    for (size_t i = 0; i < tools.size(); ++i)
      SetInt(AppendShortcut(folder, tools[i]), "index", static_cast<int32_t>(i) + 1);
  }
  return WriteItemDocument(doc, file);
}
