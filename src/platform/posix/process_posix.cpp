#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/single_instance.h"
#include "platform/sockets_library.h"
#include "platform/text_codec.h"

namespace vx::platform {

bool StartSocketsLibrary() { return true; }
void StopSocketsLibrary() {}

bool AcquireInstanceGuard(const std::wstring& dataDir) {
  // An advisory lock on the data folder itself: it leaves no file behind and ends with the
  // process, however it ends.
  const int fd = ::open(PathBytes(dataDir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // No folder to share: nothing to guard.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  return true;  // The descriptor stays open for the life of the process.
}

}  // namespace vx::platform
