// What each half of the UDP layer provides to the shared part.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vx::platform {

// The system's inet_pton for AF_INET on NUL-terminated narrow text; true only for its result 1.
bool InetPtonIpv4(const std::string& text, uint32_t& address);
// The IPv4 addresses assigned to this host's interfaces, whether they are up or not; false
// when the list cannot be read.
bool InterfaceAddresses(std::vector<uint32_t>& addresses);

}  // namespace vx::platform
