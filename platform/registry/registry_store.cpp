#include "platform/registry/registry_store.h"

#include "platform/shell/user_folders.h"
#include "rtl/file_stream.h"
#include "rtl/text.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/stat.h>

namespace plat {

struct RegistryStore::Node {
  std::string name;
  std::vector<std::pair<std::string, Value>> values; // in writing order
  std::vector<std::unique_ptr<Node>> children;       // in creation order

  Node *child(std::string_view n) const {
    for (const auto &c : children)
      if (AnsiSameText(c->name, n))
        return c.get();
    return nullptr;
  }
  auto value(std::string_view n) {
    return std::find_if(values.begin(), values.end(),
                        [&](const auto &v) { return AnsiSameText(v.first, n); });
  }
};

namespace {

constexpr std::string_view kSignature = "Tamsel registry 1";

std::vector<std::string_view> SplitKey(std::string_view key) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= key.size()) {
    const size_t end = std::min(key.find('\\', start), key.size());
    if (end > start)
      parts.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '"':
      out += "\\\"";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      out.push_back(c);
    }
  }
  return out + "\"";
}

// Reads a quoted text at the start of Text; the rest after it is left in Text.
bool Unquote(std::string_view &text, std::string &out) {
  out.clear();
  if (text.empty() || text.front() != '"')
    return false;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return true;
    }
    if (c == '\\' && i + 1 < text.size()) {
      const char e = text[++i];
      out.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : e);
    } else {
      out.push_back(c);
    }
  }
  return false;
}

void Serialize(const RegistryStore::Value &value, std::string &out) {
  if (const auto *text = std::get_if<std::string>(&value)) {
    out += Quote(*text);
  } else {
    char hex[16];
    std::snprintf(hex, sizeof hex, "dword:%08x", std::get<uint32_t>(value));
    out += hex;
  }
}

} // namespace

RegistryStore::RegistryStore() : m_root(std::make_unique<Node>()) {}

RegistryStore::RegistryStore(std::string file)
    : m_file(std::move(file)), m_root(std::make_unique<Node>()) {
  std::lock_guard lock(m_mutex);
  refresh();
}

RegistryStore::~RegistryStore() = default;

void RegistryStore::refresh() const {
  if (m_file.empty())
    return;
  struct stat st {};
  FileStamp stamp;
  if (stat(m_file.c_str(), &st) == 0)
    stamp = {st.st_dev, st.st_ino,
             static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
             static_cast<int64_t>(st.st_size)};
  if (stamp == m_stamp)
    return;
  m_stamp = stamp;
  std::string text;
  ReadWholeFile(m_file, text, size_t{16} << 20);
  parse(text);
}

void RegistryStore::parse(std::string_view text) const {
  m_root = std::make_unique<Node>();
  std::string_view rest = text;
  Node *current = nullptr;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = TrimView(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = find(line.substr(1, line.size() - 2), true);
      continue;
    }
    if (!current || line.empty())
      continue;
    std::string name;
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else if (!Unquote(line, name)) {
      continue;
    }
    if (line.empty() || line.front() != '=')
      continue;
    line.remove_prefix(1);
    std::string text_value;
    Value value;
    if (Unquote(line, text_value)) {
      value = std::move(text_value);
    } else if (line.starts_with("dword:") && line.size() == 14) {
      uint32_t number = 0;
      bool ok = true;
      for (const char c : line.substr(6)) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        ok = ok && digit >= 0;
        number = number << 4 | static_cast<uint32_t>(digit < 0 ? 0 : digit);
      }
      if (!ok)
        continue;
      value = number;
    } else {
      continue;
    }
    if (auto it = current->value(name); it != current->values.end())
      it->second = std::move(value);
    else
      current->values.emplace_back(std::move(name), std::move(value));
  }
}

bool RegistryStore::commit() const {
  if (m_file.empty())
    return true;
  const size_t slash = m_file.rfind('/');
  if (slash != std::string::npos && slash > 0)
    mkdir(m_file.substr(0, slash).c_str(), 0700);
  if (!WriteFileAtomic(m_file, serialize()))
    return false;
  m_stamp = {};
  struct stat st {};
  if (stat(m_file.c_str(), &st) == 0)
    m_stamp = {st.st_dev, st.st_ino,
               static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
               static_cast<int64_t>(st.st_size)};
  return true;
}

RegistryStore::Node *RegistryStore::find(std::string_view key, bool create) const {
  Node *node = m_root.get();
  const auto parts = SplitKey(key);
  if (parts.empty())
    return nullptr;
  for (const std::string_view part : parts) {
    Node *next = node->child(part);
    if (!next) {
      if (!create)
        return nullptr;
      node->children.push_back(std::make_unique<Node>());
      next = node->children.back().get();
      next->name = std::string(part);
    }
    node = next;
  }
  return node;
}

