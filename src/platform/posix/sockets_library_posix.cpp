// BSD sockets need no start or release.
#include "platform/sockets_library.h"

namespace vx::platform {

bool StartSocketsLibrary() { return true; }
void StopSocketsLibrary() {}

}  // namespace vx::platform
