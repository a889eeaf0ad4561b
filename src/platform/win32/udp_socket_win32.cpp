#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <climits>

#include "platform/udp_socket.h"
#include "platform/udp_socket_internal.h"

namespace vx::platform {
namespace {

SOCKET Handle(UdpSocket socket) { return static_cast<SOCKET>(socket); }

sockaddr_in ToSockaddr(Ipv4Endpoint endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = htonl(endpoint.address);
  return address;
}

// The socket that a stop woke and the port of the wake-up's sender (0 for none): on that
// socket, a datagram of no bytes from there is the wake-up, not a trap. Only this process's
// own socket, just bound to it, can send from there; both are forgotten when the socket ends.
std::atomic<UdpSocket> wokenSocket{kInvalidSocket};
std::atomic<uint16_t> wakerPort{0};

bool IsWakeUp(UdpSocket socket, int received, const sockaddr_in& sender) {
  const uint16_t waker = wakerPort.load();
  return received == 0 && waker != 0 && socket == wokenSocket.load() &&
         ntohl(sender.sin_addr.s_addr) == kLoopbackAddress && ntohs(sender.sin_port) == waker;
}

}  // namespace

UdpSocket CreateUdpSocket() {
  const SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  return socket == INVALID_SOCKET ? kInvalidSocket : static_cast<UdpSocket>(socket);
}

bool DisableMulticastLoopback(UdpSocket socket) {
  const DWORD off = 0;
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
  const BOOL on = TRUE;
  // Windows lets an SO_REUSEADDR socket take over a port that another socket holds unless
  // that one asked for exclusive use.
  const int option = sharing == PortSharing::kReuseAddress ? SO_REUSEADDR : SO_EXCLUSIVEADDRUSE;
  ::setsockopt(Handle(socket), SOL_SOCKET, option, reinterpret_cast<const char*>(&on), sizeof on);
  const sockaddr_in address = ToSockaddr(local);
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

void InterruptUdpSocket(UdpSocket socket) {
  // Closing makes a recvfrom blocked in another thread fail at once.
  if (socket == kInvalidSocket) return;
  UdpSocket woken = socket;
  if (wokenSocket.compare_exchange_strong(woken, kInvalidSocket)) wakerPort.store(0);
  ::closesocket(Handle(socket));
}

void ReleaseUdpSocket(UdpSocket) {}

void WakeUdpReceiver(UdpSocket socket) {
  const std::optional<uint16_t> port = socket != kInvalidSocket ? LocalPort(socket) : std::nullopt;
  if (!port) return;
  const UdpSocket waker = CreateUdpSocket();
  if (waker == kInvalidSocket) return;
  if (BindUdpSocket(waker, {kLoopbackAddress, 0}, PortSharing::kExclusive)) {
    if (const std::optional<uint16_t> from = LocalPort(waker)) {
      wakerPort.store(*from);
      wokenSocket.store(socket);
      const uint8_t none = 0;
      SendDatagram(waker, &none, 0, {kLoopbackAddress, *port});
    }
  }
  CloseUdpSocket(waker);
}

std::optional<uint16_t> LocalPort(UdpSocket socket) {
  sockaddr_in address{};
  int length = sizeof address;
  if (::getsockname(Handle(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
  return ntohs(address.sin_port);
}

ReceiveResult ReceiveDatagram(UdpSocket socket, uint8_t* buffer, size_t capacity) {
  ReceiveResult result;
  sockaddr_in sender{};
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
  result.sender.address = ntohl(sender.sin_addr.s_addr);
  result.sender.port = ntohs(sender.sin_port);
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
    sockaddr_in sender{};
    int senderLength = sizeof sender;
    const int received = ::recvfrom(handle, reinterpret_cast<char*>(slot), size, 0,
                                    reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (received == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEMSGSIZE) continue;  // too long for its slot: dropped
      return;  // would block, or a failure that the next blocking receive meets again
    }
    if (IsWakeUp(socket, received, sender)) continue;
    batch.datagrams.push_back({slot,
                               static_cast<size_t>(received),
                               {ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)}});
  }
}

bool SendDatagram(UdpSocket socket, const uint8_t* data, size_t length, Ipv4Endpoint to) {
  if (length > static_cast<size_t>(INT_MAX)) return false;
  const sockaddr_in address = ToSockaddr(to);
  const int sent =
      ::sendto(Handle(socket), reinterpret_cast<const char*>(data), static_cast<int>(length), 0,
               reinterpret_cast<const sockaddr*>(&address), sizeof address);
  return sent != SOCKET_ERROR;
}

void AppendIpv4Text(uint32_t address, std::wstring& out) {
  in_addr raw{};
  raw.s_addr = htonl(address);
  wchar_t text[64] = {};
  if (::InetNtopW(AF_INET, &raw, text, 64) == nullptr) return;
  out.append(text);
}

bool InetPtonIpv4(const std::string& text, uint32_t& address) {
  in_addr raw{};
  if (::inet_pton(AF_INET, text.c_str(), &raw) != 1) return false;
  address = ntohl(raw.s_addr);
  return true;
}

}  // namespace vx::platform
