#pragma once
// The user's locale as the controls show values: the date-and-time text of a date value (days
// since 30 December 1899, rtl/dates.h) and one process-wide decimal separator, taken from the
// locale when first used and settable (the launcher sets '.'). Case mapping and comparison stay
// rtl/text.h's, which do not depend on the locale. Tests install a FixedLocale.

#include "platform/service_slot.h"

#include <atomic>
#include <string>

namespace plat {

class Locale {
public:
  virtual ~Locale() = default;
  // The locale's short date and time of Value; empty when Value is not a date.
  virtual std::string date_time_text(double value) const = 0;
  char16_t decimal_separator() const { return m_decimal_separator.load(); }
  void set_decimal_separator(char16_t value) { m_decimal_separator.store(value); }

protected:
  explicit Locale(char16_t decimal_separator) : m_decimal_separator(decimal_separator) {}

private:
  std::atomic<char16_t> m_decimal_separator;
};

// The user's locale (LC_ALL from the environment, through newlocale; "C" when unusable).
Locale &system_locale();
using LocaleSlot = ServiceSlot<Locale, system_locale>;
inline Locale &CurrentLocale() { return LocaleSlot::current(); }
using ScopedLocale = LocaleSlot::Scoped;

// "yyyy-mm-dd hh:nn:ss" and the given separator, whatever the environment says.
class FixedLocale final : public Locale {
public:
  explicit FixedLocale(char16_t decimal_separator = u'.') : Locale(decimal_separator) {}
  std::string date_time_text(double value) const override;
};

} // namespace plat
