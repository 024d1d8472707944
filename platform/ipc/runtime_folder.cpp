/*
 * Builds the file path for a named socket or lock, escaping the name and falling back to its hash
 * when the path grows too long.
 */
#include "platform/ipc/runtime_folder.h"

#include "platform/private_folder.h"

#include <cstdint>
#include <cstdio>
#include <sys/un.h>

namespace plat::ipc {
namespace {

uint64_t Fnv1a(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

} // namespace

std::string runtime_folder() { return private_runtime_folder(); }

std::string runtime_path(std::string_view name, std::string_view suffix) {
  if (name.empty())
    return {};
  const std::string folder = runtime_folder();
  if (folder.empty())
    return {};
  std::string escaped;
  for (const unsigned char c : name) {
    // A leading dot is escaped, so ".." becomes "%2E." and cannot name the parent folder; "a/b"
    // becomes "a%2Fb".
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
  // Where sun_path has 108 bytes, paths of up to 106 characters pass; the hashed name has 17
  // characters before the suffix.
  if (path.size() >= sizeof(sockaddr_un{}.sun_path) - 1) {
    char hashed[32];
    std::snprintf(hashed, sizeof hashed, "h%016llx", static_cast<unsigned long long>(Fnv1a(name)));
    path = folder + "/" + hashed + std::string(suffix);
    if (path.size() >= sizeof(sockaddr_un{}.sun_path) - 1)
      return {};
  }
  return path;
}

} // namespace plat::ipc
