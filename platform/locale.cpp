/*
 * Converts between day-number values and text in two ways. SystemLocale goes through glibc: a
 * value is split into a std::tm for strftime_l, and the fields strptime_l reads are composed into
 * a value again. FixedLocale cuts its texts out of the ISO form and parses with small readers that
 * advance a shared position. Both parsers end in FromFields, which refuses impossible dates and
 * times. Without a locale handle, SystemLocale falls back to the ISO form and English names.
 */
#include "platform/locale.h"

#include "rtl/dates.h"

#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

namespace plat {
namespace {

constexpr const char *kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
constexpr const char *kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

bool ToTm(double value, std::tm &tm) {
  TDateParts p;
  if (!DecodeDateTime(value, p))
    return false;
  tm = {};
  // tm counts years from 1900 and months from 0: 5 March 2024 becomes 124, 2, 5.
  tm.tm_year = p.year - 1900;
  tm.tm_mon = p.month - 1;
  tm.tm_mday = p.day;
  tm.tm_hour = p.hour;
  tm.tm_min = p.minute;
  tm.tm_sec = p.second;
  double day = 0;
  // Formats that print a weekday read tm_wday, which starts at 0 for Sunday, hence the 1 taken
  // off.
  if (TryEncodeDate(p.year, p.month, p.day, day))
    tm.tm_wday = DayOfWeek(day) - 1;
  return true;
}

// Writes value only once both date and time are accepted, so a failed parse leaves the caller's
// value alone.
bool FromFields(int year, int month, int day, int hour, int minute, int second, double &value) {
  double date = 0, time = 0;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time))
    return false;
  value = ComposeDateTime(date, time);
  return true;
}

// Owns the locale_t it is given and frees it at the end, which is why it cannot be copied.
class SystemLocale final : public Locale {
public:
  explicit SystemLocale(locale_t locale) : Locale(u'.'), m_locale(locale) {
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
  SystemLocale(const SystemLocale &) = delete;
  SystemLocale &operator=(const SystemLocale &) = delete;

  std::string date_text(double value) const override { return Format(value, "%x", 0); }
  std::string time_text(double value) const override { return Format(value, "%X", 11); }

  bool parse_date_time(std::string_view text, double &value) const override {
    if (!m_locale)
      return FixedLocale().parse_date_time(text, value);
    // strptime_l needs a terminating NUL, which a string_view does not promise.
    const std::string held(text);
    for (const char *format : {"%x %X", "%x"}) {
      // A fresh tm for each format, so fields left by a failed attempt do not leak into the next.
      std::tm tm{};
      const char *end = strptime_l(held.c_str(), format, &tm, m_locale);
      if (!end)
        continue;
      while (std::isspace(static_cast<unsigned char>(*end)))
        ++end;
      // The whole text must be used up; otherwise "%x" would accept a date and drop what follows
      // it.
      if (*end != '\0')
        continue;
      return FromFields(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec, value);
    }
    return false;
  }

  int first_weekday() const override {
    if (!m_locale)
      return 6;
    // glibc counts the first weekday (1 = the first day of its week list) from the day its
    // week list begins with: 19971130 is a Sunday, 19971201 a Monday.
    const unsigned first =
        static_cast<unsigned char>(*nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, m_locale));
    // For this item glibc returns the number itself in the pointer's bits, so it must not be
    // dereferenced.
    const auto week_start = static_cast<uint32_t>(
        reinterpret_cast<uintptr_t>(nl_langinfo_l(_NL_TIME_WEEK_1STDAY, m_locale)));
    const int list_start = week_start == 19971201 ? 1 : 0; // 0 = Sunday
    if (first < 1 || first > 7)
      return 6;
    // Sunday-based first, then shifted to 0 = Monday. A list starting on Sunday with first = 2
    // gives 1, then (1 + 6) % 7 = 0, Monday; first = 1 gives 6, Sunday.
    const int sunday_based = (list_start + static_cast<int>(first) - 1) % 7;
    return (sunday_based + 6) % 7;
  }

