/*
 * Finds or creates folders closed to other users and writes files into them by way of a temporary
 * name. The run-time folder is sought under the session's runtime folder first and the user's
 * cache second, each candidate going through make_private_folder. The answer is cached under a
 * mutex and checked again on each request.
 */
#include "platform/private_folder.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// lstat doesn't follow a final symbolic link, so a link is refused even when its target would
// pass. Any group or other bit fails: 0750 & 077 leaves 050.
bool IsPrivateRuntimeBase(const char *path) {
  struct stat st {};
  return path && path[0] == '/' && lstat(path, &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Relative values are ignored, as they would depend on the current directory; without a usable
// HOME the password database is asked. Empty when nothing absolute is found.
std::string CacheFolder() {
  const char *cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/')
    return cache;
  const char *home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd *entry = getpwuid(geteuid());
    home = entry ? entry->pw_dir : nullptr;
  }
  return home && home[0] == '/' ? std::string(home) + "/.cache" : std::string();
}

// The host's name as a folder name: a home folder shared between machines must not mix their
// sockets and locks.
std::string HostName() {
  // The spare last byte stays zero, so the loop ends even if a long name was cut without a
  // terminator.
  char name[256] = {};
  std::string out;
  if (gethostname(name, sizeof name - 1) == 0)
    for (const char *p = name; *p && out.size() < 64; ++p)
      if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
          *p == '-' || *p == '_' || *p == '.')
        out.push_back(*p);
  return out.empty() || out[0] == '.' ? "localhost" : out;
}

std::string FindRuntimeFolder() {
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  if (IsPrivateRuntimeBase(runtime)) {
    const std::string folder = std::string(runtime) + "/tamsel";
    // Any other result falls through to the cache folder.
    if (make_private_folder(folder) == PrivateFolder::Ready)
      return folder;
  }
  const std::string cache = CacheFolder();
  if (cache.empty())
    return {};
  std::error_code ec;
  // The error is not examined here: if the cache folder is missing afterwards, make_private_folder
  // fails below.
  std::filesystem::create_directories(cache, ec);
  const std::string ours = cache + "/tamsel";
  const std::string folder = ours + "/run-" + HostName();
  // The outer folder comes first, since mkdir creates a single level.
  if (make_private_folder(ours) != PrivateFolder::Ready ||
      make_private_folder(folder) != PrivateFolder::Ready)
    return {};
  return folder;
}

bool StillPrivate(const std::string &folder) {
  struct stat st {};
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

} // namespace

PrivateFolder make_private_folder(const std::string &path) {
  // An embedded NUL would cut the path short in c_str() and a different folder would be checked.
  if (path.empty() || path.find('\0') != std::string::npos)
    return PrivateFolder::Failed;
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(path.c_str(), flags);
  if (fd < 0 && errno == ENOENT) {
    // EEXIST means someone else created it after the first open; the second open and the checks
    // below then judge it like any existing folder.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
      return PrivateFolder::Failed;
    fd = open(path.c_str(), flags);
  }
  if (fd < 0)
    return errno == ENOTDIR || errno == ELOOP ? PrivateFolder::NotAFolder : PrivateFolder::Failed;
  // Checked and changed through the open folder, so it cannot be swapped in between.
  struct stat st {};
  // The first failing test decides. Mode 0755 has no write bits for others and is narrowed to
  // 0700, while 0775 & 022 leaves 020 and is refused.
  PrivateFolder result = PrivateFolder::Ready;
  if (fstat(fd, &st) != 0)
    result = PrivateFolder::Failed;
  else if (!S_ISDIR(st.st_mode))
    result = PrivateFolder::NotAFolder;
  else if (st.st_uid != geteuid())
    result = PrivateFolder::NotOurs;
  else if (st.st_mode & 022)
    result = PrivateFolder::OpenToOthers;
  else if ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0)
    result = PrivateFolder::Failed;
  close(fd);
  return result;
}

std::string private_runtime_folder() {
  // Every send asks, so the answer is kept while the environment names the same places and the
  // folder is still ours.
  static std::mutex mutex;
  static std::string key, folder;
  std::string now;
  for (const char *name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"}) {
    const char *value = std::getenv(name);
    // The newline keeps neighbouring values apart, so a path moving from one variable to the next
    // changes the key.
    now.append(value ? value : "").push_back('\n');
  }
  std::lock_guard lock(mutex);
  // An empty result is not kept as an answer: the next call searches again.
  if (now != key || folder.empty() || !StillPrivate(folder)) {
    folder = FindRuntimeFolder();
    key = std::move(now);
  }
  return folder;
}

bool write_private_file(const std::string &folder, std::string_view name, std::string_view bytes) {
  // The explicit length 2 makes the NUL part of the searched set.
  if (folder.empty() || name.empty() ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
    return false;
  static std::atomic<unsigned> counter{0};
  const std::string target = folder + "/" + std::string(name);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // Process id and atomic counter keep concurrent writers apart; a leftover file of the same
    // name gives EEXIST and the next number is tried.
    temp = target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST && errno != EINTR)
      return false;
  }
  if (fd < 0)
    return false;
  bool ok = true;
  for (std::string_view rest = bytes; ok && !rest.empty();) {
    const ssize_t n = write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR)
      continue;
    // A write may take fewer bytes than asked, so the loop goes on with the rest; a return of 0
    // counts as failure, which keeps it from spinning.
    ok = n > 0;
    if (ok)
      rest.remove_prefix(static_cast<size_t>(n));
  }
  // close stands first so that it runs even after a failed write, and its own error counts too.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  // On failure the temporary file is removed and an older target stays as it was.
  if (!ok)
    unlink(temp.c_str());
  return ok;
}

} // namespace plat
