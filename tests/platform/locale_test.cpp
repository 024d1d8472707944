// The locale service: a fixed locale for tests, the settable decimal separator, and the user's
// locale giving a text for a date and none for a value that is no date.

#include "platform/locale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Locale, AFixedLocaleWritesIsoDatesAndItsSeparator) {
  plat::FixedLocale fixed(u',');
  plat::ScopedLocale scoped(fixed);
  EXPECT_EQ(plat::CurrentLocale().date_time_text(36526.5), "2000-01-01 12:00:00");
  EXPECT_EQ(plat::CurrentLocale().decimal_separator(), u',');
  plat::CurrentLocale().set_decimal_separator(u'.');
  EXPECT_EQ(fixed.decimal_separator(), u'.');
  EXPECT_EQ(plat::CurrentLocale().date_time_text(std::nan("")), "");
}

TEST(Locale, TheUsersLocaleWritesDatesWithTheirYear) {
  plat::Locale &user = plat::system_locale();
  EXPECT_NE(user.date_time_text(45351).find("24"), std::string::npos); // 29 February 2024
  EXPECT_EQ(user.date_time_text(1e300), "");
  const char16_t separator = user.decimal_separator();
  EXPECT_TRUE(separator == u'.' || separator == u',' || separator > 0x7F) << int(separator);
}

} // namespace
