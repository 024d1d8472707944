#include "util/shell_registry.h"

#include "rtl/text.h"

#include <algorithm>
#include <atomic>

namespace {

std::vector<WideString> SplitKey(WideStringView key) {
  std::vector<WideString> parts;
  WideString current;
  for (WideChar c : key) {
    if (c == u'\\') {
      if (!current.empty())
        parts.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty())
    parts.push_back(std::move(current));
  return parts;
}

std::atomic<ShellRegistry *> g_registry{nullptr};

} // namespace

MemoryShellRegistry::Key *MemoryShellRegistry::Find(RegRoot root, WideStringView key, bool create) {
  Key *node = &m_roots[root == RegRoot::CurrentUser ? 0 : 1];
  for (const WideString &part : SplitKey(key)) {
    auto it = std::find_if(node->children.begin(), node->children.end(),
                           [&](const Key &k) { return WideSameText(k.name, part); });
    if (it == node->children.end()) {
      if (!create)
        return nullptr;
      node->children.push_back(Key{part, {}, {}});
      it = node->children.end() - 1;
    }
    node = &*it;
  }
  return node;
}

const MemoryShellRegistry::Key *MemoryShellRegistry::Find(RegRoot root, WideStringView key) const {
  return const_cast<MemoryShellRegistry *>(this)->Find(root, key, false);
}

std::vector<WideString> MemoryShellRegistry::SubKeys(RegRoot root, WideStringView key) const {
  std::vector<WideString> out;
  if (const Key *k = Find(root, key))
    for (const Key &child : k->children)
      out.push_back(child.name);
  return out;
}

std::vector<WideString> MemoryShellRegistry::ValueNames(RegRoot root, WideStringView key) const {
  std::vector<WideString> out;
  if (const Key *k = Find(root, key))
    for (const auto &value : k->values)
      out.push_back(value.first);
  return out;
}

bool MemoryShellRegistry::KeyExists(RegRoot root, WideStringView key) const {
  return Find(root, key) != nullptr;
}

bool MemoryShellRegistry::ReadString(RegRoot root, WideStringView key, WideStringView name,
                                     WideString &value) const {
  const Key *k = Find(root, key);
  if (!k)
    return false;
  for (const auto &v : k->values)
    if (WideSameText(v.first, name)) {
      value = v.second;
      return true;
    }
  return false;
}

bool MemoryShellRegistry::WriteString(RegRoot root, WideStringView key, WideStringView name,
                                      WideStringView value) {
  Key *k = Find(root, key, true);
  for (auto &v : k->values)
    if (WideSameText(v.first, name)) {
      v.second = WideString(value);
      return true;
    }
  k->values.emplace_back(WideString(name), WideString(value));
  return true;
}

bool MemoryShellRegistry::DeleteValue(RegRoot root, WideStringView key, WideStringView name) {
  Key *k = Find(root, key, false);
  if (!k)
    return false;
  return std::erase_if(k->values, [&](const auto &v) { return WideSameText(v.first, name); }) > 0;
}

bool MemoryShellRegistry::DeleteKey(RegRoot root, WideStringView key) {
  std::vector<WideString> parts = SplitKey(key);
  if (parts.empty())
    return false;
  const WideString last = parts.back();
  parts.pop_back();
  WideString parent;
  for (const WideString &p : parts)
    parent += p + u"\\";
  Key *k = Find(root, parent, false);
  if (!k)
    return false;
  return std::erase_if(k->children, [&](const Key &c) { return WideSameText(c.name, last); }) > 0;
}

ShellRegistry &CurrentShellRegistry() {
  static MemoryShellRegistry built_in;
  ShellRegistry *r = g_registry.load();
  return r ? *r : built_in;
}

void SetShellRegistry(ShellRegistry *registry) { g_registry.store(registry); }
