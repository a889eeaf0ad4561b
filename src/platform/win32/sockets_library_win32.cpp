#include <winsock2.h>

#include "platform/sockets_library.h"

namespace vx::platform {

bool StartSocketsLibrary() {
  WSADATA data{};
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

void StopSocketsLibrary() { WSACleanup(); }

}  // namespace vx::platform
