// The component reader must survive any bytes: create what it can, free what it created.

#include "rtl/class_info.h"
#include "rtl/filer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool registered = RegisterClass(TComponent::StaticClassInfo());
  (void)registered;
  TBytesStream stream(std::span<const uint8_t>(data, size));
  TReader reader(stream);
  reader.OnError = [](TReader &, const std::string &, bool &handled) { handled = true; };
  TComponent *root = reader.ReadRootComponent(nullptr);
  TObject::Free(root);
  return 0;
}
