/*
 * Uses the finished tables at run time: properties are read and written as Variants, methods are
 * found by name or code, and classes are registered and created by name. A dotted path is resolved
 * object by object through each one's own table; the row found then converts the value and passes
 * it to its accessor. Names are matched without regard to case throughout. Input that does not fit
 * is answered with false, null or an empty Variant. The registry is the shared mutable state,
 * guarded by its mutex, and it holds pointers to tables it does not own.
 */
#include "rtl/class_builder.h"

#include "rtl/failure.h"
#include "rtl/text.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
// Folds ASCII letters alone and ignores the locale, so the bytes of UTF-8 sequences pass
// unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
} // namespace

// Must fold case as NameEqual does: names that compare equal but hash differently would be missed
// by the maps.
size_t NameHash::operator()(std::string_view name) const {
  size_t h = 1469598103934665603ull; // FNV-1a over the lower-cased bytes
  // The unsigned cast keeps bytes above 127 from being sign-extended into the upper bits where
  // char is signed.
  for (char c : name)
    h = (h ^ static_cast<unsigned char>(Lower(c))) * 1099511628211ull;
  return h;
}

bool NameEqual::operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }

// --- properties --------------------------------------------------------------------------------

namespace {

// Bits 5 over the elements a, b, c give "[a,c]". Bits without a named element are left out, and a
// null elements gives "[]".
std::string SetToText(const TEnumInfo *elements, int64_t bits) {
  std::string text = "[";
  for (int i = 0; elements && i < elements->Count() && i < 64; ++i)
    if (bits & (int64_t{1} << i)) {
      // More than the opening bracket means a name has already been written.
      if (text.size() > 1)
        text += ',';
      text += elements->Name(i);
    }
  return text + "]";
}

// "[a, b]" or "a,b"; false when a name is unknown.
bool TextToSet(const TEnumInfo *elements, std::string_view text, int64_t &bits) {
  if (!elements)
    return false;
  text = TrimView(text);
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
    text = text.substr(1, text.size() - 2);
  // Collected apart from bits, so the caller's value is untouched when a later name fails. Empty
  // text or "[]" yields 0.
  int64_t result = 0;
  while (!TrimView(text).empty()) {
    const size_t comma = text.find(',');
    const std::string_view name = TrimView(text.substr(0, comma));
    const int value = elements->Value(name);
    // A mask has 64 bits; shifting by a value outside 0 to 63 would be undefined.
    if (value < 0 || value >= 64)
      return false;
    result |= int64_t{1} << value;
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  bits = result;
  return true;
}

} // namespace

bool TPropInfo::IsOrdinal() const {
  switch (m_kind) {
  case TTypeKind::Integer:
  case TTypeKind::Int64:
  case TTypeKind::Boolean:
  case TTypeKind::Enumeration:
  case TTypeKind::Set:
    return true;
  default:
    return false;
  }
}

// A rule function needs an object, so without one the answer is false; the fixed rules answer
// either way.
bool TPropInfo::IsStored(const TObject *instance) const {
  switch (m_stored) {
  case StoredRule::Always:
    return true;
  case StoredRule::Never:
    return false;
  case StoredRule::Function:
    return instance && m_stored_fn(instance);
  }
  return true;
}

// Compares with the construction value. Without an object or a readable getter nothing can be
// compared, and the answer is false.
bool TPropInfo::IsDefaultValue(const TObject *instance) const {
  if (!instance || m_always_write || !IsReadable())
    return false;
  switch (m_kind) {
  case TTypeKind::Integer:
  case TTypeKind::Int64:
  case TTypeKind::Boolean:
  case TTypeKind::Enumeration:
  case TTypeKind::Set:
    // An ordinal with no declared default does not count as default, even at 0; a Float without
    // one is compared with 0.0.
    return m_has_default && GetOrd(instance) == m_default_ord;
  case TTypeKind::Float:
    return GetFloat(instance) == (m_has_default ? m_default_float : 0.0);
  case TTypeKind::String:
    return GetStr(instance) == m_default_str;
  case TTypeKind::WString:
    return GetWStr(instance) == m_default_wstr;
  case TTypeKind::Class:
    return GetObject(instance) == nullptr;
  case TTypeKind::Method:
    return !GetMethod(instance).Assigned();
  case TTypeKind::Variant:
    return GetVariant(instance).IsEmpty();
  }
  return false;
}

// An unassigned method is accepted whatever its signature, which lets a handler be cleared. An
// assigned one must match, because the accessor rebuilds the delegate without checking.
bool TPropInfo::SetMethod(TObject *o, const TMethod &v) const {
  if (m_kind != TTypeKind::Method || (v.Assigned() && v.signature != m_signature))
    return false;
  m_access->SetMethod(o, v);
  return true;
}

std::string TPropInfo::GetValueName(const TObject *instance) const {
  if (m_kind == TTypeKind::Boolean)
    return GetOrd(instance) != 0 ? "True" : "False";
  if (m_kind == TTypeKind::Enumeration && m_enum)
    return m_enum->Name(GetOrd(instance));
  return {};
}

Variant TPropInfo::GetValue(const TObject *instance) const {
  if (!instance || !IsReadable())
    return {};
  switch (m_kind) {
  case TTypeKind::Integer: {
    const int64_t v = GetOrd(instance); // unsigned 32-bit properties hold values above INT32_MAX
    // Values that fit become 32-bit Variants; 3000000000 does not fit and stays 64-bit.
    return v >= INT32_MIN && v <= INT32_MAX ? Variant(static_cast<int32_t>(v)) : Variant(v);
  }
  case TTypeKind::Int64:
    return Variant(GetOrd(instance));
  case TTypeKind::Boolean:
    return Variant(GetOrd(instance) != 0);
  case TTypeKind::Enumeration:
    // Enumerations and sets leave as text, which SetValue accepts back by name.
    return Variant(GetValueName(instance));
  case TTypeKind::Set:
    return Variant(SetToText(m_enum, GetOrd(instance)));
  case TTypeKind::Float:
    return Variant(GetFloat(instance));
  case TTypeKind::String:
    return Variant(GetStr(instance));
  case TTypeKind::WString:
    return Variant(GetWStr(instance));
  case TTypeKind::Variant:
    return GetVariant(instance);
  // Objects and methods have no Variant form here; they go through GetObject and GetMethod.
  case TTypeKind::Class:
  case TTypeKind::Method:
    return {};
  }
  return {};
}

// The value is converted and checked before the single write, so a refused value leaves the
// property as it was.
bool TPropInfo::SetValue(TObject *instance, const Variant &value) const {
  if (!instance || !IsWritable())
    return false;
  switch (m_kind) {
  case TTypeKind::Integer:
  case TTypeKind::Int64: {
    int64_t v;
    if (!value.TryToInt64(v))
      return false;
    // The range joins signed and unsigned 32-bit, -2147483648 to 4294967295, since one kind serves
    // both.
    if (m_kind == TTypeKind::Integer && (v > UINT32_MAX || v < INT32_MIN))
      return false;
    SetOrd(instance, v);
    return true;
  }
  case TTypeKind::Boolean: {
    bool v;
    if (!value.TryToBool(v))
      return false;
    SetOrd(instance, v ? 1 : 0);
    return true;
  }
  case TTypeKind::Enumeration: {
    // Text is looked up as a name, so "2" is not taken as a number; other values are converted to
    // the ordinal. The check below then applies to both.
    int64_t v = -1;
    if (value.IsText())
      v = m_enum ? m_enum->Value(TrimView(value.ToString())) : -1;
    else if (!value.TryToInt64(v))
      return false;
    if (!m_enum || v < 0 || v >= m_enum->Count())
      return false;
    SetOrd(instance, v);
    return true;
  }
  case TTypeKind::Set: {
    int64_t bits;
    // Text is parsed as element names, and anything else is taken as the mask itself.
    if (value.IsText() ? !TextToSet(m_enum, value.ToString(), bits) : !value.TryToInt64(bits))
      return false;
    SetOrd(instance, bits);
    return true;
  }
  case TTypeKind::Float: {
    double v;
    if (!value.TryToDouble(v))
      return false;
    SetFloat(instance, v);
    return true;
  }
  case TTypeKind::String:
    SetStr(instance, value.ToString());
    return true;
  case TTypeKind::WString:
    SetWStr(instance, value.ToWideString());
    return true;
  case TTypeKind::Variant:
    SetVariant(instance, value);
    return true;
  case TTypeKind::Class:
  case TTypeKind::Method:
    return false;
  }
  return false;
}

// --- classes -----------------------------------------------------------------------------------

bool TClassInfo::InheritsFrom(const TClassInfo &cls) const {
  // Tables are compared by address, as each class has a single one. The walk starts at this class,
  // so a class inherits from itself.
  for (const TClassInfo *c = this; c; c = c->m_parent)
    if (c == &cls)
      return true;
  return false;
}

const TPropInfo *TClassInfo::FindProperty(std::string_view name) const {
  // No walk up the parents is needed: Build has already put inherited rows into this lookup.
  const auto it = m_lookup.find(name);
  return it == m_lookup.end() ? nullptr : it->second;
}

const TMethodInfo *TClassInfo::FindMethod(std::string_view name) const {
  // Methods are not merged, so the chain is walked. Starting at the most derived class lets its
  // method hide an ancestor's of the same name.
  for (const TClassInfo *c = this; c; c = c->m_parent)
    for (const TMethodInfo &m : c->m_methods)
      if (SameText(m.name, name))
        return &m;
  return nullptr;
}

const TMethodInfo *TClassInfo::FindMethodByCode(const void *code) const {
  if (!code)
    return nullptr;
  for (const TClassInfo *c = this; c; c = c->m_parent)
    for (const TMethodInfo &m : c->m_methods)
      if (m.code == code)
        return &m;
  return nullptr;
}

TObject *TClassInfo::Create(TComponent *owner) const {
  if (!m_factory)
    return nullptr;
  try {
    // The factory itself returns null for a class that cannot be constructed, so null does not
    // always mean a failure was reported.
    return m_factory(owner);
  } catch (...) {
    ReportCurrentFailure(); // a constructor that fails is a fault, not bad input
    return nullptr;
  }
}

// --- registry ----------------------------------------------------------------------------------

namespace {
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, const TClassInfo *, NameHash, NameEqual> classes;
};
// Never deleted, so it remains usable while static objects are being destroyed at exit.
Registry &Classes() {
  static Registry *registry = new Registry;
  return *registry;
}
} // namespace

