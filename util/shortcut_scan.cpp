// Finding the shortcuts of the user's programs, keeping real programs once each.

#include "platform/desktop/xdg_dirs.h"
#include "platform/process.h"
#include "platform/shell/user_folders.h"
#include "rtl/text.h"
#include "util/shortcut_file.h"
#include "util/shortcuts.h"
#include "util/string_utils.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

namespace {

namespace fs = std::filesystem;

// A folder to scan; with categories, only desktop entries in one of them count.
struct Source {
  std::string folder;
  std::vector<std::string> categories;
};

std::vector<Source> Sources(int mode) {
  const plat::ShortcutDirs &dirs = plat::shortcut_dirs();
  std::vector<Source> out;
  if (mode == 0) {
    // Desktop, then the user's menu and autostart entries, then everyone's. The all-users
    // desktop, Quick Launch and the taskbar pins have no counterpart here.
    out.push_back({dirs.desktop, {}});
    out.push_back({dirs.user_applications, {}});
    out.push_back({dirs.user_autostart, {}});
    for (const std::string &d : dirs.system_autostart)
      out.push_back({d, {}});
    for (const std::string &d : dirs.system_applications)
      out.push_back({d, {}});
  } else if (mode == 1) {
    // The menu's categories stand for the Accessories folders: everyone's accessories and
    // system tools, then the user's accessories, accessibility and system tools.
    for (const char *category : {"Utility", "System"})
      for (const std::string &d : dirs.system_applications)
        out.push_back({d, {category}});
    for (const char *category : {"Utility", "Accessibility", "System"})
      out.push_back({dirs.user_applications, {category}});
  }
  return out;
}

bool InCategories(const ShortcutFileInfo &info, const Source &source) {
  if (source.categories.empty())
    return true;
  if (!info.desktop_entry)
    return false;
  for (const std::string &c : source.categories)
    if (std::find(info.categories.begin(), info.categories.end(), c) != info.categories.end())
      return true;
  return false;
}

// What the list already holds, for quick tests while scanning: the same comparison as
// IsPathListed (trimmed, case ignored), kept in sets. Desktop entries commonly start their
// programs through a runner (env, flatpak, a shell), so for them the arguments are part of
// what makes the program.
class Listed {
public:
  explicit Listed(const TXShortcutList &list) {
    for (const TXShortcut &r : list)
      add(r);
  }
  bool has(const TXShortcut &r, bool with_arguments) const {
    return with_arguments ? m_entries.count(EntryKey(r)) > 0 : m_paths.count(PathKey(r)) > 0;
  }
  void add(const TXShortcut &r) {
    m_paths.insert(PathKey(r));
    m_entries.insert(EntryKey(r));
  }

private:
  static WideString PathKey(const TXShortcut &r) { return WideLowerCase(TrimView(r.Path)); }
  static WideString EntryKey(const TXShortcut &r) {
    return PathKey(r) + u'\0' + WideLowerCase(TrimView(r.Arguments));
  }
  std::unordered_set<WideString> m_paths, m_entries;
};

void ScanFolder(TXShortcutList &list, Listed &listed, const Source &source) {
  if (source.folder.empty())
    return;
  const WideString folder = Utf8ToWide(source.folder);
  std::vector<WideString> files;
  ListFilesWithExt(folder, &files, u"desktop", true);
  ListFilesWithExt(folder, &files, u"lnk", true);
  std::stable_sort(files.begin(), files.end(), [](const WideString &a, const WideString &b) {
    return WideCompareText(a, b) < 0;
  });
  for (const WideString &file : files) {
    TXShortcut record;
    ShortcutFileInfo info;
    if (!ReadShortcutFile(file, record, &info) || info.autorun || !InCategories(info, source))
      continue;
    if (!IsProgramPath(record.Path))
      continue;
    if (listed.has(record, info.desktop_entry))
      continue;
    listed.add(record);
    list.push_back(std::move(record));
  }
}

WideString WithSlash(const std::string &folder) {
  if (folder.empty())
    return {};
  WideString out = Utf8ToWide(folder);
  if (out.back() != u'/')
    out.push_back(u'/');
  return out;
}

} // namespace

