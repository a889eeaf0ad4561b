// The IPv4 and IPv6 addresses of this host's interfaces, from the IP helper's adapter list.
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h, which it needs.
#include <iphlpapi.h>

#include <cstring>

#include "platform/udp_socket_internal.h"

namespace vx::platform {

namespace {

// The unicast addresses of the family's adapters, each handed to add as its socket address.
template <typename Add>
bool ForEachUnicastAddress(ULONG family, const Add& add) {
  constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                           GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_FRIENDLY_NAME;
  // The list may grow between the call that sizes it and the one that fills it: a few tries.
  ULONG size = 16 * 1024;
  std::vector<uint64_t> buffer;  // 8-byte units: the records' own alignment
  ULONG result = ERROR_BUFFER_OVERFLOW;
  for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.assign(size / sizeof(uint64_t) + 1, 0);
    size = static_cast<ULONG>(buffer.size() * sizeof(uint64_t));
    result = GetAdaptersAddresses(family, kFlags, nullptr,
                                  reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result == ERROR_NO_DATA) return true;  // no adapter at all
  if (result != NO_ERROR) return false;
  for (const IP_ADAPTER_ADDRESSES* adapter =
           reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data());
       adapter != nullptr; adapter = adapter->Next) {
    for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress;
         unicast != nullptr; unicast = unicast->Next) {
      const SOCKADDR* raw = unicast->Address.lpSockaddr;
      if (raw != nullptr && raw->sa_family == family) add(*raw, unicast->Address.iSockaddrLength);
    }
  }
  return true;
}

}  // namespace

bool InterfaceAddresses(std::vector<uint32_t>& addresses) {
  addresses.clear();
  return ForEachUnicastAddress(AF_INET, [&](const SOCKADDR& raw, INT length) {
    if (length < static_cast<INT>(sizeof(sockaddr_in))) return;
    sockaddr_in address{};
    std::memcpy(&address, &raw, sizeof address);
    addresses.push_back(ntohl(address.sin_addr.s_addr));
  });
}

bool InterfaceAddresses(std::vector<std::array<uint8_t, 16>>& addresses) {
  addresses.clear();
  return ForEachUnicastAddress(AF_INET6, [&](const SOCKADDR& raw, INT length) {
    if (length < static_cast<INT>(sizeof(sockaddr_in6))) return;
    sockaddr_in6 address{};
    std::memcpy(&address, &raw, sizeof address);
    std::array<uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), &address.sin6_addr, bytes.size());
    addresses.push_back(bytes);
  });
}

}  // namespace vx::platform
