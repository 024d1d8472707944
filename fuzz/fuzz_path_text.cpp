// Path texts and binary path streams from outside must never crash, and what the path writes
// it must read back the same way.

#include "vector/graphics/kp_path_data.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view input(reinterpret_cast<const char *>(data), size);

  TkpPathData path;
  path.SetData(input);
  // The binary form carries every record unchanged.
  const std::string bytes = path.SaveBinary();
  TkpPathData copy;
  if (!copy.LoadBinary(bytes) || copy.SaveBinary() != bytes)
    std::abort();
  // The text form keeps the records and their kinds.
  TkpPathData reread;
  reread.SetData(path.Data());
  if (reread.Count() != path.Count())
    std::abort();
  for (int i = 0; i < path.Count(); ++i)
    if (reread.Points()[i].Kind != path.Points()[i].Kind)
      std::abort();

  TkpPoint extent;
  path.MakePolygon(1, extent);
  path.GetBounds();
  path.Flatten(0.5f);

  // The same bytes as a binary stream: read or refused, never a crash.
  TkpPathData binary;
  if (binary.LoadBinary(input))
    binary.Flatten(1);
  return 0;
}
