#pragma once
// A process locale whose decimal separator is ",", for tests that show number texts ignore the
// locale. No such locale is installed on a fresh machine, so the test process builds one: a
// small definition that copies POSIX and sets LC_NUMERIC's separator to ",", compiled with
// localedef into a folder of the test sandbox that LOCPATH names.

#include <functional>
#include <locale>
#include <string>

namespace testing_support {

// Switches the C locale (LC_ALL) and the C++ global locale to the comma locale for its scope and
// puts both back afterwards. When the locale cannot be built or does not write "1,5" for 1.5, the
// current test fails and Active() is false.
class ScopedCommaLocale {
public:
  ScopedCommaLocale();
  ~ScopedCommaLocale();
  ScopedCommaLocale(const ScopedCommaLocale &) = delete;
  ScopedCommaLocale &operator=(const ScopedCommaLocale &) = delete;

  bool Active() const { return m_active; }

private:
  bool m_active = false;
  std::string m_saved_c;
  std::locale m_saved_cpp;
};

// Runs Body in the "C" locale, then again under ScopedCommaLocale; failures name the locale.
void UnderBothLocales(const std::function<void()> &body);

} // namespace testing_support
