/*
 * Keeps three process-wide lists in one structure built on first use: published classes by
 * category, live objects, and scenes. Objects enter and leave the live list through AddResource
 * and RemoveResource, and FindResource walks it from the newest end, so a later object hides an
 * earlier one of the same name. The stream functions chain: text becomes binary in memory, the
 * root's class name selects a class, an instance is created, and the reader fills it. No lock
 * guards the lists.
 */
#include "vector/graphics/kp_registry.h"

#include "rtl/class_info.h"
#include "rtl/filer.h"
#include "rtl/object_text.h"
#include "rtl/text.h"

#include <algorithm>
#include <unordered_map>

namespace {

struct Registries {
  std::vector<std::pair<std::string, const TClassInfo *>> palette;
  // Freed objects leave a null behind, which readers skip; the list is compacted once nulls
  // make up half of it, so that a long run creating and freeing objects does not grow it
  // without bound.
  std::vector<IkpLiveObject *> live;
  // Position of each object in live, which makes removal a lookup instead of a scan. Every
  // non-null slot has its entry here, so both must change together.
  std::unordered_map<IkpLiveObject *, size_t> live_index;
  size_t live_nulls = 0;
  std::vector<IplScene *> scenes;
};

Registries &R() {
  static Registries *registries = new Registries; // outlives every object that unregisters
  return *registries;
}

// Slides the remaining objects down in place, keeping their order because searches depend on age,
// and rewrites their positions: [A, null, B] becomes [A, B], with B's index going from 2 to 1.
void CompactLive(Registries &r) {
  size_t out = 0;
  for (IkpLiveObject *object : r.live)
    if (object) {
      r.live_index[object] = out;
      r.live[out++] = object;
    }
  r.live.resize(out);
  r.live_nulls = 0;
}

} // namespace

void RegisterObjectClass(const std::string &category, const TClassInfo &cls) {
  auto &palette = R().palette;
  // Inserted in front before a stable sort, so within one category the class registered last comes
  // first: adding X and then Y gives Y, X.
  palette.insert(palette.begin(), {category, &cls});
  std::stable_sort(palette.begin(), palette.end(),
                   [](const auto &a, const auto &b) { return CompareText(a.first, b.first) < 0; });
}

void RegisterObjectClasses(const std::string &category,
                           std::initializer_list<const TClassInfo *> classes) {
  for (const TClassInfo *cls : classes) {
    if (!cls)
      continue;
    RegisterObjectClass(category, *cls);
    if (!RegisterClass(*cls))
      return;
  }
}

const std::vector<std::pair<std::string, const TClassInfo *>> &ObjectList() { return R().palette; }

void AddResource(IkpLiveObject *object) {
  Registries &r = R();
  if (!object || r.live_index.count(object))
    return;
  if (r.live.empty())
    r.live.reserve(100);
  r.live_index.emplace(object, r.live.size());
  r.live.push_back(object);
}

void RemoveResource(IkpLiveObject *object) {
  Registries &r = R();
  const auto it = r.live_index.find(object);
  if (it == r.live_index.end())
    return;
  // The slot is nulled, not erased: erasing would shift the later entries and make their positions
  // in live_index wrong.
  r.live[it->second] = nullptr;
  r.live_index.erase(it);
  // Of 100 slots, the 51st null triggers compaction, since 51 * 2 exceeds 100. Lists of up to 64
  // slots keep their nulls.
  if (++r.live_nulls * 2 > r.live.size() && r.live.size() > 64)
    CompactLive(r);
}

TComponent *FindResource(std::string_view name) {
  const auto &live = R().live;
  for (auto it = live.rbegin(); it != live.rend(); ++it) {
    IkpLiveObject *object = *it;
    // The first stored match ends the search, even when it is not a component and the cast gives
    // null.
    if (object && object->Stored() && SameText(object->ResourceName(), name))
      return dynamic_cast<TComponent *>(object);
  }
  return nullptr;
}

std::vector<IkpLiveObject *> LiveObjects() {
  // A copy, so the caller can create or free objects during its walk without disturbing the
  // iteration. A pointer in it may still outlive its object.
  std::vector<IkpLiveObject *> out;
  for (IkpLiveObject *object : R().live)
    if (object)
      out.push_back(object);
  return out;
}

void RegisterScene(IplScene *scene) {
  auto &scenes = R().scenes;
  if (scene && std::find(scenes.begin(), scenes.end(), scene) == scenes.end())
    scenes.push_back(scene);
}

void UnregisterScene(IplScene *scene) { std::erase(R().scenes, scene); }

const std::vector<IplScene *> &SceneList() { return R().scenes; }

void FreeObjectRegistries() {
  // The structure itself stays, so an object that unregisters after this finds no index entry and
  // RemoveResource simply returns.
  Registries &r = R();
  r.palette.clear();
  r.live.clear();
  r.live_index.clear();
  r.live_nulls = 0;
  r.scenes.clear();
}

// --- streams -------------------------------------------------------------------------------------

bool LoadObjectFromBinStream(TComponent *object, TStream &stream) {
  if (!object)
    return false;
  TReader reader(stream);
  reader.IgnoreRootName = true;
  reader.OnSetName = [](TReader &, TComponent *, std::string &name) { name.clear(); };
  reader.OnError = [](TReader &, const std::string &, bool &handled) { handled = true; };
  return reader.ReadRootComponent(object) != nullptr;
}

TComponent *CreateObjectFromBinStream(TComponent *owner, TStream &stream) {
  const int64_t start = stream.Position();
  const TClassInfo *cls = FindClass(TReader::PeekRootClassName(stream));
  // Checked before the static_cast below, which would be invalid for a class outside the component
  // tree.
  if (!cls || !cls->InheritsFrom(TComponent::StaticClassInfo()))
    return nullptr;
  auto *object = static_cast<TComponent *>(cls->Create(owner));
  if (!object)
    return nullptr;
  // The loader needs the root header again, so reading restarts where the peek began.
  stream.SetPosition(start);
  LoadObjectFromBinStream(object, stream);
  return object;
}

TComponent *CreateObjectFromStream(TComponent *owner, TStream &stream) {
  TMemoryStream binary;
  if (!ObjectTextToBinary(stream, binary))
    return nullptr;
  binary.SetPosition(0);
  return CreateObjectFromBinStream(owner, binary);
}

TComponent *LoadObjectFromStream(TComponent *object, TStream &stream) {
  TMemoryStream binary;
  if (!ObjectTextToBinary(stream, binary))
    return nullptr;
  if (!object)
    return nullptr;
  binary.SetPosition(0);
  LoadObjectFromBinStream(object, binary);
  return object;
}
