/*
 * Reads and writes typed attributes of pugixml nodes so that values equal to their default are
 * normally not kept in the file. The public readers and writers supply only the parsing or
 * formatting of their type; ReadAttr and WriteAttr hold the shared handling of null nodes, empty
 * names, removal and exceptions. A successful store finds the owning TXmlItemDocument through a
 * global map guarded by a mutex and sets its modified mark, while removals leave that mark alone.
 */
#include "util/xml_attributes.h"

#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "rtl/text.h"

#include <mutex>
#include <unordered_map>

namespace {

// Documents by the address of their root node, which stays put for the document's lifetime.
std::mutex g_documents_mutex;
// Entries do not own their document: the constructor adds one and the destructor takes it out
// again.
std::unordered_map<const void *, TXmlItemDocument *> g_documents;

bool DeleteAttribute(pugi::xml_node node, const std::string &name) {
  try {
    return node.remove_attribute(name.c_str());
  } catch (...) {
    return false;
  }
}

bool ParseBool(std::string_view text, bool &value) {
  const std::string_view t = TrimView(text);
  if (SameText(t, "true")) {
    value = true;
    return true;
  }
  if (SameText(t, "false")) {
    value = false;
    return true;
  }
  // "2" and "-1" give true and "0" gives false. Other text returns false with value untouched, so
  // the caller falls back to its default.
  int64_t number = 0;
  if (!TryStrToInt64(t, number))
    return false;
  value = number != 0;
  return true;
}

void MarkModified(pugi::xml_node node) {
  if (TXmlItemDocument *doc = TXmlItemDocument::Of(node))
    doc->SetModified(true);
}

template <typename Read>
auto ReadAttr(pugi::xml_node node, WideStringView name, Read &&read, bool delete_on_default) {
  const std::string key = WideToUtf8(name);
  // Reading a null attribute yields the default in the result type. It is the answer for a null
  // node or empty name and the value compared below.
  auto result = read(pugi::xml_attribute());
  if (!node || name.empty())
    return result;
  const auto def = result;
  try {
    result = read(node.attribute(key.c_str()));
  } catch (...) {
    result = def;
  }
  // Text that does not parse is removed as well: with a default of 5, both "5" and "abc" read as
  // 5.
  if (delete_on_default && result == def)
    DeleteAttribute(node, key);
  return result;
}

void WriteAttr(pugi::xml_node node, WideStringView name, bool differs, const std::string &text) {
  if (!node || name.empty())
    return;
  const std::string key = WideToUtf8(name);
  if (!differs) {
    DeleteAttribute(node, key);
    return;
  }
  try {
    pugi::xml_attribute attr = node.attribute(key.c_str());
    if (!attr)
      attr = node.append_attribute(key.c_str());
    // pugixml reports a failed allocation by a null attribute or a false return, so the mark is
    // set only once the text is stored.
    if (attr && attr.set_value(text.c_str()))
      MarkModified(node);
  } catch (...) {
    ReportCurrentFailure();
  }
}

} // namespace

TXmlItemDocument::TXmlItemDocument() {
  std::lock_guard lock(g_documents_mutex);
  g_documents[root().internal_object()] = this;
}

TXmlItemDocument::~TXmlItemDocument() {
  std::lock_guard lock(g_documents_mutex);
  // The base document still exists while this body runs, so root() gives the same key the
  // constructor used.
  g_documents.erase(root().internal_object());
}

TXmlItemDocument *TXmlItemDocument::Of(pugi::xml_node node) {
  if (!node)
    return nullptr;
  std::lock_guard lock(g_documents_mutex);
  const auto it = g_documents.find(node.root().internal_object());
  return it == g_documents.end() ? nullptr : it->second;
}

WideString ReadXmlAttrStr(pugi::xml_node node, WideStringView name, WideStringView def) {
  return ReadAttr(
      node, name,
      [&](pugi::xml_attribute attr) { return attr ? Utf8ToWide(attr.value()) : WideString(def); },
      true);
}

int32_t ReadXmlAttrInt(pugi::xml_node node, WideStringView name, int32_t def) {
  return ReadAttr(
      node, name,
      [&](pugi::xml_attribute attr) {
        int32_t value = def;
        return attr && TryStrToInt(std::string_view(attr.value()), value) ? value : def;
      },
      true);
}

bool ReadXmlAttrBool(pugi::xml_node node, WideStringView name, bool def, bool delete_on_default) {
  return ReadAttr(
      node, name,
      [&](pugi::xml_attribute attr) {
        bool value = def;
        return attr && ParseBool(attr.value(), value) ? value : def;
      },
      delete_on_default);
}

void WriteXmlAttrStr(pugi::xml_node node, WideStringView name, WideStringView value,
                     WideStringView def) {
  WriteAttr(node, name, value != def, WideToUtf8(value));
}

void WriteXmlAttrInt(pugi::xml_node node, WideStringView name, int32_t value, int32_t def) {
  WriteAttr(node, name, value != def, IntToStr(value));
}

void WriteXmlAttrBool(pugi::xml_node node, WideStringView name, bool value, bool def) {
  WriteAttr(node, name, value != def, value ? "true" : "false");
}
