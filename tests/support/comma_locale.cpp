/*
 * Runs a test body a second time with a comma as the decimal sign, so that number text which
 * depends on the locale shows up. The first use builds the locale with localedef in the sandbox,
 * and LOCPATH lets setlocale find it there. ScopedCommaLocale then switches the C and C++ locales
 * of the whole process, proves the switch by printing 1.5, and puts both back at the end of its
 * scope.
 */
#include "tests/support/comma_locale.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <locale>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char **environ;

namespace testing_support {

namespace {

constexpr const char *kLocaleName = "tamsel_comma";

// Every category but LC_NUMERIC copies POSIX; localedef warns about the categories left out,
// which is why it runs with -c and its exit status is not what tells success.
constexpr const char *kDefinition = R"(LC_CTYPE
copy "POSIX"
END LC_CTYPE
LC_COLLATE
copy "POSIX"
END LC_COLLATE
LC_TIME
copy "POSIX"
END LC_TIME
LC_NUMERIC
decimal_point ","
thousands_sep "."
grouping 3;3
END LC_NUMERIC
LC_MONETARY
copy "POSIX"
END LC_MONETARY
LC_MESSAGES
copy "POSIX"
END LC_MESSAGES
)";

bool RunLocaledef(const std::filesystem::path &definition, const std::filesystem::path &out) {
  const std::string input = definition.string(), output = out.string();
  const char *argv[] = {"localedef",      "-c",           "-i",   input.c_str(), "-f",
                        "ANSI_X3.4-1968", output.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned =
      posix_spawnp(&pid, "localedef", &actions, nullptr, const_cast<char *const *>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return false;
  int status = 0;
  // True says only that localedef ran and ended; LocaleFolder looks for the built file to learn
  // whether it worked.
  return waitpid(pid, &status, 0) == pid;
}

// The folder holding the built locale, built on first use; empty when localedef failed.
const std::filesystem::path &LocaleFolder() {
  // Runs once per process, so a failed build is remembered as well and not tried again.
  static const std::filesystem::path folder = [] {
    const std::filesystem::path dir = SandboxRoot() / "locales";
    WriteFile(dir / "tamsel_comma.def", kDefinition);
    if (!RunLocaledef(dir / "tamsel_comma.def", dir / kLocaleName) ||
        !std::filesystem::exists(dir / kLocaleName / "LC_NUMERIC"))
      return std::filesystem::path();
    return dir;
  }();
  return folder;
}

} // namespace

ScopedCommaLocale::ScopedCommaLocale() {
  const std::filesystem::path &folder = LocaleFolder();
  if (folder.empty()) {
    ADD_FAILURE() << "could not build the comma locale with localedef (package locales)";
    return;
  }
  setenv("LOCPATH", folder.c_str(), 1);
  const char *current = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because a later setlocale may overwrite the string it returned.
  m_saved_c = current ? current : "C";
  if (!std::setlocale(LC_ALL, kLocaleName)) {
    ADD_FAILURE() << "could not switch to the comma locale";
    return;
  }
  try {
    m_saved_cpp = std::locale::global(std::locale(kLocaleName));
  } catch (const std::runtime_error &) {
    // The C++ locale has not changed at this point, so only the C one is put back.
    std::setlocale(LC_ALL, m_saved_c.c_str());
    ADD_FAILURE() << "the C++ library does not take the comma locale";
    return;
  }
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  if (std::string(probe) != "1,5") {
    ADD_FAILURE() << "the comma locale writes " << probe;
    std::locale::global(m_saved_cpp);
    std::setlocale(LC_ALL, m_saved_c.c_str());
    return;
  }
  m_active = true;
}

ScopedCommaLocale::~ScopedCommaLocale() {
  if (!m_active)
    return;
  // Setting a named global C++ locale also sets the C locale, so the C one is restored last.
  std::locale::global(m_saved_cpp);
  std::setlocale(LC_ALL, m_saved_c.c_str());
}

void UnderBothLocales(const std::function<void()> &body) {
  {
    SCOPED_TRACE("locale C");
    body();
  }
  ScopedCommaLocale comma;
  // The constructor has already reported the failure, so the body is not run a second time under
  // the wrong locale.
  if (!comma.Active())
    return;
  SCOPED_TRACE("comma locale");
  body();
}

} // namespace testing_support
