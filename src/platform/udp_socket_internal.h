// What each half of the UDP layer provides to the shared part.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vx::platform {

struct DatagramBatch;  // of udp_socket.h, which cannot be included here: it is this file's user

// The system's inet_pton for AF_INET on NUL-terminated narrow text; true only for its result 1.
bool InetPtonIpv4(const std::string& text, uint32_t& address);
// The IPv4 addresses assigned to this host's interfaces, whether they are up or not; false
// when the list cannot be read.
bool InterfaceAddresses(std::vector<uint32_t>& addresses);
// The same for IPv6, as 16 bytes each.
bool InterfaceAddresses(std::vector<std::array<uint8_t, 16>>& addresses);
// The system's getaddrinfo for numeric AF_INET6 text; address, scope id filled in on success.
bool InetPtonIpv6(const std::string& text, std::array<uint8_t, 16>& address, uint32_t& scopeId);
// getnameinfo with NI_NUMERICHOST on the address; empty on failure.
std::string NumericIpv6Text(const std::array<uint8_t, 16>& address, uint32_t scopeId);
// Adds to the batch, without waiting, the datagrams the socket (a UdpSocket) already holds,
// until the batch is full or none waits.
void TakeQueuedDatagrams(std::uintptr_t socket, DatagramBatch& batch);

}  // namespace vx::platform
