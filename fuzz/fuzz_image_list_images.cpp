// The "Images" data of the toolkit's image list comes from forms: any bytes must read without
// harm, keeping the pictures before a fault, and what was read must write data that reads back
// with the same number of pictures of the same sizes.

#include "rtl/object.h"
#include "rtl/streams.h"
#include "vector/controls/kp_image_list.h"
#include "vector/graphics/kp_bitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TLocal<TkpImageList> list{nullptr};
  TBytesStream input(std::span<const uint8_t>(data, size));
  list.ReadImages(input);
  TMemoryStream written;
  list.WriteImages(written);
  written.SetPosition(0);
  TLocal<TkpImageList> again{nullptr};
  again.ReadImages(written);
  if (again.Count() != list.Count())
    std::abort();
  for (int i = 0; i < list.Count(); ++i)
    if (again.Images(i)->Width() != list.Images(i)->Width() ||
        again.Images(i)->Height() != list.Images(i)->Height())
      std::abort();
  return 0;
}
