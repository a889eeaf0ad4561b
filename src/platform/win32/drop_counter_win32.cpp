#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include "platform/drop_counter.h"

namespace vx::platform {

DropScope DropCountScope() { return DropScope::kAllPorts; }

DropReading ReadDropCount(UdpSocket) {
  MIB_UDPSTATS statistics{};
  if (::GetUdpStatistics(&statistics) != NO_ERROR) return {};
  return {true, static_cast<uint32_t>(statistics.dwInErrors)};
}

}  // namespace vx::platform
