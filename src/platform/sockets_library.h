// Start and release of the sockets library (Windows Sockets 2.2; nothing to do elsewhere).
#pragma once

namespace vx::platform {

bool StartSocketsLibrary();
void StopSocketsLibrary();

}  // namespace vx::platform
