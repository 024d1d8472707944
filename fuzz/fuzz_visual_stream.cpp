// Component streams of visual objects (style files, stored scenes): whatever they hold, a tree
// must read, lay itself out, paint a frame and answer hit tests without crashing, and no number
// that is not finite may reach an object's matrix. Text-form input ("object ...") is converted
// first, so seeds stay readable.

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "rtl/filer.h"
#include "rtl/object_text.h"
#include "vector/core/kp_animation.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/core/kp_visual_object.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

bool Finite(const TkpMatrix &m) {
  for (float v : {m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33})
    if (!std::isfinite(v))
      return false;
  return true;
}

void CheckTree(TkpObject *object) {
  if (object->IsVisual() && !Finite(static_cast<TkpVisualObject *>(object)->GetAbsoluteMatrix()))
    std::abort();
  for (int i = 0; i < object->ChildrenCount(); ++i)
    CheckTree(object->Children(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static plat::ManualClock clock;
  static plat::ScopedClock scoped(clock);
  static plat::EventLoop loop;
  static const bool registered = [] {
    RegisterCoreClasses();
    return true;
  }();
  (void)registered;

  const std::string_view text(reinterpret_cast<const char *>(data), size);
  TBytes binary;
  if (text.starts_with("object ")) {
    if (!ObjectTextToBinary(text, binary))
      return 0;
  } else {
    binary.assign(data, data + size);
  }
  {
    auto scene = MakeOwned<TkpOffscreenScene>(nullptr, 64, 64);
    auto *root = new TkpVisualObject(nullptr);
    TBytesStream stream(binary);
    TReader reader(stream);
    reader.OnError = [](TReader &, const std::string &, bool &handled) { handled = true; };
    reader.ReadRootComponent(root);
    scene->AddObject(root);
    root->Realign();
    scene->FullUpdate();
    scene->Draw();
    for (float p : {1.0f, 17.5f, 33.0f, 63.0f}) {
      scene->MouseMove({}, p, p);
      root->FindTarget({p, p}, TkpDragObject{});
    }
    loop.run_for(plat::Millis(100)); // a few clock steps of what the stream started
    scene->Draw();
    CheckTree(root);
  }
  FreeAniThread();
  return 0;
}
