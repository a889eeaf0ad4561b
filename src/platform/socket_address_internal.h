// The conversions between the layer's endpoints and the system's socket addresses, the same on
// both systems once their socket headers are in: shared by the two halves of the UDP layer.
#pragma once
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstring>

#include "platform/udp_socket.h"

namespace vx::platform {

inline sockaddr_in ToSockaddr(Ipv4Endpoint endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = htonl(endpoint.address);
  return address;
}

inline sockaddr_in6 ToSockaddr(const Ipv6Endpoint& endpoint) {
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(endpoint.port);
  std::memcpy(&address.sin6_addr, endpoint.address.data(), endpoint.address.size());
  address.sin6_scope_id = endpoint.scopeId;
  return address;
}

// Fills in the sender of a received datagram from its address, of either family.
template <typename Result>
void SetSender(const sockaddr_storage& from, Result& result) {
  if (from.ss_family == AF_INET6) {
    sockaddr_in6 sender{};
    std::memcpy(&sender, &from, sizeof sender);
    result.fromIpv6 = true;
    std::memcpy(result.sender6.address.data(), &sender.sin6_addr, result.sender6.address.size());
    result.sender6.scopeId = sender.sin6_scope_id;
    result.sender6.port = ntohs(sender.sin6_port);
    result.sender = {0, result.sender6.port};
    return;
  }
  sockaddr_in sender{};
  std::memcpy(&sender, &from, sizeof sender);
  result.sender = {ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)};
}

}  // namespace vx::platform
