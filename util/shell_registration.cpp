/*
 * Registers the program with the desktop through an autostart entry and through context menu verbs
 * kept as keys under the current user's registry root. The public setters derive an entry or key
 * name with NameOr, build the command with VerbCommand, and either write or delete. Nothing else
 * links a removal to an earlier registration, so both must be given the same name.
 */
#include "util/shell_registration.h"

#include "platform/desktop/autostart.h"
#include "platform/desktop/exec_line.h"
#include "platform/process.h"
#include "rtl/text.h"
#include "util/file_utils.h"
#include "util/shell_registry.h"
#include "util/string_utils.h"

namespace {

// Adding and removing a file verb walk this same list, so dropping a class here would leave its
// existing keys behind.
constexpr const char16_t *kFileClasses[] = {u"*", u"AllFilesystemObjects", u"Directory",
                                            u"InternetShortcut", u"lnkfile"};

WideString ExecutablePath() { return Utf8ToWide(plat::executable_path()); }

WideString NameOr(WideStringView name, WideStringView program) {
  return name.empty() ? PathDisplayName(program) : WideString(name);
}

void WriteVerb(const WideString &key, WideStringView caption, WideStringView icon,
               std::string_view position, const WideString &command) {
  ShellRegistry &r = CurrentShellRegistry();
  r.WriteString(RegRoot::CurrentUser, key, u"", caption);
  r.WriteString(RegRoot::CurrentUser, key, u"Position", Utf8ToWide(position));
  r.WriteString(RegRoot::CurrentUser, key, u"icon", icon);
  r.WriteString(RegRoot::CurrentUser, key, u"HasLUAShield", u"0");
  // The command sits in a subkey of the verb, while caption, position and icon are values of the
  // verb's own key.
  r.WriteString(RegRoot::CurrentUser, key + u"\\command", u"", command);
}

} // namespace

WideString VerbCommand(WideStringView program, WideStringView arguments) {
  // Only the program is quoted; the arguments are appended as given, so callers must pass them
  // already quoted where needed.
  WideString command = Utf8ToWide(plat::quote_exec_argument(WideToUtf8(program)));
  if (!arguments.empty())
    command += u" " + WideString(arguments);
  return command;
}

void SetAutoRun(bool on, WideStringView name, WideStringView arguments) {
  const WideString program = ExecutablePath();
  const std::string entry = WideToUtf8(NameOr(name, program));
  if (!plat::is_valid_autostart_name(entry))
    return;
  // Removal needs only the entry name, so it comes before the check for a missing program path.
  if (!on) {
    plat::remove_autostart_entry(entry);
    return;
  }
  if (program.empty())
    return;
  const WideString command = VerbCommand(program, arguments);
  std::string current;
  // An entry that already holds the same command is left untouched; a missing or different one is
  // written.
  if (plat::read_autostart_exec(entry, current) && WideSameTextTrim(Utf8ToWide(current), command))
    return;
  plat::write_autostart_entry(entry, WideToUtf8(command));
}

void SetDesktopMenuItem(bool add, WideStringView program, WideStringView name,
                        WideStringView caption, WideStringView arguments, WideStringView icon,
                        std::string_view position) {
  // The fallback name comes from this executable, not from the program argument, so adding and
  // removing with an empty name meet at the same key whatever program was given.
  const WideString key =
      u"Software\\Classes\\Directory\\background\\shell\\" + NameOr(name, ExecutablePath());
  if (!add) {
    CurrentShellRegistry().DeleteKey(RegRoot::CurrentUser, key);
    return;
  }
  WriteVerb(key, caption, icon, position, VerbCommand(program, arguments));
}

void SetFileMenuItem(bool add, WideStringView name, WideStringView caption,
                     WideStringView arguments, WideStringView icon, std::string_view position) {
  const WideString program = ExecutablePath();
  const WideString verb = NameOr(name, program);
  for (const char16_t *cls : kFileClasses) {
    // With the verb "Open" the third class gives Software\Classes\Directory\shell\Open.
    const WideString key = u"Software\\Classes\\" + WideString(cls) + u"\\shell\\" + verb;
    if (add)
      WriteVerb(key, caption, icon, position, VerbCommand(program, arguments));
    else
      CurrentShellRegistry().DeleteKey(RegRoot::CurrentUser, key);
  }
}