std::string RegistryStore::serialize() const {
  std::string out = std::string(kSignature) + "\n";
  std::vector<std::pair<std::string, const Node *>> stack;
  for (auto it = m_root->children.rbegin(); it != m_root->children.rend(); ++it)
    stack.emplace_back((*it)->name, it->get());
  while (!stack.empty()) {
    const auto [path, node] = stack.back();
    stack.pop_back();
    out += "\n[" + path + "]\n";
    for (const auto &[name, value] : node->values) {
      out += name.empty() ? "@" : Quote(name);
      out += "=";
      Serialize(value, out);
      out += "\n";
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
      stack.emplace_back(path + "\\" + (*it)->name, it->get());
  }
  return out;
}

void RegistryStore::deserialize(std::string_view text) {
  std::lock_guard lock(m_mutex);
  parse(text);
  commit();
}

// --- the store in use ----------------------------------------------------------------------------

RegistryStore &user_registry() {
  static RegistryStore user_store(shell::config_folder() + "/tamsel/registry.reg");
  return user_store;
}

// --- operations ----------------------------------------------------------------------------------

bool RegistryStore::key_exists(std::string_view key) const {
  std::lock_guard lock(m_mutex);
  refresh();
  return find(key, false) != nullptr;
}

std::vector<std::string> RegistryStore::subkeys(std::string_view key) const {
  std::lock_guard lock(m_mutex);
  refresh();
  std::vector<std::string> names;
  if (const Node *node = find(key, false))
    for (const auto &c : node->children)
      names.push_back(c->name);
  return names;
}

std::vector<std::string> RegistryStore::value_names(std::string_view key) const {
  std::lock_guard lock(m_mutex);
  refresh();
  std::vector<std::string> names;
  if (const Node *node = find(key, false))
    for (const auto &v : node->values)
      names.push_back(v.first);
  return names;
}

std::optional<RegistryStore::Value> RegistryStore::read(std::string_view key,
                                                        std::string_view name) const {
  std::lock_guard lock(m_mutex);
  refresh();
  Node *node = find(key, false);
  if (!node)
    return std::nullopt;
  const auto it = node->value(name);
  return it == node->values.end() ? std::nullopt : std::optional<Value>(it->second);
}

std::optional<std::string> RegistryStore::read_string(std::string_view key,
                                                      std::string_view name) const {
  const auto value = read(key, name);
  if (!value)
    return std::nullopt;
  if (const auto *text = std::get_if<std::string>(&*value))
    return *text;
  return std::to_string(std::get<uint32_t>(*value));
}

std::optional<uint32_t> RegistryStore::read_dword(std::string_view key,
                                                  std::string_view name) const {
  const auto value = read(key, name);
  if (!value || !std::holds_alternative<uint32_t>(*value))
    return std::nullopt;
  return std::get<uint32_t>(*value);
}

bool RegistryStore::write(std::string_view key, std::string_view name, Value value) {
  try {
    std::lock_guard lock(m_mutex);
    refresh();
    const std::string before = serialize();
    Node *node = find(key, true);
    if (!node)
      return false;
    if (auto it = node->value(name); it != node->values.end())
      it->second = std::move(value);
    else
      node->values.emplace_back(std::string(name), std::move(value));
    if (commit())
      return true;
    parse(before);
    return false;
  } catch (...) {
    return false;
  }
}

bool RegistryStore::write_string(std::string_view key, std::string_view name,
                                 std::string_view value) {
  return write(key, name, std::string(value));
}

bool RegistryStore::write_dword(std::string_view key, std::string_view name, uint32_t value) {
  return write(key, name, value);
}

bool RegistryStore::create_key(std::string_view key) {
  try {
    std::lock_guard lock(m_mutex);
    refresh();
    if (find(key, false))
      return true;
    const std::string before = serialize();
    if (!find(key, true))
      return false;
    if (commit())
      return true;
    parse(before);
    return false;
  } catch (...) {
    return false;
  }
}

bool RegistryStore::delete_value(std::string_view key, std::string_view name) {
  try {
    std::lock_guard lock(m_mutex);
    refresh();
    Node *node = find(key, false);
    if (!node)
      return false;
    const auto it = node->value(name);
    if (it == node->values.end())
      return false;
    const std::string before = serialize();
    node->values.erase(it);
    if (commit())
      return true;
    parse(before);
    return false;
  } catch (...) {
    return false;
  }
}

bool RegistryStore::delete_key(std::string_view key) {
  try {
    std::lock_guard lock(m_mutex);
    refresh();
    const auto parts = SplitKey(key);
    if (parts.empty())
      return false;
    Node *parent = m_root.get();
    for (size_t i = 0; i + 1 < parts.size() && parent; ++i)
      parent = parent->child(parts[i]);
    if (!parent)
      return false;
    auto &children = parent->children;
    const auto it = std::find_if(children.begin(), children.end(), [&](const auto &c) {
      return AnsiSameText(c->name, parts.back());
    });
    if (it == children.end())
      return false;
    const std::string before = serialize();
    children.erase(it);
    if (commit())
      return true;
    parse(before);
    return false;
  } catch (...) {
    return false;
  }
}

} // namespace plat