bool RegisterClass(const TClassInfo &cls) {
  Registry &r = Classes();
  std::lock_guard lock(r.mutex);
  // emplace keeps an existing entry, so the first class under a name stays. Registering the same
  // table again succeeds; a different one under that name is refused.
  const auto [it, inserted] = r.classes.emplace(cls.Name(), &cls);
  return inserted || it->second == &cls;
}

void UnRegisterClass(const TClassInfo &cls) {
  Registry &r = Classes();
  std::lock_guard lock(r.mutex);
  const auto it = r.classes.find(cls.Name());
  // The address check keeps a class whose registration was refused from removing the one that
  // holds the name.
  if (it != r.classes.end() && it->second == &cls)
    r.classes.erase(it);
}

const TClassInfo *FindClass(std::string_view name) {
  Registry &r = Classes();
  std::lock_guard lock(r.mutex);
  const auto it = r.classes.find(name);
  return it == r.classes.end() ? nullptr : it->second;
}

std::vector<const TClassInfo *> RegisteredClasses() {
  Registry &r = Classes();
  std::vector<const TClassInfo *> list;
  {
    // The lock covers the copying alone; sorting works on the local list.
    std::lock_guard lock(r.mutex);
    list.reserve(r.classes.size());
    for (const auto &entry : r.classes)
      list.push_back(entry.second);
  }
  // The map's order is unspecified, so sorting by name makes the result repeatable.
  std::sort(list.begin(), list.end(),
            [](const TClassInfo *a, const TClassInfo *b) { return a->Name() < b->Name(); });
  return list;
}

