#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/single_instance.h"
#include "platform/text_codec.h"

namespace vx::platform {

InstanceGuard AcquireInstanceGuard(const std::wstring& dataDir) {
  // An advisory lock on the data folder itself: it leaves no file behind and ends with the
  // process, however it ends.
  const int fd =
      ::open(PathBytes(dataDir).c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return InstanceGuard::unavailable;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? InstanceGuard::heldElsewhere : InstanceGuard::unavailable;
  }
  return InstanceGuard::acquired;  // The descriptor stays open for the life of the process.
}

}  // namespace vx::platform
