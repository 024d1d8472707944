/*
 * Turns wide-string registry calls into calls on a store that works in UTF-8. A call joins root
 * and key into one path, hands it to the store that Store() picks at that moment, and widens names
 * or text on the way back. Nothing is cached between calls.
 */
#include "util/shell_registry.h"

namespace {

std::string Path(RegRoot root, WideStringView key) {
  std::string path = root == RegRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
  const std::string rest = WideToUtf8(key);
  // A leading '\' already serves as the separator, so "\Software" and "Software" both give
  // "HKEY_CURRENT_USER\Software"; an empty key gives the bare root.
  if (!rest.empty() && rest.front() != '\\')
    path.push_back('\\');
  return path + rest;
}

std::vector<WideString> Wide(const std::vector<std::string> &names) {
  std::vector<WideString> out;
  out.reserve(names.size());
  for (const std::string &n : names)
    out.push_back(Utf8ToWide(n));
  return out;
}

} // namespace

std::vector<WideString> StoreShellRegistry::SubKeys(RegRoot root, WideStringView key) const {
  return Wide(Store().subkeys(Path(root, key)));
}

std::vector<WideString> StoreShellRegistry::ValueNames(RegRoot root, WideStringView key) const {
  return Wide(Store().value_names(Path(root, key)));
}

bool StoreShellRegistry::KeyExists(RegRoot root, WideStringView key) const {
  return Store().key_exists(Path(root, key));
}

bool StoreShellRegistry::ReadString(RegRoot root, WideStringView key, WideStringView name,
                                    WideString &value) const {
  const auto text = Store().read_string(Path(root, key), WideToUtf8(name));
  // A missing value leaves the caller's text untouched, while a stored empty text counts as found.
  if (!text)
    return false;
  value = Utf8ToWide(*text);
  return true;
}

bool StoreShellRegistry::WriteString(RegRoot root, WideStringView key, WideStringView name,
                                     WideStringView value) {
  return Store().write_string(Path(root, key), WideToUtf8(name), WideToUtf8(value));
}

bool StoreShellRegistry::DeleteValue(RegRoot root, WideStringView key, WideStringView name) {
  return Store().delete_value(Path(root, key), WideToUtf8(name));
}

bool StoreShellRegistry::DeleteKey(RegRoot root, WideStringView key) {
  return Store().delete_key(Path(root, key));
}

ShellRegistry &DefaultShellRegistry() {
  // Built on the first call without a fixed store, so it follows a later change of
  // plat::CurrentRegistry.
  static StoreShellRegistry user_store;
  return user_store;
}
