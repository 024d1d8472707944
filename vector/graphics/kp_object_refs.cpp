/*
 * Turns object references and event handlers into prefixed text and back. Objects travel as ids
 * that are looked up again on reading. Handlers travel as a target id plus an index into a
 * process-wide method table, so such a text has meaning only in the process that wrote it.
 */
#include "vector/graphics/kp_object_refs.h"

#include "rtl/numbers.h"

#include <charconv>
#include <vector>

namespace {

constexpr std::string_view kObjectPrefix = "plobj";
constexpr std::string_view kEventPrefix = "plmet";

// The methods EventToVariant has handed out; an entry stands for its code, signature and
// bound function, and is reused for the same method.
std::vector<TMethod> &MethodTable() {
  // Allocated once and not deleted, so it stays usable during static destruction. Entries must not
  // be removed or reordered, as texts already handed out hold their positions.
  static std::vector<TMethod> *table = new std::vector<TMethod>;
  return *table;
}

template <typename T> bool ParseWhole(std::string_view text, T &out, int base) {
  if (text.empty())
    return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  // The whole text must be consumed: "12x" is refused although from_chars reads 12 from it.
  return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

bool VarIsObject(const Variant &v) { return v.ToString().starts_with(kObjectPrefix); }

Variant ObjectToVariant(const TObject *object) {
  // A null object is written as id 0.
  return Variant(std::string(kObjectPrefix) +
                 IntToStr(static_cast<int64_t>(object ? object->Id() : 0)));
}

TObject *VariantToObject(const Variant &v) {
  const std::string text = v.ToString();
  if (!text.starts_with(kObjectPrefix))
    return nullptr;
  uint64_t id = 0;
  if (!ParseWhole(std::string_view(text).substr(kObjectPrefix.size()), id, 10))
    return nullptr;
  return TObject::FromId(id);
}

bool VarIsEvent(const Variant &v) { return v.IsText() && v.ToString().starts_with(kEventPrefix); }

Variant EventToVariant(const TMethod &handler) {
  auto &table = MethodTable();
  uint32_t index = 0;
  if (handler.Assigned()) {
    TMethod key = handler;
    // The target is cleared so that the same method on different objects shares one entry.
    key.target = 0;
    size_t i = 0;
    while (i < table.size() && !(table[i] == key))
      ++i;
    if (i == table.size())
      table.push_back(key);
    // Indexes start at 1, leaving 0 for an unassigned handler. The first method seen, on target 5,
    // ends in 5 padded to 16 digits and then 00000001.
    index = static_cast<uint32_t>(i + 1);
  }
  return Variant(std::string(kEventPrefix) + IntToHex(handler.target, 16) + IntToHex(index, 8));
}

TMethod VariantToEvent(const Variant &v) {
  if (!VarIsEvent(v))
    return {};
  const std::string text = v.ToString();
  const std::string_view rest = std::string_view(text).substr(kEventPrefix.size());
  uint64_t target = 0;
  uint32_t index = 0;
  if (rest.size() != 24 || !ParseWhole(rest.substr(0, 16), target, 16) ||
      !ParseWhole(rest.substr(16), index, 16))
    return {};
  const auto &table = MethodTable();
  if (index == 0 || index > table.size())
    return {};
  TMethod method = table[index - 1];
  // The table entry has no target, so the one from the text is put into the copy.
  method.target = target;
  return method;
}
