#include "rtl/enum_info.h"

#include "rtl/text.h"

namespace {
const std::string kNoName;
} // namespace

TEnumInfo::TEnumInfo(std::string type_name, std::initializer_list<const char *> names)
    : m_type_name(std::move(type_name)) {
  for (const char *n : names)
    m_names.emplace_back(n);
}

TEnumInfo::TEnumInfo(std::string type_name, std::string_view name_list)
    : m_type_name(std::move(type_name)) {
  while (!name_list.empty()) {
    const size_t comma = name_list.find(',');
    const std::string_view name = TrimView(name_list.substr(0, comma));
    if (!name.empty())
      m_names.emplace_back(name);
    name_list = comma == std::string_view::npos ? std::string_view() : name_list.substr(comma + 1);
  }
}

const std::string &TEnumInfo::Name(int64_t value) const {
  return value >= 0 && value < Count() ? m_names[static_cast<size_t>(value)] : kNoName;
}

int TEnumInfo::Value(std::string_view name) const {
  // Streams hold the names as written: most candidates differ in length, and the match is
  // usually exact, so neither needs the case-blind comparison.
  for (size_t i = 0; i < m_names.size(); ++i)
    if (m_names[i].size() == name.size() && (m_names[i] == name || SameText(m_names[i], name)))
      return static_cast<int>(i);
  return -1;
}
