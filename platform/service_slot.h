#pragma once
// One process-wide service behind an interface (the clock, the shell, the registry store, the
// dialogs, ...): the implementation in use is the one installed, else a default made on first
// use. The program installs a service once at start-up (or keeps the default); tests put their
// own in for a scope:
//
//   Clock &real_clock();                               // the default, made on first use
//   using ClockSlot = ServiceSlot<Clock, real_clock>;
//   inline Clock &CurrentClock() { return ClockSlot::current(); }
//   using ScopedClock = ClockSlot::Scoped;
//
//   plat::ManualClock clock;
//   plat::ScopedClock scoped(clock); // in use until the end of the scope
//
// Any thread may read the current service; installing and scopes belong to start-up and tests.

#include <atomic>

namespace plat {

template <class T, T &(*Default)()> class ServiceSlot {
public:
  ServiceSlot() = delete;

  // The installed service, else the default.
  static T &current() {
    if (T *installed = s_installed.load(std::memory_order_acquire))
      return *installed;
    return Default();
  }
  // Whether a service other than the default is in use.
  static bool installed() { return s_installed.load(std::memory_order_acquire) != nullptr; }
  // Puts Service in use until another is installed or reset() goes back to the default. The
  // caller keeps it alive while it is in use.
  static void install(T &service) { s_installed.store(&service, std::memory_order_release); }
  static void reset() { s_installed.store(nullptr, std::memory_order_release); }

  // Puts Service in use for the lifetime of this object, then the one in use before it again.
  class [[nodiscard]] Scoped {
  public:
    [[nodiscard]] explicit Scoped(T &service)
        : m_previous(s_installed.exchange(&service, std::memory_order_acq_rel)) {}
    ~Scoped() { s_installed.store(m_previous, std::memory_order_release); }
    Scoped(const Scoped &) = delete;
    Scoped &operator=(const Scoped &) = delete;

  private:
    T *m_previous;
  };

private:
  inline static std::atomic<T *> s_installed{nullptr};
};

} // namespace plat
