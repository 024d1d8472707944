#pragma once
// The registry calls of program discovery and of the autorun and context-menu registration.
// Keys are paths of names separated by '\' (a leading '\' is ignored) and, like value names,
// compared without regard to case. The program plugs in its registry store at start-up; until
// then, and in tests, an in-memory store stands in, empty on a fresh start.

#include "rtl/wide_string.h"

#include <map>
#include <vector>

enum class RegRoot { CurrentUser, LocalMachine };

class ShellRegistry {
public:
  virtual ~ShellRegistry() = default;
  // Subkeys and value names in the order the store keeps them; empty for a missing key.
  virtual std::vector<WideString> SubKeys(RegRoot root, WideStringView key) const = 0;
  virtual std::vector<WideString> ValueNames(RegRoot root, WideStringView key) const = 0;
  virtual bool KeyExists(RegRoot root, WideStringView key) const = 0;
  // False when the key or the value is missing. An empty name is the key's default value.
  virtual bool ReadString(RegRoot root, WideStringView key, WideStringView name,
                          WideString &value) const = 0;
  // Creates the key and its parents as needed.
  virtual bool WriteString(RegRoot root, WideStringView key, WideStringView name,
                           WideStringView value) = 0;
  virtual bool DeleteValue(RegRoot root, WideStringView key, WideStringView name) = 0;
  // Deletes the key with everything below it; false when it did not exist.
  virtual bool DeleteKey(RegRoot root, WideStringView key) = 0;
};

// An in-memory store.
class MemoryShellRegistry final : public ShellRegistry {
public:
  std::vector<WideString> SubKeys(RegRoot root, WideStringView key) const override;
  std::vector<WideString> ValueNames(RegRoot root, WideStringView key) const override;
  bool KeyExists(RegRoot root, WideStringView key) const override;
  bool ReadString(RegRoot root, WideStringView key, WideStringView name,
                  WideString &value) const override;
  bool WriteString(RegRoot root, WideStringView key, WideStringView name,
                   WideStringView value) override;
  bool DeleteValue(RegRoot root, WideStringView key, WideStringView name) override;
  bool DeleteKey(RegRoot root, WideStringView key) override;

private:
  struct Key {
    WideString name;
    std::vector<std::pair<WideString, WideString>> values; // in writing order
    std::vector<Key> children;                             // in creation order
  };
  Key *Find(RegRoot root, WideStringView key, bool create);
  const Key *Find(RegRoot root, WideStringView key) const;
  Key m_roots[2];
};

// The store in use (never null).
ShellRegistry &CurrentShellRegistry();
// Plugs in a store; nullptr goes back to the built-in in-memory one. The caller keeps
// ownership and must keep it alive while it is installed.
void SetShellRegistry(ShellRegistry *registry);
