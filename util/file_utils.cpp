/*
 * Takes paths apart and joins them mostly as text, and asks the file system where existence, type,
 * size or contents matter. Wide text goes to std::filesystem as UTF-8 through ToPath and comes
 * back through FromPath. The public routines share the small helpers for extensions, drive forms
 * and trailing slashes, so they agree on what those are. File system calls take error codes, so an
 * ordinary disk error becomes a result and not an exception.
 */
#include "util/file_utils.h"

#include "rtl/failure.h"
#include "rtl/text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path ToPath(WideStringView path) { return fs::path(WideToUtf8(path)); }

WideString FromPath(const fs::path &path) { return Utf8ToWide(path.native()); }

// The length is tested before the characters are indexed, so short and empty texts are fine.
bool IsDriveForm(WideStringView p) {
  return (p.size() == 2 || p.size() == 3) && p[1] == u':' &&
         (p.size() == 2 || p[2] == u'\\' || p[2] == u'/');
}

WideString DriveLetter(WideStringView p) { return WideUpperCase(p.substr(0, 1)); }

// The path without trailing "/" (the root stays "/").
WideStringView StripTrailingSlash(WideStringView p) {
  while (p.size() > 1 && p.back() == u'/')
    p.remove_suffix(1);
  return p;
}

size_t ExtensionDot(WideStringView name) {
  // The last dot counts, so "a.tar.gz" has the extension ".gz", while ".profile" has none because
  // its only dot comes first. Expects a bare name without folders.
  const size_t dot = name.rfind(u'.');
  return dot == WideStringView::npos || dot == 0 ? WideStringView::npos : dot;
}

WideString WithoutExtension(WideStringView name) {
  const size_t dot = ExtensionDot(name);
  return WideString(dot == WideStringView::npos ? name : name.substr(0, dot));
}

bool IsBlank(WideStringView text) { return TrimView(text).empty(); }

} // namespace

bool IsRootPath(WideStringView path) { return path == u"/" || IsDriveForm(path); }

WideString IncludeTrailingSlash(WideStringView path) {
  WideString result(path);
  if (!result.empty() && result.back() != u'/')
    result.push_back(u'/');
  return result;
}

WideString ExtractFilePath(WideStringView path) {
  const size_t slash = path.rfind(u'/');
  return slash == WideStringView::npos ? WideString() : WideString(path.substr(0, slash + 1));
}

WideString ExtractFileName(WideStringView path) {
  const size_t slash = path.rfind(u'/');
  return WideString(slash == WideStringView::npos ? path : path.substr(slash + 1));
}

WideString ExtractFileExt(WideStringView path) {
  // The folder is cut off first, so the dot in "/a.b/c" is not taken for an extension.
  const WideString name = ExtractFileName(path);
  const size_t dot = ExtensionDot(name);
  return dot == WideStringView::npos ? WideString() : name.substr(dot);
}

WideString MakeAbsolutePath(WideStringView base, WideStringView path) {
  // The blank tests must come first, since front() needs a non-empty path. Pos counts from 1, so a
  // result above 0 means found.
  if (IsBlank(base) || IsBlank(path) || path.front() == u'/' || Pos(u":\\", path) > 0 ||
      Pos(u"://", path) > 0)
    return WideString(path);
  try {
    // Normalising is purely textual: base "/a/b" with "../c" gives "/a/c", without looking at
    // links or at whether the folders exist.
    const fs::path joined = (ToPath(IncludeTrailingSlash(base)) / ToPath(path)).lexically_normal();
    return FromPath(joined);
  } catch (...) {
    return WideString(path);
  }
}

WideString MakeRelativePath(WideStringView base, WideStringView path) {
  const WideStringView b = TrimView(base), p = TrimView(path);
  if (b.empty() || p.empty() || p.front() != u'/' || p.substr(0, b.size()) != b)
    return WideString(path);
  try {
    // For base "/a" and path "/a/b/c.txt" this gives "b/c.txt".
    WideString relative = FromPath(ToPath(p).lexically_relative(ToPath(IncludeTrailingSlash(b))));
    if (relative.empty())
      return WideString(path);
    if (relative.starts_with(u"./"))
      relative.erase(0, 2);
    return relative;
  } catch (...) {
    return WideString(path);
  }
}

