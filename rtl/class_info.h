#pragma once
// Run-time class information: one table per class, filled once, read by everything that works
// by name (streaming, styles, animations by property path, trigger texts, the script binding).
// This is the reading side; tables are built in .cpp files with rtl/class_builder.h.
//
// Property and method names are found without regard to case.

#include "rtl/enum_info.h"
#include "rtl/event.h"
#include "rtl/object.h"
#include "rtl/variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

class TComponent;
class TClassInfo;

enum class TTypeKind : uint8_t {
  Integer, // 32-bit, signed or unsigned
  Int64,
  Float,
  Boolean,
  Enumeration,
  Set,     // a bit mask over an enumeration's values (bit n = value n)
  String,  // 8-bit text
  WString, // wide text
  Class,   // an object: a sub-object whose properties stream with it, or a component reference
  Method,  // an event
  Variant,
};

enum class TFloatType : uint8_t { Single, Double, Extended };

// ASCII case-insensitive hashing and equality for name tables.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const;
};
struct NameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// Type-erased access to one property of one class. Each kind uses the pair that matches its
// representation; the others give neutral values.
class TPropAccessor {
public:
  virtual ~TPropAccessor() = default;
  virtual bool Readable() const = 0;
  virtual bool Writable() const = 0;
  virtual int64_t GetOrd(const TObject *) const { return 0; }
  virtual void SetOrd(TObject *, int64_t) const {}
  virtual double GetFloat(const TObject *) const { return 0; }
  virtual void SetFloat(TObject *, double) const {}
  virtual std::string GetStr(const TObject *) const { return {}; }
  virtual void SetStr(TObject *, const std::string &) const {}
  virtual WideString GetWStr(const TObject *) const { return {}; }
  virtual void SetWStr(TObject *, const WideString &) const {}
  virtual TObject *GetObject(const TObject *) const { return nullptr; }
  virtual void SetObject(TObject *, TObject *) const {}
  virtual TMethod GetMethod(const TObject *) const { return {}; }
  virtual void SetMethod(TObject *, const TMethod &) const {}
  virtual ::Variant GetVariant(const TObject *) const { return {}; }
  virtual void SetVariant(TObject *, const ::Variant &) const {}
};

class TPropInfo {
public:
  const std::string &Name() const { return m_name; }
  TTypeKind Kind() const { return m_kind; }
  TFloatType FloatType() const { return m_float_type; }
  const TEnumInfo *EnumInfo() const { return m_enum; }
  // Resolved on use: a class may have properties of its own class.
  const TClassInfo *PropClass() const { return m_class ? &m_class() : nullptr; }
  TSignatureId Signature() const { return m_signature; }
  bool IsReadable() const { return m_readable; }
  bool IsWritable() const { return m_writable; }
  bool IsOrdinal() const;

  bool HasDefault() const { return m_has_default; }
  int64_t DefaultOrd() const { return m_default_ord; }
  double DefaultFloat() const { return m_default_float; }
  // Whether the property is written at all (its stored rule); the value may still be default.
  bool IsStored(const TObject *instance) const;
  // Whether the value equals the property's default, so that a writer leaves it out.
  // Ordinals without a default are never default; floats default to 0, texts to empty, events
  // to unassigned, variants to Empty, unless a default was given.
  bool IsDefaultValue(const TObject *instance) const;

  int64_t GetOrd(const TObject *o) const { return m_access->GetOrd(o); }
  void SetOrd(TObject *o, int64_t v) const { m_access->SetOrd(o, v); }
  double GetFloat(const TObject *o) const { return m_access->GetFloat(o); }
  void SetFloat(TObject *o, double v) const { m_access->SetFloat(o, v); }
  std::string GetStr(const TObject *o) const { return m_access->GetStr(o); }
  void SetStr(TObject *o, const std::string &v) const { m_access->SetStr(o, v); }
  WideString GetWStr(const TObject *o) const { return m_access->GetWStr(o); }
  void SetWStr(TObject *o, const WideString &v) const { m_access->SetWStr(o, v); }
  TObject *GetObject(const TObject *o) const { return m_access->GetObject(o); }
  void SetObject(TObject *o, TObject *v) const { m_access->SetObject(o, v); }
  TMethod GetMethod(const TObject *o) const { return m_access->GetMethod(o); }
  // False (nothing assigned) when the method's signature is not the event's.
  bool SetMethod(TObject *o, const TMethod &v) const;
  ::Variant GetVariant(const TObject *o) const { return m_access->GetVariant(o); }
  void SetVariant(TObject *o, const ::Variant &v) const { m_access->SetVariant(o, v); }