void ListFilesWithExt(WideStringView folder, std::vector<WideString> *list, WideStringView ext,
                      bool with_folder) {
  if (!list || folder.empty())
    return;
  const WideString suffix = u"." + WideString(ext);
  std::vector<WideString> names;
  std::error_code ec;
  for (fs::directory_iterator it(fs::path(WideToUtf8(folder)), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_directory(type_ec))
      continue;
    const WideString name = Utf8ToWide(it->path().filename().string());
    if (WideEndsText(suffix, name))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end(),
            [](const WideString &a, const WideString &b) { return WideCompareText(a, b) < 0; });
  WideString prefix;
  if (with_folder) {
    prefix = WideString(folder);
    if (prefix.back() != u'/')
      prefix.push_back(u'/');
  }
  for (const WideString &name : names)
    list->push_back(prefix + name);
}

bool IsProgramPath(WideStringView path) {
  const WideString trimmed = Trim(path);
  if (trimmed.empty())
    return false;
  const std::string file = WideToUtf8(trimmed);
  if (!plat::is_executable_file(file))
    return false;
  const WideString name = Utf8ToWide(fs::path(file).filename().string());
  return !WideSameTextTrim(name, u"explorer.exe") && !WideSameTextTrim(name, u"rundll32.exe");
}

bool IsPathListed(const TXShortcutList &list, WideStringView path) {
  return std::any_of(list.begin(), list.end(),
                     [&](const TXShortcut &r) { return WideSameTextTrim(r.Path, path); });
}

void ScanShortcuts(TXShortcutList &list, int mode) {
  Listed listed(list);
  for (const Source &source : Sources(mode))
    ScanFolder(list, listed, source);
  if (mode == 0) {
    ScanUninstallKeys(list, RegRoot::CurrentUser);
    ScanUninstallKeys(list, RegRoot::LocalMachine);
  }
}

void CollectShortcuts(TXShortcutList &list, int mode) {
  ScanShortcuts(list, mode);
  MoveHistoryFirst(list, ReadUserAssist());
}

WideString GetFolderPath(int id) {
  const plat::ShortcutDirs &dirs = plat::shortcut_dirs();
  auto first = [](const std::vector<std::string> &v) { return v.empty() ? std::string() : v[0]; };
  switch (id) {
  case csidl::Desktop:
  case csidl::DesktopDirectory:
    return WithSlash(dirs.desktop);
  case csidl::Programs:
  case csidl::StartMenu:
    return WithSlash(dirs.user_applications);
  case csidl::Startup:
    return WithSlash(dirs.user_autostart);
  case csidl::CommonStartup:
    return WithSlash(first(dirs.system_autostart));
  case csidl::CommonPrograms:
    return WithSlash(first(dirs.system_applications));
  case csidl::Personal:
    return WithSlash(plat::shell::user_folder(plat::shell::UserFolder::Documents));
  case csidl::MyMusic:
    return WithSlash(plat::shell::user_folder(plat::shell::UserFolder::Music));
  case csidl::MyPictures:
    return WithSlash(plat::shell::user_folder(plat::shell::UserFolder::Pictures));
  case csidl::MyVideo:
    return WithSlash(plat::shell::user_folder(plat::shell::UserFolder::Videos));
  case csidl::Templates:
    return WithSlash(plat::shell::user_folder(plat::shell::UserFolder::Templates));
  case csidl::AppData:
    return WithSlash(plat::shell::config_folder());
  case csidl::LocalAppData:
    return WithSlash(plat::shell::data_folder());
  default:
    return {}; // the all-users desktop and folders this system does not have
  }
}

WideString ShellFolderValue(WideStringView name) {
  static const struct {
    const char16_t *name;
    int id;
  } kNames[] = {{u"Desktop", csidl::DesktopDirectory},   {u"Personal", csidl::Personal},
                {u"My Music", csidl::MyMusic},           {u"My Pictures", csidl::MyPictures},
                {u"My Video", csidl::MyVideo},           {u"AppData", csidl::AppData},
                {u"Local AppData", csidl::LocalAppData}, {u"Start Menu", csidl::StartMenu},
                {u"Programs", csidl::Programs},          {u"Startup", csidl::Startup},
                {u"Templates", csidl::Templates}};
  for (const auto &entry : kNames)
    if (WideSameText(name, entry.name))
      return GetFolderPath(entry.id);
  return {};
}
