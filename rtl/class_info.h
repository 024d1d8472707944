#pragma once
// Run-time class information: one table per class, filled once, read by everything that works
// by name (streaming, styles, animations by property path, trigger texts, the script binding).
//
//   // kp_thing.h
//   class TkpThing : public TPersistent {
//     TAMSEL_CLASS(TkpThing, TPersistent)
//   public:
//     float Opacity() const { return m_opacity; }
//     void SetOpacity(float value);
//     TNotifyEvent OnChange;
//   private:
//     float m_opacity = 1.0f;
//   };
//   // kp_thing.cpp
//   const TClassInfo &TkpThing::StaticClassInfo() {
//     static const TClassInfo info = [] {
//       ClassInfoBuilder<TkpThing> b("TkpThing"); // chained to TPersistent's table
//       b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(1.0f);
//       b.Event("OnChange", &Self::OnChange);
//       return b.Build();
//     }();
//     return info;
//   }
//
// Property and method names are found without regard to case.

#include "rtl/event.h"
#include "rtl/object.h"
#include "rtl/variant.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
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

// The value names of an enumeration type, for values 0 .. Count()-1; also the element names of
// set types.
class TEnumInfo {
public:
  TEnumInfo(std::string type_name, std::initializer_list<const char *> names);
  const std::string &TypeName() const { return m_type_name; }
  int Count() const { return static_cast<int>(m_names.size()); }
  // The name of a value; empty outside the range.
  const std::string &Name(int64_t value) const;
  // The value of a name (ignoring case), -1 when unknown.
  int Value(std::string_view name) const;

private:
  std::string m_type_name;
  std::vector<std::string> m_names;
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
  bool IsReadable() const { return m_access->Readable(); }
  bool IsWritable() const { return m_access->Writable(); }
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

// --- building ------------------------------------------------------------------------------

namespace class_info_detail {

template <class C, class G> decltype(auto) CallGet(const G &get, const C &obj) {
  if constexpr (std::is_member_function_pointer_v<G>)
    return (obj.*get)();
  else if constexpr (std::is_member_object_pointer_v<G>)
    return (obj.*get);
  else
    return get(obj);
}

template <class C, class S, class T> void CallSet(const S &set, C &obj, T &&value) {
  if constexpr (std::is_member_function_pointer_v<S>)
    (obj.*set)(std::forward<T>(value));
  else if constexpr (std::is_member_object_pointer_v<S>)
    (obj.*set) = std::forward<T>(value);
  else
    set(obj, std::forward<T>(value));
}

template <class C, class G>
using GetType = std::remove_cvref_t<decltype(CallGet<C, G>(std::declval<const G &>(),
                                                           std::declval<const C &>()))>;

// Accessor over a getter and an optional setter. V is the C++ value type, R the kind's
// representation (int64_t, double, std::string, WideString, TObject*, TMethod, Variant).
template <class C, class V, class R, class G, class S> class MemberAccessor final : public TPropAccessor {
public:
  MemberAccessor(G get, S set) : m_get(get), m_set(set) {}
  bool Readable() const override { return true; }
  bool Writable() const override { return !std::is_same_v<S, std::nullptr_t>; }

  int64_t GetOrd(const TObject *o) const override {
    if constexpr (std::is_same_v<R, int64_t>)
      return static_cast<int64_t>(Get(o));
    else
      return 0;
  }
  void SetOrd(TObject *o, int64_t v) const override {
    if constexpr (std::is_same_v<R, int64_t>)
      Set(o, static_cast<V>(v));
  }
  double GetFloat(const TObject *o) const override {
    if constexpr (std::is_same_v<R, double>)
      return static_cast<double>(Get(o));
    else
      return 0;
  }
  void SetFloat(TObject *o, double v) const override {
    if constexpr (std::is_same_v<R, double>)
      Set(o, static_cast<V>(v));
  }
  std::string GetStr(const TObject *o) const override {
    if constexpr (std::is_same_v<R, std::string>)
      return Get(o);
    else
      return {};
  }
  void SetStr(TObject *o, const std::string &v) const override {
    if constexpr (std::is_same_v<R, std::string>)
      Set(o, V(v));
  }
  WideString GetWStr(const TObject *o) const override {
    if constexpr (std::is_same_v<R, WideString>)
      return Get(o);
    else
      return {};
  }
  void SetWStr(TObject *o, const WideString &v) const override {
    if constexpr (std::is_same_v<R, WideString>)
      Set(o, V(v));
  }
  TObject *GetObject(const TObject *o) const override {
    if constexpr (std::is_same_v<R, TObject *>)
      return const_cast<std::remove_const_t<std::remove_pointer_t<V>> *>(Get(o));
    else
      return nullptr;
  }
  void SetObject(TObject *o, TObject *v) const override {
    if constexpr (std::is_same_v<R, TObject *>) {
      using Pointee = std::remove_const_t<std::remove_pointer_t<V>>;
      Pointee *typed = dynamic_cast<Pointee *>(v);
      if (v && !typed)
        return; // an object of the wrong class is not assigned
      Set(o, typed);
    }
  }
  TMethod GetMethod(const TObject *o) const override {
    if constexpr (std::is_same_v<R, TMethod>)
      return Get(o).Method();
    else
      return {};
  }
  void SetMethod(TObject *o, const TMethod &v) const override {
    if constexpr (std::is_same_v<R, TMethod>)
      Set(o, V::FromMethod(v));
  }
  ::Variant GetVariant(const TObject *o) const override {
    if constexpr (std::is_same_v<R, ::Variant>)
      return Get(o);
    else
      return {};
  }
  void SetVariant(TObject *o, const ::Variant &v) const override {
    if constexpr (std::is_same_v<R, ::Variant>)
      Set(o, v);
  }

private:
  V Get(const TObject *o) const { return CallGet<C>(m_get, static_cast<const C &>(*o)); }
  template <class T> void Set(TObject *o, T &&v) const {
    if constexpr (!std::is_same_v<S, std::nullptr_t>)
      CallSet<C>(m_set, static_cast<C &>(*o), std::forward<T>(v));
  }
  G m_get;
  S m_set;
};

template <class C> TObject *CreateInstance(TComponent *owner) {
  if constexpr (std::is_abstract_v<C>)
    return nullptr;
  else if constexpr (std::is_constructible_v<C, TComponent *>)
    return new C(owner);
  else if constexpr (std::is_default_constructible_v<C>)
    return new C();
  else
    return nullptr;
}

template <class C, class = void> struct ParentInfo {
  static const TClassInfo *Get() { return nullptr; }
};
template <class C> struct ParentInfo<C, std::void_t<typename C::Super>> {
  static const TClassInfo *Get() { return &C::Super::StaticClassInfo(); }
};

} // namespace class_info_detail

// Settings of the property just declared: .Default(v), .Stored(false), .Stored(&C::IsXStored).
template <class C> class PropBuilder {
public:
  explicit PropBuilder(TPropInfo &prop) : m_prop(prop) {}
  template <class T> PropBuilder &Default(T value) {
    m_prop.m_has_default = true;
    if constexpr (std::is_floating_point_v<T>) {
      m_prop.m_default_float = static_cast<double>(value);
    } else if constexpr (std::is_convertible_v<T, std::u16string_view>) {
      m_prop.m_default_wstr = WideString(std::u16string_view(value));
    } else if constexpr (std::is_convertible_v<T, std::string_view>) {
      m_prop.m_default_str = std::string(std::string_view(value));
    } else {
      m_prop.m_default_ord = static_cast<int64_t>(value);
      m_prop.m_default_float = static_cast<double>(value);
    }
    return *this;
  }
  PropBuilder &Stored(bool stored) {
    m_prop.m_stored = stored ? TPropInfo::StoredRule::Always : TPropInfo::StoredRule::Never;
    return *this;
  }
  PropBuilder &Stored(bool (C::*is_stored)() const) {
    m_prop.m_stored = TPropInfo::StoredRule::Function;
    m_prop.m_stored_fn = [is_stored](const TObject *o) {
      return (static_cast<const C *>(o)->*is_stored)();
    };
    return *this;
  }
  // Written whatever its value; the default is still the construction value.
  PropBuilder &AlwaysStored() {
    m_prop.m_stored = TPropInfo::StoredRule::Always;
    m_prop.m_always_write = true;
    return *this;
  }

private:
  TPropInfo &m_prop;
};

template <class C> class ClassInfoBuilder {
public:
  explicit ClassInfoBuilder(std::string name) {
    m_info.m_name = std::move(name);
    m_info.m_parent = class_info_detail::ParentInfo<C>::Get();
    m_info.m_factory = &class_info_detail::CreateInstance<C>;
  }

  template <class G, class S = std::nullptr_t> PropBuilder<C> Integer(std::string name, G get, S set = nullptr) {
    return Add<int64_t>(std::move(name), TTypeKind::Integer, get, set);
  }
  template <class G, class S = std::nullptr_t> PropBuilder<C> Int64(std::string name, G get, S set = nullptr) {
    return Add<int64_t>(std::move(name), TTypeKind::Int64, get, set);
  }
  template <class G, class S = std::nullptr_t> PropBuilder<C> Bool(std::string name, G get, S set = nullptr) {
    return Add<int64_t>(std::move(name), TTypeKind::Boolean, get, set);
  }
  template <class G, class S = std::nullptr_t> PropBuilder<C> Float(std::string name, G get, S set = nullptr) {
    using V = class_info_detail::GetType<C, G>;
    PropBuilder<C> b = Add<double>(std::move(name), TTypeKind::Float, get, set);
    m_info.m_own.back()->m_float_type =
        std::is_same_v<V, float> ? TFloatType::Single : TFloatType::Double;
    return b;
  }
  template <class G, class S>
  PropBuilder<C> Enum(std::string name, G get, S set, const TEnumInfo &values) {
    PropBuilder<C> b = Add<int64_t>(std::move(name), TTypeKind::Enumeration, get, set);
    m_info.m_own.back()->m_enum = &values;
    return b;
  }
  template <class G, class S>
  PropBuilder<C> Set(std::string name, G get, S set, const TEnumInfo &elements) {
    PropBuilder<C> b = Add<int64_t>(std::move(name), TTypeKind::Set, get, set);
    m_info.m_own.back()->m_enum = &elements;
    return b;
  }
  template <class G, class S = std::nullptr_t> PropBuilder<C> String(std::string name, G get, S set = nullptr) {
    return Add<std::string>(std::move(name), TTypeKind::String, get, set);
  }
  template <class G, class S = std::nullptr_t> PropBuilder<C> WideText(std::string name, G get, S set = nullptr) {
    return Add<WideString>(std::move(name), TTypeKind::WString, get, set);
  }
  // An object property: a value object (its properties stream under "Name.") or a reference.
  template <class G, class S = std::nullptr_t> PropBuilder<C> Object(std::string name, G get, S set = nullptr) {
    using V = class_info_detail::GetType<C, G>;
    using Pointee = std::remove_const_t<std::remove_pointer_t<V>>;
    static_assert(std::is_pointer_v<V>, "object properties are pointers");
    PropBuilder<C> b = Add<TObject *>(std::move(name), TTypeKind::Class, get, set);
    m_info.m_own.back()->m_class = &Pointee::StaticClassInfo;
    return b;
  }
  // An event: a delegate data member.
  template <class D> PropBuilder<C> Event(std::string name, D C::*field) {
    PropBuilder<C> b = Add<TMethod>(std::move(name), TTypeKind::Method, field, field);
    m_info.m_own.back()->m_signature = SignatureOfDelegate<D>();
    return b;
  }
  template <class G, class S = std::nullptr_t> PropBuilder<C> VariantValue(std::string name, G get, S set = nullptr) {
    return Add<::Variant>(std::move(name), TTypeKind::Variant, get, set);
  }

  // Publishes a method by name so that streams can bind events to it ("OnClick = Button1Click").
  template <auto MethodPtr> ClassInfoBuilder &Method(std::string name) {
    using M = MemberSignature<decltype(MethodPtr)>;
    using Delegate = typename M::Delegate;
    m_info.m_methods.push_back(
        {std::move(name),
         reinterpret_cast<const void *>(&Delegate::template ThunkFor<MethodPtr, typename M::Class>),
         SignatureOf<typename M::Sig>()});
    return *this;
  }

  TClassInfo Build() {
    if (m_info.m_parent)
      m_info.m_props = m_info.m_parent->Properties();
    for (const auto &own : m_info.m_own) {
      bool replaced = false;
      for (auto &p : m_info.m_props)
        if (NameEqual()(p->Name(), own->Name())) {
          p = own.get();
          replaced = true;
        }
      if (!replaced)
        m_info.m_props.push_back(own.get());
    }
    for (const TPropInfo *p : m_info.m_props)
      m_info.m_lookup[p->Name()] = p;
    return std::move(m_info);
  }

private:
  template <class D> static TSignatureId SignatureOfDelegate() {
    return SignatureOfDelegateImpl(static_cast<D *>(nullptr));
  }
  template <class R, class... A> static TSignatureId SignatureOfDelegateImpl(TDelegate<R(A...)> *) {
    return SignatureOf<R(A...)>();
  }

  template <class R, class G, class S>
  PropBuilder<C> Add(std::string name, TTypeKind kind, G get, S set) {
    using V = class_info_detail::GetType<C, G>;
    auto prop = std::unique_ptr<TPropInfo>(new TPropInfo);
    prop->m_name = std::move(name);
    prop->m_kind = kind;
    prop->m_access = std::make_unique<class_info_detail::MemberAccessor<C, V, R, G, S>>(get, set);
    m_info.m_own.push_back(std::move(prop));
    return PropBuilder<C>(*m_info.m_own.back());
  }

  TClassInfo m_info;
};

// --- the class registry ----------------------------------------------------------------------

// Registers a class for creation by name. Registering it again does nothing; a different class
// under a name already taken is refused (false).
bool RegisterClass(const TClassInfo &cls);
void UnRegisterClass(const TClassInfo &cls);
// The registered class of that name (ignoring case), or null.
const TClassInfo *FindClass(std::string_view name);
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