TObject *CreateObjectByName(std::string_view name, TComponent *owner) {
  // FindClass has released the mutex before Create runs, so a constructor may use the registry
  // without deadlocking.
  const TClassInfo *cls = FindClass(name);
  return cls ? cls->Create(owner) : nullptr;
}

// --- paths -------------------------------------------------------------------------------------

TPropTarget FindPropertyPath(TObject *root, std::string_view path) {
  // For "Font.Size" the first pass finds Font, moves to the object it holds and shortens the path
  // to "Size"; the second finds no dot and returns that object with its Size row. A null object on
  // the way ends the loop with an empty target.
  TObject *instance = root;
  while (instance) {
    const size_t dot = path.find('.');
    const TPropInfo *prop = instance->ClassInfo().FindProperty(path.substr(0, dot));
    if (!prop)
      return {};
    if (dot == std::string_view::npos)
      return {instance, prop};
    // Only an object property can be followed by a further name.
    if (prop->Kind() != TTypeKind::Class)
      return {};
    instance = prop->GetObject(instance);
    path.remove_prefix(dot + 1);
  }
  return {};
}

Variant GetPropValue(TObject *root, std::string_view path) {
  // An empty Variant can mean a path that leads nowhere as well as an empty value;
  // FindPropertyPath tells them apart.
  const TPropTarget target = FindPropertyPath(root, path);
  return target ? target.prop->GetValue(target.instance) : Variant();
}

bool SetPropValue(TObject *root, std::string_view path, const Variant &value) {
  const TPropTarget target = FindPropertyPath(root, path);
  return target && target.prop->SetValue(target.instance, value);
}
