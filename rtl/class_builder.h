/*
 * Turns a class's getters and setters into rows that can be read and written without knowing the
 * class. A row call on ClassInfoBuilder wraps its accessors in a MemberAccessor, appends a
 * TPropInfo to the class's own rows and hands back a PropBuilder for that row's default and stored
 * rule. Build then merges those rows over the parent's list and fills the name lookup.
 * BuildClassInfo runs construction, PublishClass and Build in that order, and the static inside
 * TAMSEL_PUBLISH keeps the result. A table owns the rows its class declared, while descendants
 * hold plain pointers to them, so a parent's table must outlive theirs.
 */
#pragma once
// Building class tables: what a class's .cpp needs to publish it. A table is rows only:
//
//   TAMSEL_PUBLISH(TkpThing, b) {
//     b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(1.0f);
//     b.Enum("DragMode", &Self::DragMode, &Self::SetDragMode); // names from TAMSEL_ENUM
//     b.Event("OnClick", &Self::OnClick);
//   }
//   TAMSEL_PUBLISH(TkpDummy, b) {} // nothing of its own to publish
//
// The table is named after the class and chained to its parent's; it is built once, on first use.

#include "rtl/class_info.h"

#include <functional>
#include <type_traits>
#include <utility>

// --- building ------------------------------------------------------------------------------

namespace class_info_detail {

// Accepts a const member function, a data member or a callable taking the object. With
// decltype(auto), the parenthesised member access yields a const reference, so reading a data
// member makes no copy here.
template <class C, class G> decltype(auto) CallGet(const G &get, const C &obj) {
  if constexpr (std::is_member_function_pointer_v<G>)
    return (obj.*get)();
  else if constexpr (std::is_member_object_pointer_v<G>)
    return (obj.*get);
  else
    return get(obj);
}

// Mirrors CallGet for writing. A row without a setter does not get here, because
// MemberAccessor::Set drops that call at compile time.
template <class C, class S, class T> void CallSet(const S &set, C &obj, T &&value) {
  if constexpr (std::is_member_function_pointer_v<S>)
    (obj.*set)(std::forward<T>(value));
  else if constexpr (std::is_member_object_pointer_v<S>)
    (obj.*set) = std::forward<T>(value);
  else
    set(obj, std::forward<T>(value));
}

// The getter is tried on a const object, so it must be callable on one. References and const are
// stripped: a getter returning const std::string & gives std::string.
template <class C, class G>
using GetType = std::remove_cvref_t<decltype(CallGet<C, G>(std::declval<const G &>(),
                                                           std::declval<const C &>()))>;

// Accessor over a getter and an optional setter. V is the C++ value type, R the kind's
// representation (int64_t, double, std::string, WideString, TObject*, TMethod, Variant).
template <class C, class V, class R, class G, class S>
class MemberAccessor final : public TPropAccessor {
public:
  MemberAccessor(G get, S set) : m_get(get), m_set(set) {}
  bool Readable() const override { return true; }
  // The setter's type decides, not its value: leaving the argument out deduces std::nullptr_t,
  // which marks the row read-only.
  bool Writable() const override { return !std::is_same_v<S, std::nullptr_t>; }