WideString GetFolderName(WideStringView path) {
  if (IsDriveForm(path))
    return DriveLetter(path);
  const WideStringView p = StripTrailingSlash(path);
  if (p == u"/")
    return u"/";
  // The disk decides which part is returned: "/a/b/" gives "b" if it is a folder, but "a" if it is
  // missing or a file. The trailing slash is already gone, as ExtractFileName would otherwise
  // return an empty text.
  if (FolderExistsWide(p))
    return ExtractFileName(p);
  const WideString parent = ExtractFilePath(p);
  const WideStringView folder = StripTrailingSlash(parent);
  return folder == u"/" ? WideString(u"/") : ExtractFileName(folder);
}

WideString ExtractFileNameOrDrive(WideStringView path) {
  if (IsDriveForm(path))
    return DriveLetter(path);
  if (path == u"/")
    return u"/";
  return ExtractFileName(path);
}

WideString ExtractFileNameNoExt(WideStringView path) {
  if (IsBlank(path))
    return {};
  return WithoutExtension(ExtractFileName(path));
}

WideString PathDisplayName(WideStringView path) {
  if (IsDriveForm(path))
    return DriveLetter(path);
  if (path == u"/")
    return u"/";
  auto host_part = [&](size_t prefix) {
    WideString rest(path.substr(prefix));
    if (WideStartsText(u"www.", rest))
      rest.erase(0, 4);
    if (!rest.empty() && rest.back() == u'/')
      rest.pop_back();
    return rest;
  };
  if (WideStartsText(u"http://", path))
    return host_part(7);
  if (WideStartsText(u"https://", path))
    return host_part(8);
  if (WideStartsText(u"ftp://", path))
    return host_part(6);
  // Without dropping the final slash, "/a/photos/" would have an empty file name.
  WideStringView p = path;
  if (p.size() > 1 && p.back() == u'/')
    p.remove_suffix(1);
  return WithoutExtension(ExtractFileName(p));
}

WideString GetUniqueFileName(WideStringView path) {
  std::error_code ec;
  // The link itself is examined, so a link whose target is gone still counts as a taken name.
  if (path.empty() || !fs::exists(fs::symlink_status(ToPath(path), ec)))
    return WideString(path);
  const WideString folder = ExtractFilePath(path);
  const WideString name = ExtractFileName(path);
  // A taken "/d/a.txt" leads to "/d/a (1).txt", and a taken "/d/.profile" to "/d/.profile (1)".
  const size_t dot = ExtensionDot(name);
  const WideString stem = dot == WideString::npos ? name : name.substr(0, dot);
  const WideString ext = dot == WideString::npos ? WideString() : name.substr(dot);
  for (int n = 1; n < 1000000; ++n) {
    WideString candidate = folder + stem + u" (" + Utf8ToWide(std::to_string(n)) + u")" + ext;
    if (!fs::exists(fs::symlink_status(ToPath(candidate), ec)))
      return candidate;
  }
  // After 999999 taken candidates the original path is returned although it exists.
  return WideString(path);
}

bool IsFolder(WideStringView path) {
  if (IsBlank(path))
    return false;
  std::error_code ec;
  const fs::file_status status = fs::status(ToPath(path), ec);
  if (ec || !fs::is_directory(status))
    return false;
  // The slash is stripped so that "/a/.git/" is tested as ".git". For a link, the hidden test uses
  // the link's own name, while the permissions are those of its target.
  const WideString name = ExtractFileName(StripTrailingSlash(path));
  const bool hidden = !name.empty() && name.front() == u'.' && name != u"." && name != u"..";
  const bool read_only = (status.permissions() & fs::perms::owner_write) == fs::perms::none;
  return !hidden && !read_only;
}

bool IsDriveRoot(WideStringView path) { return path == u"/" && FolderExistsWide(path); }

