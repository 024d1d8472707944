#include "platform/ipc/runtime_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat::ipc {
namespace {

bool IsPrivateFolder(const std::string &path, mode_t must_be_zero) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & must_be_zero) == 0;
}

// Creates Path with mode 0700 when missing; true when it is then safe to use.
bool MakePrivateFolder(const std::string &path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return false;
  return IsPrivateFolder(path, 077);
}

uint64_t Fnv1a(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string find_runtime_folder() {
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime, 077)) {
    const std::string folder = std::string(runtime) + "/tamsel";
    if (MakePrivateFolder(folder))
      return folder;
  }
  const char *tmp = std::getenv("TMPDIR");
  const std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  const std::string folder = base + "/tamsel-" + std::to_string(geteuid());
  return MakePrivateFolder(folder) ? folder : std::string();
}

} // namespace

std::string runtime_folder() {
  // Every send asks, so the answer is kept while the environment names the same places and the
  // folder is still ours.
  static std::mutex mutex;
  static std::string key, folder;
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  const char *tmp = std::getenv("TMPDIR");
  std::string now = std::string(runtime ? runtime : "") + '\n' + (tmp ? tmp : "");
  std::lock_guard lock(mutex);
  if (now != key || folder.empty() || !IsPrivateFolder(folder, 077)) {
    folder = find_runtime_folder();
    key = std::move(now);
  }
  return folder;
}

std::string runtime_path(std::string_view name, std::string_view suffix) {
  if (name.empty())
    return {};
  const std::string folder = runtime_folder();
  if (folder.empty())
    return {};
  std::string escaped;
  for (const unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
        c == '-' || (c == '.' && !escaped.empty())) {
      escaped.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      escaped.append(hex);
    }
  }
  std::string path = folder + "/" + escaped + std::string(suffix);
  if (path.size() >= sizeof(sockaddr_un{}.sun_path) - 1) {
    char hashed[32];
    std::snprintf(hashed, sizeof hashed, "h%016llx", static_cast<unsigned long long>(Fnv1a(name)));
    path = folder + "/" + hashed + std::string(suffix);
  }
  return path;
}

} // namespace plat::ipc
