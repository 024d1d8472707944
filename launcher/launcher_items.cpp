/*
 * Keeps items in order under textual "page,index" keys, frees them together with their tiles, and
 * turns the item document into the bytes on disk. Keys are stored as text but ordered as numbers,
 * so sorting splits both keys at every comparison. Saving runs from WriteItemDocument through
 * ItemDocumentText, which completes the declaration, decides on indenting and gathers the output
 * in memory for a single write.
 */
#include "launcher/launcher_items.h"

#include "rtl/failure.h"
#include "rtl/file_stream.h"
#include "rtl/numbers.h"
#include "scene3d/dv_object_layer.h"

#include <algorithm>

namespace {

// Keys returns a reference, so the empty key needs an object that outlives the call.
const std::string kNoKey;

int32_t KeyNumber(std::string_view text) {
  int32_t value = 0;
  return TryStrToInt(text, value) ? value : 0;
}

void SplitKey(std::string_view key, int32_t &page, int32_t &index) {
  const size_t comma = key.find(',');
  if (comma == std::string_view::npos) {
    page = KeyNumber(key);
    index = 0;
    return;
  }
  // Only the first comma separates: "2,5" gives page 2 and index 5, while "3" alone gives page 3
  // and index 0.
  page = KeyNumber(key.substr(0, comma));
  index = KeyNumber(key.substr(comma + 1));
}

// Compares instead of subtracting, since the difference of two large numbers of opposite sign
// would overflow.
int Order(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

bool IsXmlChar(char32_t c) {
  if (c < 0x20)
    return c == 0x09 || c == 0x0A || c == 0x0D;
  return c != 0xFFFE && c != 0xFFFF;
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Collects what pugixml writes, so that the whole file goes to disk in one atomic write.
class StringWriter : public pugi::xml_writer {
public:
  void write(const void *data, size_t size) override {
    text.append(static_cast<const char *>(data), size);
  }
  std::string text;
};

// The declaration the file carries: version 1.0, encoding "utf-8".
void EnsureDeclaration(pugi::xml_document &doc) {
  pugi::xml_node decl = doc.first_child();
  if (decl.type() != pugi::node_declaration)
    decl = doc.prepend_child(pugi::node_declaration);
  if (!decl)
    return;
  // Prepended so that version stands before an encoding that is already there, the order XML
  // demands.
  if (!decl.attribute("version"))
    decl.prepend_attribute("version").set_value("1.0");
  pugi::xml_attribute encoding = decl.attribute("encoding");
  if (!encoding)
    encoding = decl.append_attribute("encoding");
  // Overwritten even when present, because the text is saved as UTF-8 whatever the loaded file
  // declared.
  encoding.set_value("utf-8");
}

constexpr int kMaxIndentedDepth = 64;

// Some element lies more than Limit levels below the document.
bool DeeperThan(pugi::xml_node root, int limit) {
  int depth = 0;
  pugi::xml_node node = root.first_child();
  while (node) {
    if (node.first_child()) {
      node = node.first_child();
      if (++depth > limit)
        return true;
      continue;
    }
    while (node && !node.next_sibling() && node != root) {
      node = node.parent();
      --depth;
    }
    if (!node || node == root)
      break;
    node = node.next_sibling();
  }
  return false;
}

} // namespace

std::string ItemKey(int32_t page, int32_t index) { return IntToStr(page) + "," + IntToStr(index); }

int CompareItemKeys(std::string_view a, std::string_view b) {
  int32_t pa = 0, ia = 0, pb = 0, ib = 0;
  SplitKey(a, pa, ia);
  SplitKey(b, pb, ib);
  const int page = Order(pa, pb);
  return page != 0 ? page : Order(ia, ib);
}

int CompareItemIndex(std::string_view a, std::string_view b) {
  int32_t pa = 0, ia = 0, pb = 0, ib = 0;
  SplitKey(a, pa, ia);
  SplitKey(b, pb, ib);
  return Order(ia, ib);
}

TscItemData *TscItemList::Items(int index) const {
  return index >= 0 && index < Count() ? m_entries[index].Item : nullptr;
}

const std::string &TscItemList::Keys(int index) const {
  return index >= 0 && index < Count() ? m_entries[index].Key : kNoKey;
}

void TscItemList::SetKey(int index, std::string key) {
  if (index >= 0 && index < Count())
    m_entries[index].Key = std::move(key);
}

void TscItemList::Delete(int index) {
  if (index >= 0 && index < Count())
    m_entries.erase(m_entries.begin() + index);
}

int TscItemList::IndexOfItem(const TscItemData *item) const {
  for (int i = 0; i < Count(); ++i)
    if (m_entries[i].Item == item)
      return i;
  return -1;
}

// Matches the exact text, so "0,01" is not found as "0,1" although both sort as equal. With
// duplicate keys the first entry wins.
int TscItemList::IndexOfKey(std::string_view key) const {
  for (int i = 0; i < Count(); ++i)
    if (m_entries[i].Key == key)
      return i;
  return -1;
}

void TscItemList::Move(int from, int to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
    return;
  // To is the position the entry has afterwards: in A, B, C, D, moving 0 to 2 gives B, C, A, D.
  // The key travels with its item and is not renumbered.
  TscItemEntry entry = std::move(m_entries[from]);
  m_entries.erase(m_entries.begin() + from);
  m_entries.insert(m_entries.begin() + to, std::move(entry));
}

void TscItemList::Sort(int (*compare)(std::string_view, std::string_view)) {
  if (!compare)
    return;
  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [compare](const TscItemEntry &a, const TscItemEntry &b) {
                     return compare(a.Key, b.Key) < 0;
                   });
}

void FreeItem(TscItemData *item) {
  if (!item)
    return;
  for (const TscItemEntry &child : item->Children.Entries()) {
    if (!child.Item)
      continue;
    // Tiles go before their record because their objects carry it as TagObject. The guard keeps a
    // failing tile from stopping the release of the records.
    Guarded([&] { TObject::Free(child.Item->Layer.Get()); });
    TObject::Free(child.Item);
  }
  item->Children.Clear();
  Guarded([&] { TObject::Free(item->Layer.Get()); });
  Guarded([&] { TObject::Free(item->ChildLayout.Get()); });
  TObject::Free(item);
}

WideString StorableText(WideStringView text) {
  WideString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A valid surrogate pair is copied as a whole and the index skips its second half. Everything
    // else is replaced one unit for one, so the result is as long as the input.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      out.push_back(c);
      out.push_back(text[++i]);
      continue;
    }
    const bool lone = c >= 0xD800 && c <= 0xDFFF;
    out.push_back(lone || !IsXmlChar(c) ? u'\uFFFD' : c);
  }
  return out;
}

