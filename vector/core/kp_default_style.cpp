/*
 * Reads the style tree on first demand, keeps it in one shared state and finds its parts by name
 * through an index. The state holds the tree by weak reference, so a freed or unreadable tree
 * counts as not loaded and the next LoadDefaultStyle builds a new one.
 */
#include "vector/core/kp_default_style.h"

#include "rtl/streams.h"
#include "vector/core/kp_object.h"
#include "vector/graphics/kp_registry.h"

// Generated at build time from data/style/ (see vector/core/CMakeLists.txt).
extern const uint8_t kDefaultKpStyleData[];
extern const size_t kDefaultKpStyleSize;

namespace {

struct DefaultStyleState {
  TWeakRef<TkpObject> style;
  TkpResourceIndex index;
  std::span<const uint8_t> override_bytes;
};

DefaultStyleState &State() {
  static DefaultStyleState state;
  return state;
}

} // namespace

std::span<const uint8_t> EmbeddedDefaultStyle() {
  return {kDefaultKpStyleData, kDefaultKpStyleSize};
}

TkpObject *DefaultStyle() { return State().style.Get(); }

TkpObject *LoadDefaultStyle() {
  DefaultStyleState &state = State();
  if (TkpObject *loaded = state.style.Get())
    return loaded;
  const std::span<const uint8_t> bytes =
      state.override_bytes.empty() ? EmbeddedDefaultStyle() : state.override_bytes;
  TBytesStream stream(bytes);
  auto *root = KeepObjectAs<TkpObject>(CreateObjectFromBinStream(nullptr, stream));
  state.style = TWeakRef<TkpObject>(root);
  state.index.SetRoot(root);
  return root;
}

TkpObject *FindInDefaultStyle(std::string_view name) { return State().index.Find(name); }

void FreeDefaultStyle() { TObject::Free(State().style.Get()); }

void SetDefaultStyleStream(std::span<const uint8_t> bytes) {
  // The old tree goes first; otherwise LoadDefaultStyle would keep returning it and not read the
  // new bytes.
  FreeDefaultStyle();
  State().override_bytes = bytes;
}
