#pragma once
// Attributes of the item file's elements under the settings rule: an attribute exists only
// while its value differs from its default. Readers remove an attribute that holds the default
// (not counted as a change); writers store a differing value (and mark the document modified)
// or remove the attribute. Integers are decimal, booleans "true"/"false" (read in any letter
// case, or as a number: non-zero is true). A null node or an empty name does nothing and gives
// the default. UI thread only.

#include "rtl/wide_string.h"

#include <cstdint>
#include <pugixml.hpp>

// The item document: an XML document with the modified mark that attribute writes set.
// Neither copied nor moved, so its nodes always know it.
class TXmlItemDocument : public pugi::xml_document {
public:
  TXmlItemDocument();
  ~TXmlItemDocument();
  TXmlItemDocument(const TXmlItemDocument &) = delete;
  TXmlItemDocument &operator=(const TXmlItemDocument &) = delete;

  bool Modified() const { return m_modified; }
  void SetModified(bool modified) { m_modified = modified; }
  // The document a node belongs to, when it is a TXmlItemDocument; else nullptr.
  static TXmlItemDocument *Of(pugi::xml_node node);

private:
  bool m_modified = false;
};

WideString ReadXmlAttrStr(pugi::xml_node node, WideStringView name, WideStringView def);
int32_t ReadXmlAttrInt(pugi::xml_node node, WideStringView name, int32_t def);
bool ReadXmlAttrBool(pugi::xml_node node, WideStringView name, bool def, bool delete_on_default);

void WriteXmlAttrStr(pugi::xml_node node, WideStringView name, WideStringView value,
                     WideStringView def);
void WriteXmlAttrInt(pugi::xml_node node, WideStringView name, int32_t value, int32_t def);
void WriteXmlAttrBool(pugi::xml_node node, WideStringView name, bool value, bool def);
