#pragma once
// The user's locale as the controls show values: dates (days since 30 December 1899,
// rtl/dates.h) as text and back, the names of months and days, the first day of the week, and
// one process-wide decimal separator, taken from the locale when first used and settable (the
// launcher sets '.'). Case mapping and comparison stay rtl/text.h's, which do not depend on the
// locale. Tests install a FixedLocale.

#include "platform/service_slot.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

class Locale {
public:
  virtual ~Locale() = default;
  // The locale's short date of Value; empty when Value is not a date.
  virtual std::string date_text(double value) const = 0;
  // The locale's time of day of Value; empty when Value is not a date.
  virtual std::string time_text(double value) const = 0;
  // The short date, then the time unless it is midnight; empty when Value is not a date.
  std::string date_time_text(double value) const;
  // A date (and time) written as the locale writes them; false (Value untouched) for a text
  // that is none or names a day that does not exist.
  virtual bool parse_date_time(std::string_view text, double &value) const = 0;
  // 0 = Monday .. 6 = Sunday.
  virtual int first_weekday() const = 0;
  // Month 1 .. 12; empty outside.
  virtual std::string long_month_name(int month) const = 0;
  // Day 0 = Sunday .. 6 = Saturday; empty outside.
  virtual std::string short_day_name(int day) const = 0;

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

// The locale of the named glibc locale ("C.UTF-8", "de_DE.UTF-8"); null when it is not
// installed.
std::unique_ptr<Locale> make_named_locale(const char *name);

// Whatever the environment says: dates "yyyy-mm-dd", times "hh:nn:ss", English names, the given
// separator and first weekday (0 = Monday .. 6 = Sunday).
class FixedLocale final : public Locale {
public:
  explicit FixedLocale(char16_t decimal_separator = u'.', int first_weekday = 0)
      : Locale(decimal_separator), m_first_weekday(first_weekday) {}
  std::string date_text(double value) const override;
  std::string time_text(double value) const override;
  // "yyyy-mm-dd", optionally followed by " hh:nn" or " hh:nn:ss".
  bool parse_date_time(std::string_view text, double &value) const override;
  int first_weekday() const override { return m_first_weekday; }
  void set_first_weekday(int value) { m_first_weekday = value; }
  std::string long_month_name(int month) const override;
  std::string short_day_name(int day) const override;

private:
  int m_first_weekday;
};

} // namespace plat
