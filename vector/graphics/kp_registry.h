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

// What the list of live objects asks of an object; the object tree's TkpObject answers it.
class IkpLiveObject {
public:
  virtual bool Stored() const = 0;
  virtual const std::string &ResourceName() const = 0;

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
