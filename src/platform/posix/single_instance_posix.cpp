#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/unique_fd.h"
#include "platform/single_instance.h"
#include "platform/text_codec.h"

namespace vx::platform {

InstanceGuard AcquireInstanceGuard(const std::wstring& dataDir) {
  // An advisory lock on the data folder itself: it leaves no file behind and ends with the
  // process, however it ends.
  UniqueFd fd(::open(PathBytes(dataDir).c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return InstanceGuard::unavailable;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    return errno == EWOULDBLOCK ? InstanceGuard::heldElsewhere : InstanceGuard::unavailable;
  }
  fd.release();  // The descriptor stays open, and the lock held, for the life of the process.
  return InstanceGuard::acquired;
}

}  // namespace vx::platform
