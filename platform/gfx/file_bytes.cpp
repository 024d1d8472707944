/*
 * Reads whole regular files into memory and replaces files through a temporary one, on POSIX
 * descriptors. Both transfer loops accept partial counts and retry after a signal interrupts the
 * call.
 */
#include "platform/gfx/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::gfx {
namespace {

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0)
      close(fd);
  }
};

bool write_all(int fd, const uint8_t *data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

} // namespace

bool read_file_bytes(const std::string &path, std::vector<uint8_t> &out, int64_t max_bytes) {
  out.clear();
  Fd file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat st;
  // The size is checked before any memory is reserved for it.
  if (file.fd < 0 || fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > max_bytes)
    return false;
  try {
    out.resize(static_cast<size_t>(st.st_size));
  } catch (const std::bad_alloc &) {
    return false;
  }
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = read(file.fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      out.clear();
      return false;
    }
    if (n == 0)
      break; // the file shrank while we read it
    done += static_cast<size_t>(n);
  }
  // Trims the unread tail if the file shrank; bytes appended after fstat are not read.
  out.resize(done);
  return true;
}

bool write_file_atomic(const std::string &path, std::span<const uint8_t> bytes) {
  if (path.empty())
    return false;
  // The temporary file shares the target's directory because rename cannot cross file systems.
  std::string temp = path + ".XXXXXX";
  Fd file{mkostemp(temp.data(), O_CLOEXEC)};
  if (file.fd < 0)
    return false;
  // fsync comes before the rename so that the new name does not point at data still unwritten
  // after a crash. mkostemp creates the file as 0600, hence the fchmod.
  const bool ok = write_all(file.fd, bytes.data(), bytes.size()) && fsync(file.fd) == 0 &&
                  fchmod(file.fd, 0644) == 0 && close(file.fd) == 0;
  file.fd = -1;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

} // namespace plat::gfx