  // The name of an enumeration's or a Boolean's current value ("True"/"False"); empty for
  // other kinds.
  std::string GetValueName(const TObject *instance) const;
  // Any kind as a Variant: numbers, booleans, texts; enumerations by value name, sets as
  // "[a,b]"; Empty for objects and events.
  ::Variant GetValue(const TObject *instance) const;
  // Sets any kind from a Variant, converting texts and numbers; false when it does not convert.
  bool SetValue(TObject *instance, const ::Variant &value) const;

private:
  template <class C> friend class ClassInfoBuilder;
  template <class C> friend class PropBuilder;
  std::string m_name;
  TTypeKind m_kind = TTypeKind::Integer;
  TFloatType m_float_type = TFloatType::Single;
  const TEnumInfo *m_enum = nullptr;
  const TClassInfo &(*m_class)() = nullptr;
  TSignatureId m_signature = nullptr;
  std::unique_ptr<TPropAccessor> m_access;
  bool m_readable = false; // the accessor's answers, kept at hand for readers of every value
  bool m_writable = false;
  bool m_has_default = false;
  int64_t m_default_ord = 0;
  double m_default_float = 0;
  std::string m_default_str;
  WideString m_default_wstr;
  enum class StoredRule : uint8_t { Always, Never, Function } m_stored = StoredRule::Always;
  bool m_always_write = false;
  std::function<bool(const TObject *)> m_stored_fn;
};

// A method published by name, so that streams can name it as an event handler.
struct TMethodInfo {
  std::string name;
  const void *code = nullptr;
  TSignatureId signature = nullptr;
};

class TClassInfo {
public:
  using Factory = TObject *(*)(TComponent *owner);

  TClassInfo(TClassInfo &&) = default;
  const std::string &Name() const { return m_name; }
  const TClassInfo *Parent() const { return m_parent; }
  bool InheritsFrom(const TClassInfo &cls) const;

  // Every published property, inherited ones first, in declaration order. A property declared
  // again in a derived class (to change its default) takes its parent's place.
  const std::vector<const TPropInfo *> &Properties() const { return m_props; }
  const TPropInfo *FindProperty(std::string_view name) const;

  const TMethodInfo *FindMethod(std::string_view name) const;
  // The published name of a method given its code, searching parents too; null when none.
  const TMethodInfo *FindMethodByCode(const void *code) const;

  bool CanCreate() const { return m_factory != nullptr; }
  // A new instance (owned by Owner when the class is a component); null for abstract classes.
  TObject *Create(TComponent *owner = nullptr) const;

private:
  template <class C> friend class ClassInfoBuilder;
  TClassInfo() = default;
  std::string m_name;
  const TClassInfo *m_parent = nullptr;
  Factory m_factory = nullptr;
  std::vector<std::unique_ptr<TPropInfo>> m_own;
  std::vector<const TPropInfo *> m_props;
  std::unordered_map<std::string, const TPropInfo *, NameHash, NameEqual> m_lookup;
  std::vector<TMethodInfo> m_methods;
};

// --- the class registry ----------------------------------------------------------------------

// Registers a class for creation by name. Registering it again does nothing; a different class
// under a name already taken is refused (false).
bool RegisterClass(const TClassInfo &cls);
void UnRegisterClass(const TClassInfo &cls);
// The registered class of that name (ignoring case), or null.
const TClassInfo *FindClass(std::string_view name);
// Every registered class, sorted by name.
std::vector<const TClassInfo *> RegisteredClasses();
// A new object of the named class, owned by Owner; null for an unknown or abstract class.
TObject *CreateObjectByName(std::string_view name, TComponent *owner = nullptr);

// --- access by name and dotted path ------------------------------------------------------------

struct TPropTarget {
  TObject *instance = nullptr;
  const TPropInfo *prop = nullptr;
  explicit operator bool() const { return instance && prop; }
};

// Resolves "Fill.Gradient.Style" from Root through object properties, ignoring case.
TPropTarget FindPropertyPath(TObject *root, std::string_view path);
// The property's value (TPropInfo::GetValue); Empty when the path names nothing readable.
Variant GetPropValue(TObject *root, std::string_view path);
// False when the path names nothing writable or the value does not convert.
bool SetPropValue(TObject *root, std::string_view path, const Variant &value);
