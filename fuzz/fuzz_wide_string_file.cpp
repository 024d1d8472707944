// Wide-string files of any content must load without crashing and save back to a form that
// loads to the same lines.

#include "vector/graphics/kp_wide_string_list.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  TkpWideStringList list;
  list.LoadFromBytes(bytes);
  TkpWideStringList back;
  back.LoadFromBytes(list.SaveToBytes());
  if (!back.Equals(list))
    std::abort();

  TkpWideStringList sorted;
  sorted.SetSorted(true);
  sorted.Assign(&list);
  for (int i = 0; i < sorted.Count(); ++i)
    if (sorted.IndexOf(sorted.Strings(i)) < 0)
      std::abort();
  sorted.SetCommaText(list.Text());
  list.Values(u"a");
  return 0;
}
