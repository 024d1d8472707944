// Finding the shortcuts of the user's programs, keeping real programs once each.

#include "platform/desktop/desktop_entry.h"
#include "platform/desktop/xdg_dirs.h"
#include "platform/process.h"
#include "platform/shell/user_folders.h"
#include "rtl/text.h"
#include "util/shortcut_file.h"
#include "util/shortcuts.h"
#include "util/string_utils.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {

namespace fs = std::filesystem;

// Desktop entries in the applications folders and in the autostart folders are known by their
// desktop-file id; the first folder in XDG order (the user's before the system's) holding an id
// decides what it is, so a user's entry replaces the system one, and hides it when Hidden.
enum class Group { None, Applications, Autostart };

// A folder to scan; with categories, only desktop entries in one of them count.
struct Source {
  std::string folder;
  std::vector<std::string> categories;
  Group group = Group::None;
};

std::vector<Source> Sources(int mode) {
  const plat::ShortcutDirs &dirs = plat::shortcut_dirs();
  std::vector<Source> out;
  if (mode == 0) {
    // Desktop, then the user's menu and autostart entries, then everyone's. The all-users
    // desktop, Quick Launch and the taskbar pins have no counterpart here.
    out.push_back({dirs.desktop, {}, Group::None});
    out.push_back({dirs.user_applications, {}, Group::Applications});
    out.push_back({dirs.user_autostart, {}, Group::Autostart});
    for (const std::string &d : dirs.system_autostart)
      out.push_back({d, {}, Group::Autostart});
    for (const std::string &d : dirs.system_applications)
      out.push_back({d, {}, Group::Applications});
  } else if (mode == 1) {
    // The menu's categories stand for the Accessories folders: everyone's accessories and
    // system tools, then the user's accessories, accessibility and system tools.
    for (const char *category : {"Utility", "System"})
      for (const std::string &d : dirs.system_applications)
        out.push_back({d, {category}, Group::Applications});
    for (const char *category : {"Utility", "Accessibility", "System"})
      out.push_back({dirs.user_applications, {category}, Group::Applications});
  }
  return out;
}

struct ShortcutFile {
  WideString path;
  std::string id; // the desktop-file id; empty for shell links and desktop-folder entries
};

// The desktop entries below an applications folder, subfolders included, the id being the path
// below the folder with "/" turned into "-". A subfolder may be a symbolic link (package
// managers link theirs in); each real folder is walked once, so a link back up ends there.
void AddEntriesBelow(const fs::path &root, std::vector<ShortcutFile> &files) {
  std::set<fs::path> walked;
  std::deque<fs::path> pending{root};
  while (!pending.empty()) {
    const fs::path dir = std::move(pending.front());
    pending.pop_front();
    std::error_code ec;
    const fs::path real = fs::canonical(dir, ec);
    if (ec || !walked.insert(real).second)
      continue;
    std::vector<fs::path> subfolders;
    for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      std::error_code type_ec;
      if (it->is_directory(type_ec)) { // follows a link
        subfolders.push_back(it->path());
        continue;
      }
      if (!plat::is_desktop_entry_file(it->path().filename().string()))
        continue;
      std::string id = it->path().lexically_relative(root).string();
      std::replace(id.begin(), id.end(), '/', '-');
      files.push_back({Utf8ToWide(it->path().string()), std::move(id)});
    }
    std::sort(subfolders.begin(), subfolders.end()); // the same folder reached twice: one id
    pending.insert(pending.end(), subfolders.begin(), subfolders.end());
  }
}

// The shortcut files of a folder, sorted by name. Applications folders count their subfolders
// too (AddEntriesBelow).
std::vector<ShortcutFile> FilesOf(const std::string &folder, Group group) {
  std::vector<ShortcutFile> files;
  if (folder.empty())
    return files;
  const WideString wide = Utf8ToWide(folder);
  std::vector<WideString> links;
  ListFilesWithExt(wide, &links, u"lnk", true);
  for (WideString &link : links)
    files.push_back({std::move(link), {}});
  if (group == Group::Applications) {
    AddEntriesBelow(fs::path(folder), files);
  } else {
    std::vector<WideString> entries;
    ListFilesWithExt(wide, &entries, u"desktop", true);
    for (WideString &entry : entries) {
      const std::string file = WideToUtf8(entry);
      if (!plat::is_desktop_entry_file(file))
        continue;
      std::string id =
          group == Group::Autostart ? fs::path(file).filename().string() : std::string();
      files.push_back({std::move(entry), std::move(id)});
    }
  }
  std::stable_sort(files.begin(), files.end(), [](const ShortcutFile &a, const ShortcutFile &b) {
    return WideCompareText(a.path, b.path) < 0;
  });
  return files;
}

// What one scan knows of the folders: their files, and for each group which file holds an id.
class FolderIndex {
public:
  const std::vector<ShortcutFile> &files(const std::string &folder, Group group) {
    const auto [it, added] = m_files.try_emplace(folder);
    if (added)
      it->second = FilesOf(folder, group);
    return it->second;
  }
  // True when File is the entry that its id names.
  bool decides(const ShortcutFile &file, Group group) {
    if (file.id.empty() || group == Group::None)
      return true;
    auto &claims = m_claims[static_cast<int>(group)];
    if (claims.empty()) {
      const plat::ShortcutDirs &dirs = plat::shortcut_dirs();
      std::vector<std::string> order{group == Group::Applications ? dirs.user_applications
                                                                  : dirs.user_autostart};
      for (const std::string &d :
           group == Group::Applications ? dirs.system_applications : dirs.system_autostart)
        order.push_back(d);
      for (const std::string &folder : order)
        for (const ShortcutFile &f : files(folder, group))
          if (!f.id.empty())
            claims.try_emplace(f.id, f.path);
    }
    const auto it = claims.find(file.id);
    return it != claims.end() && it->second == file.path;
  }

private:
  std::map<std::string, std::vector<ShortcutFile>> m_files;
  std::unordered_map<std::string, WideString> m_claims[3];
};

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

void ScanFolder(TXShortcutList &list, Listed &listed, FolderIndex &index, const Source &source) {
  for (const ShortcutFile &file : index.files(source.folder, source.group)) {
    if (!index.decides(file, source.group))
      continue; // an entry of the same id earlier in XDG order replaces or hides this one
    TXShortcut record;
    ShortcutFileInfo info;
    if (!ReadShortcutFile(file.path, record, &info) || info.autorun || !InCategories(info, source))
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
  FolderIndex index;
  for (const Source &source : Sources(mode))
    ScanFolder(list, listed, index, source);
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
