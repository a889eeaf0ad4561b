// What each half of the UDP layer provides to the shared part.
#pragma once
#include <cstdint>
#include <string>

namespace vx::platform {

// The system's inet_pton for AF_INET on NUL-terminated narrow text; true only for its result 1.
bool InetPtonIpv4(const std::string& text, uint32_t& address);

}  // namespace vx::platform
