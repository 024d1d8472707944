// Heap per object, in bytes the allocator hands out (its own bookkeeping included): a plain
// visual object, and the shapes a page is built of, which make their brushes' gradient, picture,
// resource and visual parts only when first asked for.

#include "tests/vector/core/core_fixture.h"

#include "vector/core/kp_image.h"
#include "vector/core/kp_shapes.h"
#include "vector/core/kp_text.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <vector>

namespace {

using core_testing::CoreTest;

// The heap taken per object while Count objects of T live.
template <class T> double HeapPerObject() {
  constexpr int kCount = 2'000;
  std::vector<T *> objects;
  objects.reserve(kCount);
  const size_t before = mallinfo2().uordblks;
  for (int i = 0; i < kCount; ++i)
    objects.push_back(new T(nullptr));
  const size_t after = mallinfo2().uordblks;
  for (T *object : objects)
    object->Free();
  return static_cast<double>(after - before) / kCount;
}

class ObjectMemory : public CoreTest {};

TEST_F(ObjectMemory, ShapesTakeLittleMoreThanAVisualObject) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own counts";
#endif
  const double bare = HeapPerObject<TkpVisualObject>();
  const double rectangle = HeapPerObject<TkpRectangle>();
  const double text = HeapPerObject<TkpText>();
  const double image = HeapPerObject<TkpImage>();
  RecordProperty("visual_object_bytes", static_cast<int>(bare));
  RecordProperty("rectangle_bytes", static_cast<int>(rectangle));
  RecordProperty("text_bytes", static_cast<int>(text));
  RecordProperty("image_bytes", static_cast<int>(image));
  EXPECT_LE(bare, 1536) << "a plain visual object";
  EXPECT_LE(rectangle, 1.25 * bare) << rectangle << " against " << bare;
  EXPECT_LE(text, 1.6 * bare) << text << " against " << bare;
}

} // namespace
