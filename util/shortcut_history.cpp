// The registry store's side of discovery: uninstaller entries and the run history.

#include "rtl/text.h"
#include "util/shortcuts.h"
#include "util/string_utils.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr WideStringView kUninstallKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr WideStringView kUserAssistKey =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist";

// The error_code overload makes an unreachable path count as missing instead of throwing.
bool FileExists(const WideString &path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(WideToUtf8(path), ec);
}

// Splits at both separators, because an icon path may be written with either; without one the
// whole text is the name.
WideString FileNameOf(WideStringView path) {
  const size_t slash = path.find_last_of(u"/\\");
  return WideString(slash == WideStringView::npos ? path : path.substr(slash + 1));
}

// "C:\App\app.exe,0" and "\"/opt/app/app\"" both name the program: quotes, then the icon
// index 0, then the comma go, one at each end.
WideString CleanIconPath(WideStringView text) {
  // The innermost call runs first. "C:\App\app.exe,0" has no quotes to lose, drops the 0 to become
  // "C:\App\app.exe,", then drops the comma. The comma has to go last, since the index hides it
  // until then.
  return StripEnclosingChar(StripEnclosingChar(StripEnclosingChar(text, u'"'), u'0'), u',');
}

} // namespace

void ScanUninstallKeys(TXShortcutList &list, RegRoot root) {
  const ShellRegistry &registry = CurrentShellRegistry();
  for (const WideString &name : registry.SubKeys(root, kUninstallKey)) {
    const WideString key = WideString(kUninstallKey) + u"\\" + name;
    WideString display_name, display_icon;
    // An entry needs both values: the name labels the record and the icon path is the only source
    // for the program.
    if (!registry.ReadString(root, key, u"DisplayName", display_name) ||
        !registry.ReadString(root, key, u"DisplayIcon", display_icon))
      continue;
    // Only the icon path carries an icon index; a name ending in "0" keeps it.
    const WideString program_name = StripEnclosingChar(display_name, u'"');
    const WideString path = CleanIconPath(display_icon);
    const WideString file = FileNameOf(path);
    // Uninstallers such as "unins000.exe" and redistributable packages are not programs to launch.
    // IsPathListed also sees records added earlier in this loop, so two entries with one icon path
    // give one record, named after the first.
    if (!IsProgramPath(path) || WideStartsText(u"unins", file) ||
        WideContainsText(file, u"redistributable") ||
        WideContainsText(program_name, u"redistributable") || IsPathListed(list, path))
      continue;
    // The other fields keep their defaults: no arguments, a normal window and an empty SourceFile.
    TXShortcut record;
    record.Name = program_name;
    record.Path = path;
    list.push_back(std::move(record));
  }
}

std::vector<WideString> ReadUserAssist() {
  const ShellRegistry &registry = CurrentShellRegistry();
  std::vector<WideString> history;
  for (const WideString &name : registry.SubKeys(RegRoot::CurrentUser, kUserAssistKey)) {
    const WideString count_key = WideString(kUserAssistKey) + u"\\" + name + u"\\Count";
    for (const WideString &value : registry.ValueNames(RegRoot::CurrentUser, count_key)) {
      // The value names hold the paths in ROT13; the values themselves are not read. Names that do
      // not decode to an existing file are dropped by the test below.
      WideString path = Rot13(value);
      if (FileExists(path))
        history.push_back(std::move(path));
    }
  }
  return history;
}

void MoveHistoryFirst(TXShortcutList &list, const std::vector<WideString> &history) {
  // Walks backwards because each hit goes to the very front. With list A, B, C and history C, B,
  // the step for B gives B, A, C and the step for C gives C, B, A. The rotation keeps the other
  // records in their order, and a program that is not in the list is skipped.
  for (auto h = history.rbegin(); h != history.rend(); ++h) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const TXShortcut &r) { return WideSameTextTrim(r.Path, *h); });
    if (it != list.end())
      std::rotate(list.begin(), it, it + 1);
  }
}

WideString Rot13(WideStringView text) {
  WideString out(text);
  for (WideChar &c : out) {
    if (c >= u'a' && c <= u'z')
      c = static_cast<WideChar>(u'a' + (c - u'a' + 13) % 26);
    else if (c >= u'A' && c <= u'Z')
      c = static_cast<WideChar>(u'A' + (c - u'A' + 13) % 26);
  }
  return out;
}