bool FileExistsWide(WideStringView path) {
  if (path.empty())
    return false;
  std::error_code ec;
  const fs::file_status status = fs::status(ToPath(path), ec);
  // Status follows links, so a link to a folder is not a file and a dangling link does not exist.
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

bool FolderExistsWide(WideStringView path) {
  if (path.empty())
    return false;
  std::error_code ec;
  return fs::is_directory(ToPath(path), ec);
}

bool IsShortcutFile(WideStringView path) {
  const WideString ext = WideLowerCase(ExtractFileExt(path));
  return ext == u".lnk" || ext == u".desktop";
}

int64_t FileSizeByName(WideStringView path) {
  if (path.empty())
    return 0;
  std::ifstream file(ToPath(path), std::ios::binary | std::ios::ate);
  if (!file)
    return 0;
  // The file was opened at its end, so the position is the size; a failed tellg gives -1, which
  // becomes 0 below.
  const std::streamoff size = file.tellg();
  return size > 0 ? static_cast<int64_t>(size) : 0;
}

bool CreateFolder(WideStringView path) {
  const WideString trimmed = Trim(path);
  if (trimmed.empty() || IsRootPath(StripTrailingSlash(trimmed)))
    return false;
  std::error_code ec;
  const fs::path p = ToPath(trimmed);
  // Anything already there stops the creation, including a file or a dangling link.
  if (fs::exists(fs::symlink_status(p, ec)))
    return false;
  // The error code is dropped, so a true result does not prove that the folder now exists.
  fs::create_directory(p, ec);
  return true;
}

void ListFilesByExt(WideStringView folder, std::vector<WideString> &list, WideStringView ext) {
  list.clear();
  if (folder.empty())
    return;
  const WideString suffix = u"." + WideString(ext);
  std::error_code ec;
  fs::directory_iterator it(ToPath(folder), ec);
  // A folder that cannot be opened sets the error code and leaves the list empty; an error midway
  // ends the walk with the names found so far.
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const WideString name = Utf8ToWide(it->path().filename().native());
    // The name must be longer than the suffix, so a bare ".txt" is left out. For "txt", "a.b.txt"
    // is listed as "a.b". Entry types are not checked, so a folder with a matching name is listed
    // too.
    if (name.size() > suffix.size() && WideEndsText(suffix, name))
      list.push_back(WithoutExtension(name));
  }
  std::stable_sort(list.begin(), list.end(), [](const WideString &a, const WideString &b) {
    return WideCompareText(a, b) < 0;
  });
}

namespace {

void CopyFolderLevel(const fs::path &source, const fs::path &target, int depth) {
  // Levels 0 to 64 are copied and deeper ones are skipped silently. The limit also ends the
  // recursion when the target lies inside the source, where each level would otherwise find the
  // folder it has just created.
  if (depth > 64)
    return;
  std::error_code ec;
  if (!fs::is_directory(target, ec))
    fs::create_directory(target, ec);
  std::vector<fs::path> folders;
  fs::directory_iterator it(source, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    // Each entry has its own error code because the loop stops on ec; one file that fails to copy
    // must not end the walk.
    std::error_code entry_ec;
    // The entry itself is tested for being a folder, and then the link's target for being a
    // regular file. A link to a file is therefore copied as file contents, while a link to a
    // folder matches neither branch.
    const fs::file_status link = it->symlink_status(entry_ec);
    if (fs::is_directory(link)) {
      folders.push_back(it->path().filename());
    } else if (fs::is_regular_file(it->status(entry_ec))) {
      fs::copy_file(it->path(), target / it->path().filename(),
                    fs::copy_options::overwrite_existing, entry_ec);
    }
  }
  // Subfolders wait until the listing is finished, so no directory is being walked while deeper
  // levels are copied.
  for (const fs::path &name : folders)
    CopyFolderLevel(source / name, target / name, depth + 1);
}

} // namespace

void CopyFolder(WideStringView source, WideStringView target) {
  if (IsBlank(source) || IsBlank(target))
    return;
  try {
    // Only exceptions reach the handler below; failures held in error codes during the copy are
    // not reported.
    CopyFolderLevel(ToPath(source), ToPath(target), 0);
  } catch (...) {
    ReportCurrentFailure();
  }
}
