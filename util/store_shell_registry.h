#pragma once
// The registry calls of the utility units over the user's registry store (a file in the
// configuration folder). The program installs one at start-up with SetShellRegistry.

#include "platform/registry/registry_store.h"
#include "util/shell_registry.h"

class StoreShellRegistry final : public ShellRegistry {
public:
  // Uses the store in use (plat::CurrentRegistry) unless one is given.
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
