#pragma once
// The toolkit's process-wide registries and its component-stream readers:
//   - the class palette (streamable classes by palette category), whose registration also
//     registers each class for creation by name;
//   - the list of live objects, searched newest first when a brush, bitmap, path or style names
//     a resource;
//   - the list of scenes (2D scene hosts and 3D object layers), walked when the language changes.
// All of it belongs to the UI thread.

#include "rtl/component.h"
#include "rtl/streams.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TClassInfo;
class IplScene;
class TkpBitmap;
class TkpBrush;
class TkpPathData;

// What the list of live objects asks of an object; the object tree's TkpObject answers it. A
// named resource of the scene layer also gives what it holds: a brush resource its brush, and so
// on; every other object gives null.
class IkpLiveObject {
public:
  virtual bool Stored() const = 0;
  virtual const std::string &ResourceName() const = 0;
  virtual TkpBrush *ResourceBrush() { return nullptr; }
  virtual TkpBitmap *ResourceBitmap() { return nullptr; }
  virtual TkpPathData *ResourcePath() { return nullptr; }

protected:
  ~IkpLiveObject() = default;
};

// --- palette -------------------------------------------------------------------------------------

// Adds (Category, Class) to the palette, kept sorted by category ignoring case.
void RegisterObjectClass(const std::string &category, const TClassInfo &cls);
// Each class into the palette and the class registry, in order; stops at the first class whose
// name is taken by another class (those before it stay registered).
void RegisterObjectClasses(const std::string &category,
                           std::initializer_list<const TClassInfo *> classes);
const std::vector<std::pair<std::string, const TClassInfo *>> &ObjectList();

// --- live objects --------------------------------------------------------------------------------

// Adds an object once; a second add of the same object does nothing.
void AddResource(IkpLiveObject *object);
void RemoveResource(IkpLiveObject *object);
// The newest live object that is Stored and whose ResourceName equals Name (ASCII, ignoring
// case), as a component; null when none.
TComponent *FindResource(std::string_view name);
// Live entries, oldest first (freed objects are not listed).
std::vector<IkpLiveObject *> LiveObjects();

// Follows a resource link (brushes, bitmaps and paths keep one): what the linked object gives
// through Provide; without a link, what the newest live resource named Name gives, which is then
// linked (quietly: reading notifies nothing). Null when neither resolves.
template <class T>
T *ResolveResource(TWeakRef<TComponent> &link, const std::string &name,
                   T *(IkpLiveObject::*provide)()) {
  auto provided = [provide](TComponent *object) -> T * {
    auto *live = dynamic_cast<IkpLiveObject *>(object);
    return live ? (live->*provide)() : nullptr;
  };
  if (TComponent *linked = link.Get())
    return provided(linked);
  if (name.empty())
    return nullptr;
  TComponent *found = FindResource(name);
  T *resource = provided(found);
  if (resource)
    link = TWeakRef<TComponent>(found);
  return resource;
}

// --- scenes --------------------------------------------------------------------------------------

void RegisterScene(IplScene *scene);
void UnregisterScene(IplScene *scene);
const std::vector<IplScene *> &SceneList();

// Empties the three lists (the toolkit's shutdown); the objects in them are not freed.
void FreeObjectRegistries();

// --- component streams ---------------------------------------------------------------------------

// Reads Object as the root of a binary component stream from the stream's position: the names
// in the stream are not applied (the root keeps its own, children get none) and read errors of
// single properties are skipped. False when the stream could not be read at all.
bool LoadObjectFromBinStream(TComponent *object, TStream &stream);
// A new object of the stream's root class, owned by Owner, loaded from a text-form stream (or
// from a binary stream at its position). Null when the input is not a valid stream, names an
// unregistered class, or the object cannot be made; nothing is left behind then.
TComponent *CreateObjectFromStream(TComponent *owner, TStream &stream);
TComponent *CreateObjectFromBinStream(TComponent *owner, TStream &stream);
// Reads a text-form stream into an existing object; returns it, or null when the text does not
// convert. With a null Object the stream is only converted.
TComponent *LoadObjectFromStream(TComponent *object, TStream &stream);
// What a stream gave (Read, possibly null) as a T; anything else is freed and null returned.
template <class T> T *KeepObjectAs(TComponent *read) {
  if (auto *object = dynamic_cast<T *>(read))
    return object;
  TObject::Free(read);
  return nullptr;
}