bool IsStorableText(WideStringView text) {
  // U+FFFD passes StorableText unchanged, so it has to be searched for separately.
  return text.find(u'\uFFFD') == WideStringView::npos && StorableText(text) == text;
}

bool IsGUIDText(std::string_view text) {
  static constexpr int kGroups[] = {8, 4, 4, 4, 12};
  // 38 is 32 digits, 4 hyphens and 2 braces. Checking the length first keeps every index below
  // within the text.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}')
    return false;
  size_t at = 1;
  for (size_t g = 0; g < 5; ++g) {
    for (int i = 0; i < kGroups[g]; ++i)
      if (!IsHex(text[at++]))
        return false;
    if (g < 4 && text[at++] != '-')
      return false;
  }
  return at == 37;
}

std::string ItemDocumentText(pugi::xml_document &doc) {
  StringWriter writer;
  Guarded([&] {
    EnsureDeclaration(doc);
    // Indenting grows with the square of the depth: a deeply nested hand edit is written as it
    // nests, without it.
    const bool indent = !DeeperThan(doc, kMaxIndentedDepth);
    doc.save(writer, "  ", indent ? pugi::format_default : pugi::format_raw, pugi::encoding_utf8);
  });
  return writer.text;
}

bool WriteItemDocument(pugi::xml_document &doc, WideStringView file) {
  const std::string text = ItemDocumentText(doc);
  // An empty text or file name ends here, before the existing file is touched.
  return !text.empty() && !file.empty() && WriteFileAtomic(WideToUtf8(file), text);
}
