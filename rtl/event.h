#pragma once
// Events as comparable delegates: a target object and one of its methods, or a free function.
//
//   TNotifyEvent OnClick;
//   OnClick = TNotifyEvent::Bind<&TForm1::Button1Click>(form);
//   OnClick(this);                 // nothing happens when unassigned or when the form is gone
//   OnClick == TNotifyEvent::Bind<&TForm1::Button1Click>(form);   // true
//
// A delegate holds its target weakly: once the target object is freed, calling the delegate
// does nothing and returns a default value. Methods that streams name ("OnClick = Button1Click")
// are published in the target's class info with ClassInfoBuilder::Method.

#include "rtl/object.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// The identity of a delegate signature, so that a method found by name can be checked against
// the event it is assigned to.
using TSignatureId = const void *;
template <class Sig> TSignatureId SignatureOf() {
  static const char tag = 0;
  return &tag;
}

// A bound free function shared by the copies of one delegate. One pointer wide: every visual
// object carries a couple of dozen delegates, nearly all of them empty.
class TSharedCall {
public:
  TSharedCall() = default;
  TSharedCall(std::nullptr_t) {}
  template <class F> static TSharedCall Make(F fn) {
    TSharedCall call;
    call.m_block = new Holder<F>(std::move(fn));
    return call;
  }
  TSharedCall(const TSharedCall &other) : m_block(other.m_block) {
    if (m_block)
      m_block->refs.fetch_add(1, std::memory_order_relaxed);
  }
  TSharedCall(TSharedCall &&other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
  TSharedCall &operator=(TSharedCall other) noexcept {
    std::swap(m_block, other.m_block);
    return *this;
  }
  ~TSharedCall() {
    if (m_block && m_block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete m_block;
  }
  // The function made by Make; null when none.
  const void *get() const { return m_block ? m_block->payload : nullptr; }
  explicit operator bool() const { return m_block != nullptr; }
  friend bool operator==(const TSharedCall &a, const TSharedCall &b) {
    return a.m_block == b.m_block;
  }
  friend bool operator==(const TSharedCall &a, std::nullptr_t) { return a.m_block == nullptr; }

private:
  struct Block {
    virtual ~Block() = default;
    std::atomic<long> refs{1};
    const void *payload = nullptr;
  };
  template <class F> struct Holder final : Block {
    explicit Holder(F f) : fn(std::move(f)) { payload = &fn; }
    F fn;
  };
  Block *m_block = nullptr;
};

// A delegate with its signature erased, as published properties and streams see it.
struct TMethod {
  TObjectId target = 0;       // 0 for a free function
  const void *code = nullptr; // the per-method thunk, or null
  TSignatureId signature = nullptr;
  TSharedCall function; // a bound free function, when code is null

  bool Assigned() const { return code != nullptr || function != nullptr; }
  friend bool operator==(const TMethod &a, const TMethod &b) {
    return a.target == b.target && a.code == b.code && a.signature == b.signature &&
           a.function == b.function;
  }
};

template <class Sig> class TDelegate;

template <class R, class... A> class TDelegate<R(A...)> {
public:
  using Thunk = R (*)(TObject *, A...);
  using Function = std::function<R(A...)>;

  TDelegate() = default;
  TDelegate(std::nullptr_t) {}

  // A method of a target object: Bind<&TForm1::Button1Click>(form).
  template <auto Method, class C> static TDelegate Bind(C *target) {
    static_assert(std::is_base_of_v<TObject, C>, "delegate targets are objects");
    TDelegate d;
    if (target) {
      d.m_method.target = target->Id();
      d.m_method.code = reinterpret_cast<const void *>(&ThunkFor<Method, C>);
      d.m_method.signature = SignatureOf<R(A...)>();
    }
    return d;
  }
  // A free function or lambda. Two such delegates are equal only when copied from one another.
  static TDelegate FromFunction(Function fn) {
    TDelegate d;
    if (fn) {
      d.m_method.function = TSharedCall::Make<Function>(std::move(fn));
      d.m_method.signature = SignatureOf<R(A...)>();
    }
    return d;
  }
  // From an erased method; an unassigned delegate when the signature differs.
  static TDelegate FromMethod(const TMethod &method) {
    TDelegate d;
    if (method.signature == SignatureOf<R(A...)>())
      d.m_method = method;
    return d;
  }

  const TMethod &Method() const { return m_method; }
  bool Assigned() const { return m_method.Assigned(); }
  explicit operator bool() const { return Assigned(); }
  TObject *Target() const { return TObject::FromId(m_method.target); }

  R operator()(A... args) const {
    if (m_method.code) {
      TObject *target = TObject::FromId(m_method.target);
      if (!target)
        return R();
      return reinterpret_cast<Thunk>(const_cast<void *>(m_method.code))(target,
                                                                        std::forward<A>(args)...);
    }
    if (m_method.function)
      return (*static_cast<const Function *>(m_method.function.get()))(std::forward<A>(args)...);
    return R();
  }

  friend bool operator==(const TDelegate &a, const TDelegate &b) {
    return a.m_method == b.m_method;
  }

  template <auto Method, class C> static R ThunkFor(TObject *target, A... args) {
    return (static_cast<C *>(target)->*Method)(std::forward<A>(args)...);
  }

private:
  TMethod m_method;
};

using TNotifyEvent = TDelegate<void(TObject *Sender)>;

// The thunk of a member function, keyed by its own signature; used to publish methods by name.
template <class T> struct MemberSignature;
template <class C, class R, class... A> struct MemberSignature<R (C::*)(A...)> {
  using Class = C;
  using Sig = R(A...);
  using Delegate = TDelegate<R(A...)>;
};
