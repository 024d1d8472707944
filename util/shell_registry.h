#pragma once
// The registry calls of program discovery and of the autorun and context-menu registration.
// Keys are paths of names separated by '\' (a leading '\' is ignored) and, like value names,
// compared without regard to case. By default they go to the user's registry store.

#include "platform/registry/registry_store.h"
#include "platform/service_slot.h"
#include "rtl/wide_string.h"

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

// The registry calls over a registry store: the one in use (plat::CurrentRegistry, a file in the
// configuration folder, in memory in tests) unless one is given.
class StoreShellRegistry final : public ShellRegistry {
public:
  StoreShellRegistry() = default;
  explicit StoreShellRegistry(plat::RegistryStore &store) : m_store(&store) {}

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
  plat::RegistryStore &Store() const { return m_store ? *m_store : plat::CurrentRegistry(); }
  plat::RegistryStore *m_store = nullptr;
};

// The registry calls in use: over the registry store in use, unless a test installed another
// implementation (ScopedShellRegistry, for the lifetime of that object).
ShellRegistry &DefaultShellRegistry();
using ShellRegistrySlot = plat::ServiceSlot<ShellRegistry, DefaultShellRegistry>;
inline ShellRegistry &CurrentShellRegistry() { return ShellRegistrySlot::current(); }
using ScopedShellRegistry = ShellRegistrySlot::Scoped;
