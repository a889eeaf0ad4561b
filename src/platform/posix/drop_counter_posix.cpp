#include <linux/sock_diag.h>
#include <sys/socket.h>

#include <array>

#include "platform/drop_counter.h"

namespace vx::platform {

DropScope DropCountScope() { return DropScope::kSocket; }

DropReading ReadDropCount(UdpSocket socket) {
  // The kernel fills as many of its fields as the caller has room for.
  std::array<uint32_t, SK_MEMINFO_VARS> fields{};
  socklen_t length = sizeof fields;
  if (socket == kInvalidSocket ||
      ::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_MEMINFO, fields.data(), &length) != 0 ||
      length <= SK_MEMINFO_DROPS * sizeof(uint32_t)) {
    return {};
  }
  return {true, fields[SK_MEMINFO_DROPS]};
}

}  // namespace vx::platform