  // Of the typed pairs below, just the one matching R touches the object; the others return an
  // empty value or do nothing. The test has to be if constexpr, since casts such as std::string to
  // int64_t would not compile.
  int64_t GetOrd(const TObject *o) const override {
    if constexpr (std::is_same_v<R, int64_t>)
      return static_cast<int64_t>(Get(o));
    else
      return 0;
  }
  // The cast restores the declared type, so 2 becomes the enumerator with value 2. No range is
  // checked here; TPropInfo::SetValue does its checks before calling.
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
  // V may point to a const object; the const is removed because the interface deals in plain
  // TObject pointers.
  TObject *GetObject(const TObject *o) const override {
    if constexpr (std::is_same_v<R, TObject *>)
      return const_cast<std::remove_const_t<std::remove_pointer_t<V>> *>(Get(o));
    else
      return nullptr;
  }
  void SetObject(TObject *o, TObject *v) const override {
    if constexpr (std::is_same_v<R, TObject *>) {
      using Pointee = std::remove_const_t<std::remove_pointer_t<V>>;
      // A null v also casts to null but is still passed to the setter, so a reference can be
      // cleared.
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
  // The signature is not compared here. TPropInfo::SetMethod does that first, and a call that
  // bypasses it must guarantee the match itself.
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
  // The downcast is unchecked, so o must be non-null and really a C. Taking the row from the
  // object's own ClassInfo, as FindPropertyPath does, ensures this. Returning V by value copies
  // what a reference getter refers to.
  V Get(const TObject *o) const { return CallGet<C>(m_get, static_cast<const C &>(*o)); }
  template <class T> void Set(TObject *o, T &&v) const {
    if constexpr (!std::is_same_v<S, std::nullptr_t>)
      CallSet<C>(m_set, static_cast<C &>(*o), std::forward<T>(v));
  }
  G m_get;
  S m_set;
};

// The order matters: a constructor taking the owner is preferred, and with only a default
// constructor the owner is ignored. Abstract classes and those with neither constructor give null,
// so they can still have a table.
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
// Chosen when C::Super names a type; otherwise the primary template ends the chain with null. Name
// lookup also finds an inherited Super, so a class that declares none of its own is chained to its
// base's Super, skipping the base.
template <class C> struct ParentInfo<C, std::void_t<typename C::Super>> {
  static const TClassInfo *Get() { return &C::Super::StaticClassInfo(); }
};

} // namespace class_info_detail

// Settings of the row just declared: .Default(v), .Stored(false), .Stored(&C::IsXStored),
// .Stored([](const C &o) { ... }).
template <class C> class PropBuilder {
public:
  explicit PropBuilder(TPropInfo &prop) : m_prop(prop) {}
  // The type of the value, not the kind of the row, picks the field that is filled. IsDefaultValue
  // reads the field for the kind, so a WideText row needs a u"..." literal and an ordinal row an
  // integer, bool or enumerator.
  template <class T> PropBuilder &Default(T value) {
    m_prop.m_has_default = true;
    if constexpr (std::is_floating_point_v<T>) {
      // Widened just as GetFloat widens the property: for a float member, 0.1f compares equal
      // later, while the double 0.1 would not.
      m_prop.m_default_float = static_cast<double>(value);
    } else if constexpr (std::is_convertible_v<T, std::u16string_view>) {
      m_prop.m_default_wstr = WideString(std::u16string_view(value));
    } else if constexpr (std::is_convertible_v<T, std::string_view>) {
      m_prop.m_default_str = std::string(std::string_view(value));
    } else {
      // Both numeric fields are set so that Default(1) on a Float row compares as 1.0.
      m_prop.m_default_ord = static_cast<int64_t>(value);
      m_prop.m_default_float = static_cast<double>(value);
    }
    return *this;
  }
  PropBuilder &Stored(bool stored) {
    m_prop.m_stored = stored ? TPropInfo::StoredRule::Always : TPropInfo::StoredRule::Never;
    return *this;
  }
  // A stored rule: a const member function or a callable taking the object.
  template <class F> PropBuilder &Stored(F is_stored) {
    m_prop.m_stored = TPropInfo::StoredRule::Function;
    // The rule is copied into the lambda and lives as long as the row. std::invoke lets one body
    // serve member functions and callables; the cast relies on the object being a C or a
    // descendant.
    m_prop.m_stored_fn = [is_stored](const TObject *o) {
      return static_cast<bool>(std::invoke(is_stored, *static_cast<const C *>(o)));
    };
    return *this;
  }
  // Written whatever its value; the default is still the construction value.
  PropBuilder &AlwaysStored() {
    m_prop.m_stored = TPropInfo::StoredRule::Always;
    // Makes IsDefaultValue answer false before it compares anything. A later Stored call changes
    // the rule but leaves this flag set.
    m_prop.m_always_write = true;
    return *this;
  }

private:
  // The row sits on the heap behind a unique_ptr, so this reference stays valid when further rows
  // make m_own grow.
  TPropInfo &m_prop;
};

template <class C> class ClassInfoBuilder {
public:
  explicit ClassInfoBuilder(std::string name) {
    m_info.m_name = std::move(name);
    // Asking for the parent builds its table first if needed, so its property list is complete by
    // the time Build copies it.
    m_info.m_parent = class_info_detail::ParentInfo<C>::Get();
    m_info.m_factory = &class_info_detail::CreateInstance<C>;
  }

  // Integer, Int64, Bool, Enum and Set rows share the int64_t representation and differ by kind.
  // An unsigned 32-bit 4000000000 therefore stays positive.
  template <class G, class S = std::nullptr_t>
  PropBuilder<C> Integer(std::string name, G get, S set = nullptr) {
    return Add<int64_t>(std::move(name), TTypeKind::Integer, get, set);
  }
  template <class G, class S = std::nullptr_t>
  PropBuilder<C> Int64(std::string name, G get, S set = nullptr) {
    return Add<int64_t>(std::move(name), TTypeKind::Int64, get, set);
  }
  template <class G, class S = std::nullptr_t>
  PropBuilder<C> Bool(std::string name, G get, S set = nullptr) {
    return Add<int64_t>(std::move(name), TTypeKind::Boolean, get, set);
  }
  template <class G, class S = std::nullptr_t>
  PropBuilder<C> Float(std::string name, G get, S set = nullptr) {
    using V = class_info_detail::GetType<C, G>;
    PropBuilder<C> b = Add<double>(std::move(name), TTypeKind::Float, get, set);
    // back() is the row Add has just pushed. A getter type other than float is recorded as Double.
    m_info.m_own.back()->m_float_type =
        std::is_same_v<V, float> ? TFloatType::Single : TFloatType::Double;
    return b;
  }
  // An enumeration declared with TAMSEL_ENUM: its value names come from the getter's type.
  template <class G, class S = std::nullptr_t>
  PropBuilder<C> Enum(std::string name, G get, S set = nullptr) {
    using V = class_info_detail::GetType<C, G>;
    static_assert(TamselEnum<V>, "declare the enumeration with TAMSEL_ENUM");
    PropBuilder<C> b = Add<int64_t>(std::move(name), TTypeKind::Enumeration, get, set);
    // The row keeps this address, so the enumeration's info must live as long as the table.
    m_info.m_own.back()->m_enum = &TamselEnumInfo(V{});
    return b;
  }
  // A set: a bit mask whose bit n is value n of the element enumeration E.
  template <class E, class G, class S = std::nullptr_t>
  PropBuilder<C> Set(std::string name, G get, S set = nullptr) {
    // E has to be named in the call because the getter yields just a mask. Values 0 and 2 being
    // present make the mask 5.
    static_assert(TamselEnum<E>, "declare the element enumeration with TAMSEL_ENUM");
    PropBuilder<C> b = Add<int64_t>(std::move(name), TTypeKind::Set, get, set);
    m_info.m_own.back()->m_enum = &TamselEnumInfo(E{});
    return b;
  }
  template <class G, class S = std::nullptr_t>
  PropBuilder<C> String(std::string name, G get, S set = nullptr) {
    return Add<std::string>(std::move(name), TTypeKind::String, get, set);
  }
  template <class G, class S = std::nullptr_t>
  PropBuilder<C> WideText(std::string name, G get, S set = nullptr) {
    return Add<WideString>(std::move(name), TTypeKind::WString, get, set);
  }
  // An object property: a value object (its properties stream under "Name.") or a reference.
  template <class G, class S = std::nullptr_t>
  PropBuilder<C> Object(std::string name, G get, S set = nullptr) {
    using V = class_info_detail::GetType<C, G>;
    using Pointee = std::remove_const_t<std::remove_pointer_t<V>>;
    static_assert(std::is_pointer_v<V>, "object properties are pointers");
    PropBuilder<C> b = Add<TObject *>(std::move(name), TTypeKind::Class, get, set);
    // Stores the function, not its result. Calling it here could re-enter a table still being
    // built when a class has a property of its own type or two classes refer to each other.
    m_info.m_own.back()->m_class = &Pointee::StaticClassInfo;
    return b;
  }
  // An event: a delegate data member.
  template <class D> PropBuilder<C> Event(std::string name, D C::*field) {
    // The same member pointer serves as getter and setter: CallGet reads through it and CallSet
    // assigns to it.
    PropBuilder<C> b = Add<TMethod>(std::move(name), TTypeKind::Method, field, field);
    m_info.m_own.back()->m_signature = SignatureOfDelegate<D>();
    return b;
  }
  // An event kept outside the object (a block made on first use): a getter of the delegate and a
  // setter taking one.
  template <class G, class S> PropBuilder<C> Event(std::string name, G get, S set) {
    using D = class_info_detail::GetType<C, G>;
    PropBuilder<C> b = Add<TMethod>(std::move(name), TTypeKind::Method, get, set);
    m_info.m_own.back()->m_signature = SignatureOfDelegate<D>();
    return b;
  }
  template <class G, class S = std::nullptr_t>
  PropBuilder<C> VariantValue(std::string name, G get, S set = nullptr) {
    return Add<::Variant>(std::move(name), TTypeKind::Variant, get, set);
  }

  // Publishes a method by name so that streams can bind events to it ("OnClick = Button1Click").
  template <auto MethodPtr> ClassInfoBuilder &Method(std::string name) {
    using M = MemberSignature<decltype(MethodPtr)>;
    using Delegate = typename M::Delegate;
    // The thunk's address is stored because a pointer to member does not fit a void pointer.
    // FindMethodByCode compares against this same address.
    m_info.m_methods.push_back(
        {std::move(name),
         reinterpret_cast<const void *>(&Delegate::template ThunkFor<MethodPtr, typename M::Class>),
         SignatureOf<typename M::Sig>()});
    return *this;
  }

  // Starts from the parent's merged list, so one level of merging covers the whole ancestry. With
  // parent rows Left, Color and own rows Color, Caption, the result is Left, the new Color,
  // Caption.
  TClassInfo Build() {
    if (m_info.m_parent)
      m_info.m_props = m_info.m_parent->Properties();
    for (const auto &own : m_info.m_own) {
      bool replaced = false;
      for (auto &p : m_info.m_props)
        if (NameEqual()(p->Name(), own->Name())) {
          // Replacing in place keeps the inherited position. Names match without regard to case,
          // and a name declared twice in one class ends with its later row.
          p = own.get();
          replaced = true;
        }
      if (!replaced)
        m_info.m_props.push_back(own.get());
    }
    // Filled after the merge, so that replaced rows cannot be found by name.
    for (const TPropInfo *p : m_info.m_props)
      m_info.m_lookup[p->Name()] = p;
    // A member is not moved implicitly on return, and the table owns its rows through unique_ptr.
    // The builder is spent afterwards, so Build is called once.
    return std::move(m_info);
  }

private:
  // The null pointer is there for its type alone: it lets the overload below deduce R and A, also
  // from a type derived from TDelegate.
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
    // From here on the types C, V, G and S are known just to the accessor; the row sees the
    // virtual interface.
    prop->m_access = std::make_unique<class_info_detail::MemberAccessor<C, V, R, G, S>>(get, set);
    prop->m_readable = prop->m_access->Readable();
    prop->m_writable = prop->m_access->Writable();
    m_info.m_own.push_back(std::move(prop));
    return PropBuilder<C>(*m_info.m_own.back());
  }

  TClassInfo m_info;
};

// The table of C, built once by C::PublishClass.
template <class C> TClassInfo BuildClassInfo(std::string name) {
  ClassInfoBuilder<C> builder(std::move(name));
  C::PublishClass(builder);
  return builder.Build();
}

// Defines StaticClassInfo and leaves the PublishClass definition open for the braces that follow.
// The local static is initialised once even when threads race for it, and the class name as
// written in the macro becomes the table's name.
#define TAMSEL_PUBLISH(Class, builder)                                                             \
  const TClassInfo &Class::StaticClassInfo() {                                                     \
    static const TClassInfo info = BuildClassInfo<Class>(#Class);                                  \
    return info;                                                                                   \
  }                                                                                                \
  void Class::PublishClass([[maybe_unused]] ClassInfoBuilder<Class> &builder)
