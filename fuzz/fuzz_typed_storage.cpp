// Typed storage loads streams that scripts hand it: any bytes load what they can, and what the
// store holds saves and loads again.

#include "rtl/streams.h"
#include "vector/graphics/kp_storage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TMemoryStream input;
  input.Write(data, static_cast<int64_t>(size));
  input.SetPosition(0);
  TkpStorage store;
  store.LoadFromStream(input);
  TMemoryStream saved;
  store.SaveToStream(saved);
  saved.SetPosition(0);
  TkpStorage again;
  again.LoadFromStream(saved);
  return 0;
}
