// The parts of udp_socket.h that are the same on every system.
#include <algorithm>
#include <vector>

#include "common/decimal.h"
#include "platform/text_codec.h"
#include "platform/udp_socket.h"
#include "platform/udp_socket_internal.h"

namespace vx::platform {

bool ParseIpv4(std::wstring_view text, uint32_t& address) {
  // The address is read the way a NUL-terminated wide text would be: up to its first NUL.
  const size_t end = text.find(L'\0');
  if (end != std::wstring_view::npos) text = text.substr(0, end);
  if (text.empty()) return false;
  const std::string narrow = EncodeAnsi(text);
  if (narrow.empty()) return false;
  return InetPtonIpv4(narrow, address);
}

namespace {

// The text up to its first NUL, in the ANSI code page; empty when there is none.
std::string NarrowAddressText(std::wstring_view text) {
  const size_t end = text.find(L'\0');
  if (end != std::wstring_view::npos) text = text.substr(0, end);
  if (text.empty()) return {};
  return EncodeAnsi(text);
}

}  // namespace

bool ParseIpv6(std::wstring_view text, Ipv6Endpoint& address) {
  const std::string narrow = NarrowAddressText(text);
  if (narrow.empty()) return false;
  // The address itself in the characters of IPv6 text alone: some systems' lookup would also
  // take "[::1]" or text around the address.
  const std::string_view bare = std::string_view(narrow).substr(0, narrow.find('%'));
  if (bare.empty() || bare.find_first_not_of("0123456789abcdefABCDEF:.") != bare.npos) {
    return false;
  }
  return InetPtonIpv6(narrow, address.address, address.scopeId);
}

void AppendIpv6Text(const Ipv6Endpoint& address, std::wstring& out) {
  // Character by character: appending the narrow range whole would build a wide copy first.
  for (const char c : NumericIpv6Text(address.address, address.scopeId)) {
    out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  }
}

void AppendSenderText(const BatchedDatagram& datagram, std::wstring& out) {
  if (datagram.fromIpv6) {
    AppendIpv6Text(datagram.sender6, out);
  } else {
    AppendIpv4Text(datagram.sender.address, out);
  }
}

std::optional<uint32_t> MappedIpv4(const Ipv6Address& address) {
  for (size_t i = 0; i < 10; ++i) {
    if (address[i] != 0) return std::nullopt;
  }
  if (address[10] != 0xFF || address[11] != 0xFF) return std::nullopt;
  return (uint32_t{address[12]} << 24) | (uint32_t{address[13]} << 16) |
         (uint32_t{address[14]} << 8) | uint32_t{address[15]};
}

void AppendIpv4Text(uint32_t address, std::wstring& out) {
  // The four octets in decimal, as inet_ntop writes them, without its printf: this runs for
  // every trap.
  for (int shift = 24; shift >= 0; shift -= 8) {
    AppendUnsignedDecimal((address >> shift) & 0xFF, out);
    if (shift != 0) out.push_back(L'.');
  }
}

std::wstring Ipv4ToText(uint32_t address) {
  std::wstring text;
  AppendIpv4Text(address, text);
  return text;
}

DatagramBatch MakeDatagramBatch(size_t capacity, size_t slotSize) {
  DatagramBatch batch;
  batch.capacity = std::clamp<size_t>(capacity, 1, kMaxBatchDatagrams);
  batch.slotSize = slotSize;
  // Uninitialised on purpose: see DatagramBatch.
  batch.slots = std::make_unique_for_overwrite<uint8_t[]>(batch.capacity * slotSize);
  batch.datagrams.reserve(batch.capacity);
  return batch;
}

ReceiveResult ReceiveDatagramBatch(UdpSocket socket, DatagramBatch& batch) {
  batch.datagrams.clear();
  const ReceiveResult first = ReceiveDatagram(socket, batch.slots.get(), batch.slotSize);
  if (first.status != ReceiveStatus::kDatagram) return first;
  batch.datagrams.push_back(
      {batch.slots.get(), first.length, first.sender, first.fromIpv6, first.sender6});
  if (batch.capacity > 1) TakeQueuedDatagrams(socket, batch);
  return first;
}

void TakeQueuedDatagramBatch(UdpSocket socket, DatagramBatch& batch) {
  batch.datagrams.clear();
  if (socket != kInvalidSocket) TakeQueuedDatagrams(socket, batch);
}

void CloseUdpSocket(UdpSocket socket) {
  InterruptUdpSocket(socket);
  ReleaseUdpSocket(socket);
}

bool IsLocalAddress(uint32_t address) {
  std::vector<uint32_t> addresses;
  if (!InterfaceAddresses(addresses)) return false;
  return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

bool IsLocalAddress(const Ipv6Address& address) {
  std::vector<Ipv6Address> addresses;
  if (!InterfaceAddresses(addresses)) return false;
  return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

bool Ipv6Available() {
  const UniqueUdpSocket probe(CreateUdpSocket(AddressFamily::kIpv6));
  if (!probe.valid()) return false;
  Ipv6Endpoint loopback;
  loopback.address[15] = 1;
  return BindUdpSocketIpv6(probe.get(), loopback, PortSharing::kExclusive);
}

}  // namespace vx::platform
