#pragma once
// A lock that at most one process holds at a time: flock on a lock file in the runtime folder.
// The system releases it when the holder ends, however it ends.

#include <memory>
#include <string_view>

namespace plat::ipc {

enum class LockResult {
  Acquired,
  HeldElsewhere,   // another process (or another InstanceLock of this process) holds it
  NoPrivateFolder, // no private runtime folder: nothing can tell whether another copy runs
  Failed,          // the lock file could not be opened
};

class InstanceLock {
public:
  // The lock named Name, or nullptr when it could not be had; Result (when given) says why.
  static std::unique_ptr<InstanceLock> try_acquire(std::string_view name,
                                                   LockResult *result = nullptr);
  ~InstanceLock();
  InstanceLock(const InstanceLock &) = delete;
  InstanceLock &operator=(const InstanceLock &) = delete;

private:
  explicit InstanceLock(int fd) : m_fd(fd) {}
  int m_fd;
};

} // namespace plat::ipc
