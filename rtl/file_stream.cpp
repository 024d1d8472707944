#include "rtl/file_stream.h"

#include "rtl/class_builder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int OpenFlags(uint16_t mode) {
  if (mode == fmCreate)
    return O_RDWR | O_CREAT | O_TRUNC;
  switch (mode & 0x3) {
  case fmOpenWrite:
    return O_WRONLY;
  case fmOpenReadWrite:
    return O_RDWR;
  default:
    return O_RDONLY;
  }
}

int64_t RetryRead(int fd, void *buffer, int64_t count) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, static_cast<size_t>(count));
    if (n >= 0)
      return n;
    if (errno != EINTR)
      return 0;
  }
}

bool WriteAll(int fd, const uint8_t *data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The file a path finally names when it is a symbolic link, so that an atomic replace
// updates the link's target instead of replacing the link itself.
std::filesystem::path ResolveTarget(const std::filesystem::path &path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
    return path;
  std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : target;
}

} // namespace

TFileStream::TFileStream(std::string_view path, uint16_t mode) : m_path(path) {
  if (m_path.empty() || m_path.find('\0') != std::string::npos)
    return;
  // Non-blocking, so that opening a pipe does not wait for a writer; only regular files are
  // file streams.
  do {
    m_fd = ::open(m_path.c_str(), OpenFlags(mode) | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (m_fd < 0 && errno == EINTR);
  struct stat info {};
  if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) ||
                    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
    ::close(m_fd);
    m_fd = -1;
  }
}

TFileStream::TFileStream(WideStringView path, uint16_t mode)
    : TFileStream(std::string_view(WideToUtf8(path)), mode) {}

TFileStream::~TFileStream() {
  if (m_fd >= 0)
    ::close(m_fd);
}

TOwned<TFileStream> TFileStream::Open(std::string_view path, uint16_t mode) {
  auto stream = MakeOwned<TFileStream>(path, mode);
  if (!stream->IsOpen())
    return nullptr;
  return stream;
}

TOwned<TFileStream> TFileStream::Open(WideStringView path, uint16_t mode) {
  return Open(std::string_view(WideToUtf8(path)), mode);
}

int64_t TFileStream::Read(void *buffer, int64_t count) {
  if (m_fd < 0 || count <= 0)
    return 0;
  return RetryRead(m_fd, buffer, count);
}

int64_t TFileStream::Write(const void *buffer, int64_t count) {
  if (m_fd < 0 || count <= 0)
    return 0;
  for (;;) {
    const ssize_t n = ::write(m_fd, buffer, static_cast<size_t>(count));
    if (n >= 0)
      return n;
    if (errno != EINTR)
      return 0;
  }
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (m_fd < 0)
    return -1;
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  const off_t result = ::lseek(m_fd, static_cast<off_t>(offset), whence);
  return result < 0 ? -1 : static_cast<int64_t>(result);
}

int64_t TFileStream::Size() {
  struct stat info {};
  if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
    return 0;
  return static_cast<int64_t>(info.st_size);
}

bool TFileStream::SetSize(int64_t size) {
  if (m_fd < 0 || size < 0 || ::ftruncate(m_fd, static_cast<off_t>(size)) != 0)
    return false;
  if (Position() > size)
    Seek(size, TSeekOrigin::soBeginning);
  return true;
}

bool TFileStream::Flush() { return m_fd >= 0 && ::fsync(m_fd) == 0; }

namespace {

template <typename Buffer>
TFileReadStatus ReadWholeFileInto(std::string_view path, Buffer &out, size_t max_size) {
  out.clear();
  const std::string name(path);
  if (name.empty() || name.find('\0') != std::string::npos)
    return TFileReadStatus::Failed;
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? TFileReadStatus::Missing : TFileReadStatus::Failed;
  struct stat info {};
  TFileReadStatus status = TFileReadStatus::Ok;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<uint64_t>(info.st_size) > max_size) {
    status = TFileReadStatus::Failed;
  } else {
    try {
      // The size is a hint only: files can change while being read.
      out.reserve(static_cast<size_t>(info.st_size));
      char chunk[64 * 1024];
      for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
          continue;
        if (n < 0 || out.size() + static_cast<size_t>(std::max<ssize_t>(n, 0)) > max_size) {
          status = TFileReadStatus::Failed;
          break;
        }
        if (n == 0)
          break;
        out.insert(out.end(), chunk, chunk + n);
      }
    } catch (...) {
      status = TFileReadStatus::Failed;
    }
  }
  ::close(fd);
  if (status != TFileReadStatus::Ok)
    out.clear();
  return status;
}

} // namespace

TFileReadStatus ReadWholeFile(std::string_view path, std::string &out, size_t max_size) {
  return ReadWholeFileInto(path, out, max_size);
}

TFileReadStatus ReadWholeFile(std::string_view path, TBytes &out, size_t max_size) {
  return ReadWholeFileInto(path, out, max_size);
}

bool ReadFileBytes(std::string_view path, TBytes &bytes) {
  TBytes data;
  if (ReadWholeFile(path, data) != TFileReadStatus::Ok)
    return false;
  bytes.swap(data);
  return true;
}

namespace {

bool IsDecimal(std::string_view text) {
  return !text.empty() && text.size() <= 10 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Temporary files of a save are named "<file>.tmp-<pid>-<n>". One whose writing process is gone
// and that no process holds locked was left by a save that never finished (a crash, a kill);
// it is removed when the same file is saved next. Only our own regular files are touched.
void RemoveStaleTemporaries(const std::filesystem::path &folder, const std::string &file_name) {
  const std::string prefix = file_name + ".tmp-";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix))
      continue;
    // "<pid>-<n>", both decimal.
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !IsDecimal(rest.substr(0, dash)) ||
        !IsDecimal(rest.substr(dash + 1)))
      continue;
    int pid = 0;
    std::from_chars(rest.data(), rest.data() + dash, pid);
    if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
      continue; // its writer may still be at work
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
      continue;
    struct stat info {};
    // A writer in another pid namespace holds its temporary file locked.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(it->path().c_str());
    ::close(fd);
  }
}

} // namespace

bool WriteFileAtomic(std::string_view path, std::span<const uint8_t> bytes) {
  namespace fs = std::filesystem;
  if (path.empty() || path.find('\0') != std::string_view::npos)
    return false;
  static std::atomic<unsigned> counter{0};
  const fs::path target = ResolveTarget(fs::path(std::string(path)));
  struct stat existing {};
  const bool had_file = ::stat(target.c_str(), &existing) == 0;
  if (had_file && !S_ISREG(existing.st_mode))
    return false;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  RemoveStaleTemporaries(folder, target.filename().string());

  // The temporary file has its final mode before the first byte is in it, so new contents of a
  // private file are never readable by others. A new file gets 0666 less the umask.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target.string() + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                had_file ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR)
      return false;
  }
  if (fd < 0)
    return false;
  ::flock(fd, LOCK_EX); // tells other processes' clean-up that this file is being written
  bool ok = !had_file || ::fchmod(fd, existing.st_mode & 07777) == 0;
  ok = ok && WriteAll(fd, bytes.data(), bytes.size());
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok)
    ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

TAMSEL_PUBLISH(TFileStream, b) {}
