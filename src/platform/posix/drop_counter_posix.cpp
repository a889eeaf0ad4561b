#include <linux/sock_diag.h>
#include <sys/socket.h>

#include <array>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/proc_readers.h"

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
  DropReading reading{true, fields[SK_MEMINFO_DROPS]};
  // Of the process's own network namespace, as the socket is.
  std::string snmp;
  if (ReadWholeFile(L"/proc/net/snmp", snmp)) {
    if (const std::optional<uint32_t> errors = UdpCounterOf(snmp, "InCsumErrors")) {
      reading.checksumErrorsKnown = true;
      reading.checksumErrors = *errors;
    }
  }
  return reading;
}

}  // namespace vx::platform
