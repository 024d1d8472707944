/*
 * Opens a named lock file and tries flock on it without waiting; the object owns the descriptor,
 * and closing it frees the lock.
 */
#include "platform/ipc/instance_lock.h"

#include "platform/ipc/runtime_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace plat::ipc {

std::unique_ptr<InstanceLock> InstanceLock::try_acquire(std::string_view name, LockResult *result) {
  LockResult ignored;
  LockResult &status = result ? *result : ignored;
  status = LockResult::Failed;
  if (name.empty())
    return nullptr;
  const std::string path = runtime_path(name, ".lock");
  if (path.empty()) {
    status = LockResult::NoPrivateFolder;
    return nullptr;
  }
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return nullptr;
  // The lock belongs to this open file description, so a second try_acquire in the same process
  // also gets EWOULDBLOCK.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    status = errno == EWOULDBLOCK ? LockResult::HeldElsewhere : LockResult::Failed;
    close(fd);
    return nullptr;
  }
  status = LockResult::Acquired;
  return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() { close(m_fd); }

} // namespace plat::ipc
