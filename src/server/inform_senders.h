// The senders whose informs the event log has explained in one server run. An inform is never
// answered, so its sender repeats it; saying why once per sender is enough, and a flood of
// spoofed sources must not grow the set without bound.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/udp_socket.h"

namespace vx {

inline constexpr size_t kMaxInformSendersTold = 1024;

struct InformSenders {
  std::vector<uint32_t> told;  // IPv4 addresses in ascending order
  // IPv6 addresses with their interface, in ascending order; capped alike.
  std::vector<std::array<uint8_t, 20>> told6;
};

// Empties the set for a new run; its room for kMaxInformSendersTold is taken once, so that no
// later datagram allocates.
void ResetInformSenders(InformSenders& senders);
// True when an inform from this address is to be explained now: it was not explained before in
// this run and the set has room; the address is then remembered. Past the cap, no new sender is
// told.
bool FirstInformFrom(InformSenders& senders, uint32_t address);
bool FirstInformFrom(InformSenders& senders, const platform::Ipv6Endpoint& address);

}  // namespace vx
