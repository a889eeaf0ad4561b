// Address text through the system's resolver in numeric form, the same calls on both systems.
#include "platform/socket_address_internal.h"
#include "platform/udp_socket_internal.h"
#include "platform/unique_handle.h"

namespace vx::platform {
namespace {

// The list that getaddrinfo hands out.
struct AddressListCloser : NullMeansEmpty<addrinfo*> {
  static void Close(addrinfo* list) noexcept { ::freeaddrinfo(list); }
};

}  // namespace

bool InetPtonIpv4(const std::string& text, uint32_t& address) {
  in_addr raw{};
  if (::inet_pton(AF_INET, text.c_str(), &raw) != 1) return false;
  address = ntohl(raw.s_addr);
  return true;
}

bool InetPtonIpv6(const std::string& text, std::array<uint8_t, 16>& address, uint32_t& scopeId) {
  addrinfo hints{};
  hints.ai_family = AF_INET6;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICHOST;
  addrinfo* list = nullptr;
  const int failed = ::getaddrinfo(text.c_str(), nullptr, &hints, &list);
  const UniqueHandle<AddressListCloser> found(list);
  if (failed != 0 || !found.valid()) return false;
  const addrinfo& first = *found.get();
  if (first.ai_family != AF_INET6 || first.ai_addrlen < static_cast<size_t>(sizeof(sockaddr_in6))) {
    return false;
  }
  sockaddr_in6 raw{};
  std::memcpy(&raw, first.ai_addr, sizeof raw);
  std::memcpy(address.data(), &raw.sin6_addr, address.size());
  scopeId = raw.sin6_scope_id;
  return true;
}

std::string NumericIpv6Text(const std::array<uint8_t, 16>& address, uint32_t scopeId) {
  const sockaddr_in6 raw = ToSockaddr(Ipv6Endpoint{address, scopeId, 0});
  char text[NI_MAXHOST] = {};
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&raw), sizeof raw, text, sizeof text, nullptr,
                    0, NI_NUMERICHOST) != 0) {
    return {};
  }
  return text;
}

}  // namespace vx::platform
