#include "rtl/file_stream.h"

#include "rtl/class_builder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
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

std::unique_ptr<TFileStream> TFileStream::Open(std::string_view path, uint16_t mode) {
  auto stream = std::make_unique<TFileStream>(path, mode);
  if (!stream->IsOpen())
    return nullptr;
  return stream;
}

std::unique_ptr<TFileStream> TFileStream::Open(WideStringView path, uint16_t mode) {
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

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target.string() + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR)
      return false;
  }
  if (fd < 0)
    return false;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  if (ok && had_file)
    ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok)
    ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

TAMSEL_PUBLISH(TFileStream, b) {}
