#include "platform/locale.h"

#include "rtl/dates.h"

#include <clocale>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <string_view>

namespace plat {
namespace {

class SystemLocale final : public Locale {
public:
  SystemLocale() : Locale(u'.') {
    m_locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (!m_locale)
      m_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (m_locale) {
      const std::string_view radix = nl_langinfo_l(RADIXCHAR, m_locale);
      // A one-byte separator; other ones (rare, multi-byte) keep '.'.
      if (radix.size() == 1)
        set_decimal_separator(static_cast<char16_t>(static_cast<unsigned char>(radix[0])));
    }
  }
  ~SystemLocale() override {
    if (m_locale)
      freelocale(m_locale);
  }
  std::string date_time_text(double value) const override {
    TDateParts p;
    if (!DecodeDateTime(value, p))
      return {};
    if (!m_locale)
      return DateTimeToIsoText(value);
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    char text[128];
    const size_t n = strftime_l(text, sizeof text, "%x %X", &tm, m_locale);
    return n ? std::string(text, n) : DateTimeToIsoText(value);
  }

private:
  locale_t m_locale = static_cast<locale_t>(0);
};

} // namespace

Locale &system_locale() {
  static SystemLocale locale;
  return locale;
}

std::string FixedLocale::date_time_text(double value) const { return DateTimeToIsoText(value); }

} // namespace plat