  std::string long_month_name(int month) const override {
    // Checked first, because the month is used as an offset into glibc's items or the name table.
    if (month < 1 || month > 12)
      return {};
    return m_locale ? nl_langinfo_l(static_cast<nl_item>(MON_1 + month - 1), m_locale)
                    : kMonthNames[month - 1];
  }

  std::string short_day_name(int day) const override {
    if (day < 0 || day > 6)
      return {};
    return m_locale ? nl_langinfo_l(static_cast<nl_item>(ABDAY_1 + day), m_locale) : kDayNames[day];
  }

private:
  // IsoAt: where the ISO text's part begins (0 for the date, 11 for the time).
  std::string Format(double value, const char *format, size_t iso_at) const {
    std::tm tm;
    if (!ToTm(value, tm))
      return {};
    char text[128];
    // strftime_l returns 0 when the text does not fit, so that case takes the ISO form too.
    const size_t n = m_locale ? strftime_l(text, sizeof text, format, &tm, m_locale) : 0;
    if (n)
      return std::string(text, n);
    const std::string iso = DateTimeToIsoText(value);
    return iso_at == 0 ? iso.substr(0, 10) : iso.substr(iso_at);
  }

  locale_t m_locale = static_cast<locale_t>(0);
};

// Reads a number of 1 .. Digits digits at Pos.
bool ReadNumber(std::string_view text, size_t &pos, size_t digits, int &out) {
  size_t end = pos;
  while (end < text.size() && end - pos < digits &&
         std::isdigit(static_cast<unsigned char>(text[end])))
    ++end;
  if (end == pos)
    return false;
  // Cannot overflow: callers here allow at most 4 digits.
  std::from_chars(text.data() + pos, text.data() + end, out);
  pos = end;
  return true;
}

bool Expect(std::string_view text, size_t &pos, char c) {
  if (pos >= text.size() || text[pos] != c)
    return false;
  ++pos;
  return true;
}

} // namespace

std::string Locale::date_time_text(double value) const {
  std::string text = date_text(value);
  // The day fraction in milliseconds; less than half of one counts as midnight, so rounding noise
  // adds no time.
  if (text.empty() || TimeOf(value) * 86400000.0 < 0.5)
    return text;
  return text + " " + time_text(value);
}

Locale &system_locale() {
  // Built on the first call and then shared, so a separator set on it holds for later users.
  static SystemLocale locale(newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0)));
  return locale;
}

std::unique_ptr<Locale> make_named_locale(const char *name) {
  locale_t locale = name ? newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0)) : nullptr;
  // Reported here because the SystemLocale constructor would quietly replace a null handle with
  // "C".
  if (!locale)
    return nullptr;
  return std::make_unique<SystemLocale>(locale);
}

std::string FixedLocale::date_text(double value) const {
  return DateTimeToIsoText(value).substr(0, 10);
}

std::string FixedLocale::time_text(double value) const {
  const std::string iso = DateTimeToIsoText(value);
  // substr(11) throws on an empty string, so a value without ISO text is returned as it is.
  return iso.empty() ? iso : iso.substr(11);
}

bool FixedLocale::parse_date_time(std::string_view text, double &value) const {
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The digit counts are upper limits, so "2024-3-5" is read like "2024-03-05".
  if (!ReadNumber(text, pos, 4, year) || !Expect(text, pos, '-') ||
      !ReadNumber(text, pos, 2, month) || !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, day))
    return false;
  if (pos < text.size()) {
    if (!Expect(text, pos, ' ') || !ReadNumber(text, pos, 2, hour) || !Expect(text, pos, ':') ||
        !ReadNumber(text, pos, 2, minute))
      return false;
    // Seconds may be missing, but anything after the minutes must be a colon and seconds.
    if (pos < text.size() && (!Expect(text, pos, ':') || !ReadNumber(text, pos, 2, second)))
      return false;
    if (pos != text.size())
      return false;
  }
  return FromFields(year, month, day, hour, minute, second, value);
}

std::string FixedLocale::long_month_name(int month) const {
  return month >= 1 && month <= 12 ? kMonthNames[month - 1] : std::string();
}

std::string FixedLocale::short_day_name(int day) const {
  return day >= 0 && day <= 6 ? kDayNames[day] : std::string();
}

} // namespace plat
