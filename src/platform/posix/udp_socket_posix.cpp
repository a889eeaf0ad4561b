#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>

#include "platform/posix/unique_fd.h"
#include "platform/socket_address_internal.h"
#include "platform/udp_socket.h"
#include "platform/udp_socket_internal.h"

namespace vx::platform {
namespace {

int Fd(UdpSocket socket) { return static_cast<int>(socket); }

BindFault FaultOf(int error) {
  return error == EADDRINUSE                   ? BindFault::kInUse
         : (error == EACCES || error == EPERM) ? BindFault::kNotAllowed
                                               : BindFault::kOther;
}

template <typename Address>
bool BindTo(UdpSocket socket, const Address& address, PortSharing sharing, BindFault* fault) {
  if (sharing == PortSharing::kReuseAddress) {
    const int on = 1;
    ::setsockopt(Fd(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  if (::bind(Fd(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return true;
  }
  if (fault != nullptr) *fault = FaultOf(errno);
  return false;
}

template <typename Address>
bool SendTo(UdpSocket socket, const uint8_t* data, size_t length, const Address& address) {
  const ssize_t sent = ::sendto(Fd(socket), data, length, MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
  return sent >= 0;
}

}  // namespace

UdpSocket CreateUdpSocket(AddressFamily family) {
  const bool ipv6 = family == AddressFamily::kIpv6;
  UniqueFd fd(::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
  if (!fd.valid()) return kInvalidSocket;
  const int on = 1;
  if (ipv6 && ::setsockopt(fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0) {
    return kInvalidSocket;
  }
  return static_cast<UdpSocket>(fd.release());
}

bool BindUdpSocketIpv6(UdpSocket socket, const Ipv6Endpoint& local, PortSharing sharing,
                       BindFault* fault) {
  return BindTo(socket, ToSockaddr(local), sharing, fault);
}

bool BindUdpSocket(UdpSocket socket, Ipv4Endpoint local, PortSharing sharing, BindFault* fault) {
  return BindTo(socket, ToSockaddr(local), sharing, fault);
}

bool DisableMulticastLoopback(UdpSocket socket, AddressFamily family) {
  if (family == AddressFamily::kIpv6) {
    const unsigned int off = 0;
    return ::setsockopt(Fd(socket), IPPROTO_IPV6, IPV6_MULTICAST_LOOP, &off, sizeof off) == 0;
  }
  const unsigned char off = 0;
  return ::setsockopt(Fd(socket), IPPROTO_IP, IP_MULTICAST_LOOP, &off, sizeof off) == 0;
}

size_t RequestReceiveBuffer(UdpSocket socket, size_t bytes) {
  const int wanted = bytes > INT_MAX / 2 ? INT_MAX / 2 : static_cast<int>(bytes);
  if (::setsockopt(Fd(socket), SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted) != 0) {
    ::setsockopt(Fd(socket), SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
  }
  return ReceiveBufferSize(socket);
}

size_t ReceiveBufferSize(UdpSocket socket) {
  int size = 0;
  socklen_t length = sizeof size;
  if (::getsockopt(Fd(socket), SOL_SOCKET, SO_RCVBUF, &size, &length) != 0) return 0;
  return static_cast<size_t>(size) / 2;  // Linux reports twice the size, with its overhead
}

void InterruptUdpSocket(UdpSocket socket) {
  // A recvfrom blocked on the socket returns 0 bytes with no sender. On an unconnected socket
  // shutdown reports ENOTCONN but still does its work.
  if (socket != kInvalidSocket) ::shutdown(Fd(socket), SHUT_RDWR);
}

void WakeUdpReceiver(UdpSocket socket) {
  // As InterruptUdpSocket, but for reading only: what is queued stays readable, and more is
  // still queued, until the socket is closed.
  if (socket != kInvalidSocket) ::shutdown(Fd(socket), SHUT_RD);
}

void ReleaseUdpSocket(UdpSocket socket) {
  if (socket != kInvalidSocket) FdCloser::Close(Fd(socket));
}

std::optional<uint16_t> LocalPort(UdpSocket socket) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(Fd(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
  // The port stands at the same place in both families' addresses.
  sockaddr_in ipv4{};
  std::memcpy(&ipv4, &address, sizeof ipv4);
  return ntohs(ipv4.sin_port);
}

ReceiveResult ReceiveDatagram(UdpSocket socket, uint8_t* buffer, size_t capacity) {
  ReceiveResult result;
  for (;;) {
    sockaddr_storage sender{};
    socklen_t senderLength = sizeof sender;
    // MSG_TRUNC makes the call report the datagram's real length, so an oversized one is
    // recognised instead of being passed on cut short.
    const ssize_t received = ::recvfrom(Fd(socket), buffer, capacity, MSG_TRUNC,
                                        reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (received < 0) {
      if (errno == EINTR) continue;  // a signal, not a stop: receive again
      result.errorCode = errno;
      result.status =
          (errno == EBADF || errno == ENOTSOCK) ? ReceiveStatus::kStopped : ReceiveStatus::kError;
      return result;
    }
    // A call woken by shutdown() returns 0 bytes and fills in no sender; a real datagram
    // always has one.
    if (received == 0 && senderLength < sizeof(sockaddr_in)) {
      result.status = ReceiveStatus::kStopped;
      return result;
    }
    if (static_cast<size_t>(received) > capacity) {
      result.status = ReceiveStatus::kTooLong;
      return result;
    }
    result.status = ReceiveStatus::kDatagram;
    result.length = static_cast<size_t>(received);
    SetSender(sender, result);
    return result;
  }
}

void TakeQueuedDatagrams(UdpSocket socket, DatagramBatch& batch) {
  const size_t wanted = batch.capacity - batch.datagrams.size();
  if (wanted == 0) return;
  // The message headers live on the stack: about 24 KiB for the largest batch.
  std::array<mmsghdr, kMaxBatchDatagrams> messages;
  std::array<iovec, kMaxBatchDatagrams> pieces;
  std::array<sockaddr_storage, kMaxBatchDatagrams> senders;
  uint8_t* const firstFree = batch.slots.get() + batch.datagrams.size() * batch.slotSize;
  for (size_t i = 0; i < wanted; ++i) {
    pieces[i] = {firstFree + i * batch.slotSize, batch.slotSize};
    messages[i] = {};
    messages[i].msg_hdr.msg_name = &senders[i];
    messages[i].msg_hdr.msg_namelen = sizeof senders[i];
    messages[i].msg_hdr.msg_iov = &pieces[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  int taken = 0;
  do {
    taken = ::recvmmsg(Fd(socket), messages.data(), static_cast<unsigned>(wanted),
                       MSG_DONTWAIT | MSG_TRUNC, nullptr);
  } while (taken < 0 && errno == EINTR);
  // None waiting (EAGAIN), or a failure that the next blocking receive meets again.
  if (taken <= 0) return;
  for (size_t i = 0; i < static_cast<size_t>(taken); ++i) {
    const msghdr& header = messages[i].msg_hdr;
    // Without a sender it is the wake-up of a shutdown, not a datagram.
    if (header.msg_namelen < sizeof(sockaddr_in)) return;
    if ((header.msg_flags & MSG_TRUNC) != 0) continue;  // too long for its slot: dropped
    BatchedDatagram datagram;
    datagram.data = static_cast<const uint8_t*>(pieces[i].iov_base);
    datagram.length = messages[i].msg_len;
    SetSender(senders[i], datagram);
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
