// Blocking UDP sockets, IPv4 and IPv6, as the server and its tests use them. IPv4 addresses are
// 32-bit values in host byte order (127.0.0.1 is 0x7F000001); IPv6 addresses are their 16 bytes
// in network order; ports are in host byte order.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_handle.h"

namespace vx::platform {

// A socket handle (a SOCKET on Windows, a file descriptor elsewhere).
using UdpSocket = std::uintptr_t;
inline constexpr UdpSocket kInvalidSocket = ~UdpSocket{0};

inline constexpr uint32_t kAnyAddress = 0;
inline constexpr uint32_t kLoopbackAddress = 0x7F000001;

struct Ipv4Endpoint {
  uint32_t address = 0;
  uint16_t port = 0;
};

using Ipv6Address = std::array<uint8_t, 16>;

struct Ipv6Endpoint {
  Ipv6Address address{};  // all zero: ::, every interface
  uint32_t scopeId = 0;   // the interface of a link-local address; 0 for none
  uint16_t port = 0;
};

enum class AddressFamily { kIpv4, kIpv6 };

// How a bound socket shares its port with other sockets.
enum class PortSharing {
  kExclusive,     // no sharing at all: holds the port against any later bind, and fails where
                  // any other socket holds it (Windows: SO_EXCLUSIVEADDRUSE; Linux: no option)
  kReuseAddress,  // SO_REUSEADDR set to 1 (its result ignored): shares the port with other
                  // sockets that set it too, as many programs bind
};

// An unbound socket, or kInvalidSocket. An IPv6 socket takes IPv6 alone (IPV6_V6ONLY), so
// that IPv4 keeps arriving on the IPv4 socket.
UdpSocket CreateUdpSocket(AddressFamily family = AddressFamily::kIpv4);
// Whether this host speaks IPv6 at all: an IPv6 socket can be made and bound to ::1 (a host
// whose IPv6 is switched off still makes the socket, but has no ::1).
bool Ipv6Available();
// Why a bind failed, as far as a user can mend it.
enum class BindFault {
  kNone,
  kInUse,       // another socket holds the port
  kNotAllowed,  // this process may not bind it (Linux: a port below 1024 without the right)
  kOther,
};
// Applies the sharing option, then binds; false when the bind fails (the socket stays open),
// with the reason in *fault when fault is given.
bool BindUdpSocket(UdpSocket socket, Ipv4Endpoint local, PortSharing sharing,
                   BindFault* fault = nullptr);
bool BindUdpSocketIpv6(UdpSocket socket, const Ipv6Endpoint& local, PortSharing sharing,
                       BindFault* fault = nullptr);
// Ending a socket that another thread may be receiving on takes two steps:
// InterruptUdpSocket makes a receive blocked on it return at once and every later use fail
// (Windows: the socket is closed, which wakes the call; Linux: it is shut down, since closing
// alone does not wake such a call); ReleaseUdpSocket, once no thread uses it any more, frees
// what is left (Linux: the descriptor, whose number the system could otherwise hand to a
// file opened meanwhile while a late receive still uses it; Windows: nothing).
void InterruptUdpSocket(UdpSocket socket);
void ReleaseUdpSocket(UdpSocket socket);
// Both steps at once, for a socket that no other thread uses.
void CloseUdpSocket(UdpSocket socket);
// A socket that no other thread uses, closed (CloseUdpSocket) when its owner goes. Sockets that
// receiver threads share are ended by hand, in the order that the two steps above ask for.
struct UdpSocketCloser {
  using Handle = UdpSocket;
  static UdpSocket Invalid() noexcept { return kInvalidSocket; }
  static void Close(UdpSocket socket) noexcept { CloseUdpSocket(socket); }
};
using UniqueUdpSocket = UniqueHandle<UdpSocketCloser>;
// Wakes a receive blocked on the socket without losing what is queued, so that the receiver
// can still take it (TakeQueuedDatagramBatch) before the socket is ended. Linux: the socket is
// shut down for reading, which wakes the call and leaves the queue readable. Windows, where
// only closing wakes the call and closing drops the queue: a datagram of no bytes from a
// loopback socket of this process, which the receives recognise and pass over.
void WakeUdpReceiver(UdpSocket socket);
// Keeps multicast datagrams that this host sends from being delivered to its own sockets:
// IP_MULTICAST_LOOP set to 0. Linux applies the option to what the socket sends, Winsock to
// what it receives, so a socket that sends and one that receives both set it. False when the
// system refuses the option.
// IPv6 sockets set IPV6_MULTICAST_LOOP instead.
bool DisableMulticastLoopback(UdpSocket socket, AddressFamily family = AddressFamily::kIpv4);
// Asks for a receive queue of `bytes` and returns what the system granted (0 when unknown).
// Linux caps the plain request at net.core.rmem_max; a process allowed to override that
// (CAP_NET_ADMIN) gets the whole size.
size_t RequestReceiveBuffer(UdpSocket socket, size_t bytes);
// The receive queue's current size in the same terms (0 when unknown).
size_t ReceiveBufferSize(UdpSocket socket);
// The port the socket is bound to, if any.
std::optional<uint16_t> LocalPort(UdpSocket socket);

enum class ReceiveStatus {
  kDatagram,  // a datagram of `length` bytes (0 is possible) from `sender`
  kStopped,   // the socket was closed, is not a socket, or was shut down: end the loop
  kTooLong,   // the datagram did not fit the buffer and was dropped
  kError,     // any other failure; `errorCode` holds the system's code
};

// A datagram's sender: over IPv4 `sender`; over IPv6 `sender6`, with `sender.port` set too
// and `sender.address` 0.
struct ReceiveResult {
  ReceiveStatus status = ReceiveStatus::kError;
  size_t length = 0;
  Ipv4Endpoint sender;
  int errorCode = 0;
  bool fromIpv6 = false;
  Ipv6Endpoint sender6;
};

// Blocks until a datagram arrives or the socket is closed; never writes past capacity.
ReceiveResult ReceiveDatagram(UdpSocket socket, uint8_t* buffer, size_t capacity);

// The most datagrams one ReceiveDatagramBatch takes.
inline constexpr size_t kMaxBatchDatagrams = 256;

struct BatchedDatagram {
  const uint8_t* data = nullptr;  // in one of the batch's slots
  size_t length = 0;
  Ipv4Endpoint sender;  // as in ReceiveResult
  bool fromIpv6 = false;
  Ipv6Endpoint sender6;
};

// Room for the datagrams that one receive takes: `capacity` slots of `slotSize` bytes each, in
// one block allocated when the batch is made and reused by every receive. The block is not
// written when it is made, so the system backs only what datagrams have filled: with small
// traps a page or two per slot, whatever the slot size.
struct DatagramBatch {
  size_t capacity = 0;
  size_t slotSize = 0;
  std::unique_ptr<uint8_t[]> slots;
  std::vector<BatchedDatagram> datagrams;  // those of the last receive, in arrival order
};
// capacity is kept within 1 to kMaxBatchDatagrams.
DatagramBatch MakeDatagramBatch(size_t capacity, size_t slotSize);

// Blocks as ReceiveDatagram does until a datagram arrives or the socket is closed; then takes,
// without waiting, what else the socket holds already, until the batch is full or nothing more
// waits (Linux: recvmmsg with MSG_DONTWAIT; Windows: recvfrom while FIONREAD or a poll that does
// not wait says that a datagram is there). The result is the blocking receive's; with kDatagram
// the batch holds at least that first datagram. A later datagram too long for its slot is
// dropped; any other failure after the first datagram ends the batch and is left to the next
// receive.
ReceiveResult ReceiveDatagramBatch(UdpSocket socket, DatagramBatch& batch);

// Takes into the emptied batch, without waiting, what the socket holds already, until the
// batch is full or nothing more waits; the batch may stay empty.
void TakeQueuedDatagramBatch(UdpSocket socket, DatagramBatch& batch);

// Sends one datagram (length 0 allowed); false when the send reports an error.
bool SendDatagram(UdpSocket socket, const uint8_t* data, size_t length, Ipv4Endpoint to);
bool SendDatagramIpv6(UdpSocket socket, const uint8_t* data, size_t length, const Ipv6Endpoint& to);

// Dotted decimal ("192.0.2.10").
std::wstring Ipv4ToText(uint32_t address);
// The same text appended to out.
void AppendIpv4Text(uint32_t address, std::wstring& out);
// Reads dotted decimal text as the system's inet_pton does, after converting the text (up to
// its first NUL) to the ANSI code page. False for anything else (names, IPv6, empty text).
bool ParseIpv4(std::wstring_view text, uint32_t& address);
// The standard text of an IPv6 address (RFC 5952, as getnameinfo with NI_NUMERICHOST gives it:
// "2001:db8::1", a link-local one with its interface, "fe80::1%3") appended to out.
void AppendIpv6Text(const Ipv6Endpoint& address, std::wstring& out);
// The text of a datagram's sender address, of either family, appended to out.
void AppendSenderText(const BatchedDatagram& datagram, std::wstring& out);
// Reads numeric IPv6 text (with an interface after '%' for a scoped address) converted as
// ParseIpv4 converts it. False for anything else; the port is left alone.
bool ParseIpv6(std::wstring_view text, Ipv6Endpoint& address);
// The IPv4 address inside an IPv4-mapped IPv6 address (::ffff:a.b.c.d).
std::optional<uint32_t> MappedIpv4(const Ipv6Address& address);
// Whether the address is assigned to one of this host's interfaces (read afresh at every call).
// Multicast and broadcast addresses never are, although a socket can be bound to them.
bool IsLocalAddress(uint32_t address);
bool IsLocalAddress(const Ipv6Address& address);

}  // namespace vx::platform
