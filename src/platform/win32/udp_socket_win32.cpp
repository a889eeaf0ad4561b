#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <climits>
#include <cstring>

#include "platform/socket_address_internal.h"
#include "platform/udp_socket.h"
#include "platform/udp_socket_internal.h"

namespace vx::platform {
namespace {

SOCKET Handle(UdpSocket socket) { return static_cast<SOCKET>(socket); }

// A socket that a stop woke and the port of the wake-up's sender (0 for none yet): on that
// socket, a datagram of no bytes from there is the wake-up, not a trap. Only this process's
// own socket, just bound to it, can send from there; both are forgotten when the socket ends.
// One stop wakes both families' trap sockets, so there is room for a few.
struct WakeUp {
  std::atomic<UdpSocket> socket{kInvalidSocket};
  std::atomic<uint16_t> wakerPort{0};
};
WakeUp wakeUps[4];

// The port that the wake-up of the socket comes from; 0 when it was not woken.
uint16_t WakerPortOf(UdpSocket socket) {
  for (const WakeUp& wake : wakeUps) {
    if (wake.socket.load() == socket) return wake.wakerPort.load();
  }
  return 0;
}

// The wake-up comes from this process's IPv4 or IPv6 loopback socket.
bool IsWakeUp(UdpSocket socket, int received, const sockaddr_storage& from) {
  if (received != 0) return false;
  const uint16_t waker = WakerPortOf(socket);
  if (waker == 0) return false;
  if (from.ss_family == AF_INET6) {
    sockaddr_in6 sender{};
    std::memcpy(&sender, &from, sizeof sender);
    static constexpr uint8_t kLoopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return std::memcmp(&sender.sin6_addr, kLoopback6, sizeof kLoopback6) == 0 &&
           ntohs(sender.sin6_port) == waker;
  }
  sockaddr_in sender{};
  std::memcpy(&sender, &from, sizeof sender);
  return ntohl(sender.sin_addr.s_addr) == kLoopbackAddress && ntohs(sender.sin_port) == waker;
}

// The family of a socket, from its local address.
bool IsIpv6Socket(SOCKET socket) {
  WSAPROTOCOL_INFOW info{};
  int length = sizeof info;
  if (::getsockopt(socket, SOL_SOCKET, SO_PROTOCOL_INFOW, reinterpret_cast<char*>(&info),
                   &length) != 0) {
    return false;
  }
  return info.iAddressFamily == AF_INET6;
}

template <typename Address>
bool BindTo(UdpSocket socket, const Address& address, PortSharing sharing, BindFault* fault) {
  const BOOL on = TRUE;
  // Windows lets an SO_REUSEADDR socket take over a port that another socket holds unless
  // that one asked for exclusive use.
  const int option = sharing == PortSharing::kReuseAddress ? SO_REUSEADDR : SO_EXCLUSIVEADDRUSE;
  ::setsockopt(Handle(socket), SOL_SOCKET, option, reinterpret_cast<const char*>(&on), sizeof on);
  if (::bind(Handle(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return true;
  }
  if (fault != nullptr) {
    // A port held with SO_EXCLUSIVEADDRUSE refuses the bind with WSAEACCES: in use all the same.
    const int error = WSAGetLastError();
    *fault = (error == WSAEADDRINUSE || error == WSAEACCES) ? BindFault::kInUse : BindFault::kOther;
  }
  return false;
}

template <typename Address>
bool SendTo(UdpSocket socket, const uint8_t* data, size_t length, const Address& address) {
  if (length > static_cast<size_t>(INT_MAX)) return false;
  const int sent =
      ::sendto(Handle(socket), reinterpret_cast<const char*>(data), static_cast<int>(length), 0,
               reinterpret_cast<const sockaddr*>(&address), sizeof address);
  return sent != SOCKET_ERROR;
}

}  // namespace

UdpSocket CreateUdpSocket(AddressFamily family) {
  const bool ipv6 = family == AddressFamily::kIpv6;
  UniqueUdpSocket socket(
      static_cast<UdpSocket>(::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, IPPROTO_UDP)));
  if (!socket.valid()) return kInvalidSocket;
  const DWORD on = 1;
  if (ipv6 && ::setsockopt(Handle(socket.get()), IPPROTO_IPV6, IPV6_V6ONLY,
                           reinterpret_cast<const char*>(&on), sizeof on) != 0) {
    return kInvalidSocket;
  }
  return socket.release();
}

bool DisableMulticastLoopback(UdpSocket socket, AddressFamily family) {
  const DWORD off = 0;
  if (family == AddressFamily::kIpv6) {
    return ::setsockopt(Handle(socket), IPPROTO_IPV6, IPV6_MULTICAST_LOOP,
                        reinterpret_cast<const char*>(&off), sizeof off) == 0;
  }
  return ::setsockopt(Handle(socket), IPPROTO_IP, IP_MULTICAST_LOOP,
                      reinterpret_cast<const char*>(&off), sizeof off) == 0;
}

size_t RequestReceiveBuffer(UdpSocket socket, size_t bytes) {
  const int wanted = bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
  setsockopt(Handle(socket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&wanted),
             sizeof wanted);
  return ReceiveBufferSize(socket);
}

size_t ReceiveBufferSize(UdpSocket socket) {
  int size = 0;
  int length = sizeof size;
  if (getsockopt(Handle(socket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size), &length) !=
      0) {
    return 0;
  }
  return static_cast<size_t>(size);
}

bool BindUdpSocket(UdpSocket socket, Ipv4Endpoint local, PortSharing sharing, BindFault* fault) {
  return BindTo(socket, ToSockaddr(local), sharing, fault);
}

bool BindUdpSocketIpv6(UdpSocket socket, const Ipv6Endpoint& local, PortSharing sharing,
                       BindFault* fault) {
  return BindTo(socket, ToSockaddr(local), sharing, fault);
}

void InterruptUdpSocket(UdpSocket socket) {
  // Closing makes a recvfrom blocked in another thread fail at once: this close is the wake-up,
  // so it is done here by hand and not left to an owner.
  if (socket == kInvalidSocket) return;
  for (WakeUp& wake : wakeUps) {
    if (wake.socket.load() == socket) {
      wake.wakerPort.store(0);
      wake.socket.store(kInvalidSocket);
    }
  }
  ::closesocket(Handle(socket));
}

void ReleaseUdpSocket(UdpSocket) {}

void WakeUdpReceiver(UdpSocket socket) {
  const std::optional<uint16_t> port = socket != kInvalidSocket ? LocalPort(socket) : std::nullopt;
  if (!port) return;
  const bool ipv6 = IsIpv6Socket(Handle(socket));
  const UniqueUdpSocket owned(CreateUdpSocket(ipv6 ? AddressFamily::kIpv6 : AddressFamily::kIpv4));
  const UdpSocket waker = owned.get();
  if (waker == kInvalidSocket) return;
  Ipv6Endpoint loopback6;
  loopback6.address[15] = 1;
  const bool bound = ipv6 ? BindUdpSocketIpv6(waker, loopback6, PortSharing::kExclusive)
                          : BindUdpSocket(waker, {kLoopbackAddress, 0}, PortSharing::kExclusive);
  if (bound) {
    const std::optional<uint16_t> from = LocalPort(waker);
    WakeUp* slot = nullptr;
    for (WakeUp& wake : wakeUps) {
      UdpSocket free = kInvalidSocket;
      if (wake.socket.load() == socket || wake.socket.compare_exchange_strong(free, socket)) {
        slot = &wake;
        break;
      }
    }
    if (from && slot != nullptr) {
      slot->wakerPort.store(*from);
      const uint8_t none = 0;
      loopback6.port = *port;
      if (ipv6) {
        SendDatagramIpv6(waker, &none, 0, loopback6);
      } else {
        SendDatagram(waker, &none, 0, {kLoopbackAddress, *port});
      }
    }
  }
}

std::optional<uint16_t> LocalPort(UdpSocket socket) {
  sockaddr_storage address{};
  int length = sizeof address;
  if (::getsockname(Handle(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
  // The port stands at the same place in both families' addresses.
  sockaddr_in ipv4{};
  std::memcpy(&ipv4, &address, sizeof ipv4);
  return ntohs(ipv4.sin_port);
}

ReceiveResult ReceiveDatagram(UdpSocket socket, uint8_t* buffer, size_t capacity) {
  ReceiveResult result;
  sockaddr_storage sender{};
  int senderLength = sizeof sender;
  const int size = capacity > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(capacity);
  const int received = ::recvfrom(Handle(socket), reinterpret_cast<char*>(buffer), size, 0,
                                  reinterpret_cast<sockaddr*>(&sender), &senderLength);
  if (received == SOCKET_ERROR) {
    result.errorCode = WSAGetLastError();
    switch (result.errorCode) {
      case WSAEINTR:     // closed during the call
      case WSAENOTSOCK:  // closed before it
        result.status = ReceiveStatus::kStopped;
        break;
      case WSAEMSGSIZE:  // the rest of the datagram is gone
        result.status = ReceiveStatus::kTooLong;
        break;
      default:
        result.status = ReceiveStatus::kError;
        break;
    }
    return result;
  }
  if (IsWakeUp(socket, received, sender)) {
    result.status = ReceiveStatus::kStopped;
    return result;
  }
  result.status = ReceiveStatus::kDatagram;
  result.length = static_cast<size_t>(received);
  SetSender(sender, result);
  return result;
}

namespace {

// Whether a datagram waits on the socket, asked without waiting. FIONREAD answers from the
// bytes queued, which a datagram of no bytes leaves at 0: a poll that does not wait tells that
// one from none (it costs more, so it is asked only then).
bool DatagramWaiting(SOCKET socket) {
  u_long pending = 0;
  if (::ioctlsocket(socket, FIONREAD, &pending) != 0) return false;
  if (pending > 0) return true;
  WSAPOLLFD entry{};
  entry.fd = socket;
  entry.events = POLLRDNORM;
  return ::WSAPoll(&entry, 1, 0) == 1 && (entry.revents & POLLRDNORM) != 0;
}

}  // namespace

void TakeQueuedDatagrams(UdpSocket socket, DatagramBatch& batch) {
  const SOCKET handle = Handle(socket);
  const int size =
      batch.slotSize > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(batch.slotSize);
  while (batch.datagrams.size() < batch.capacity && DatagramWaiting(handle)) {
    uint8_t* const slot = batch.slots.get() + batch.datagrams.size() * batch.slotSize;
    sockaddr_storage sender{};
    int senderLength = sizeof sender;
    const int received = ::recvfrom(handle, reinterpret_cast<char*>(slot), size, 0,
                                    reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (received == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEMSGSIZE) continue;  // too long for its slot: dropped
      return;  // would block, or a failure that the next blocking receive meets again
    }
    if (IsWakeUp(socket, received, sender)) continue;
    BatchedDatagram datagram;
    datagram.data = slot;
    datagram.length = static_cast<size_t>(received);
    SetSender(sender, datagram);
    batch.datagrams.push_back(datagram);
  }
}

bool SendDatagram(UdpSocket socket, const uint8_t* data, size_t length, Ipv4Endpoint to) {
  return SendTo(socket, data, length, ToSockaddr(to));
}

bool SendDatagramIpv6(UdpSocket socket, const uint8_t* data, size_t length,
                      const Ipv6Endpoint& to) {
  return SendTo(socket, data, length, ToSockaddr(to));
}

}  // namespace vx::platform
