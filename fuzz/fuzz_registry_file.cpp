// The registry store's file can be damaged or written by anyone with the user's rights: any
// bytes load what they can, and what the store writes reads back to the same text.

#include "platform/registry/registry_store.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Walk(const plat::RegistryStore &store, const std::string &key, int depth) {
  if (depth > 16)
    return;
  for (const std::string &name : store.value_names(key))
    store.read(key, name);
  for (const std::string &sub : store.subkeys(key))
    Walk(store, key.empty() ? sub : key + "\\" + sub, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  plat::RegistryStore store; // in memory: nothing touches the disk
  store.deserialize(std::string_view(reinterpret_cast<const char *>(data), size));
  Walk(store, "", 0);
  const std::string text = store.serialize();
  plat::RegistryStore again;
  again.deserialize(text);
  if (again.serialize() != text)
    std::abort();
  return 0;
}
