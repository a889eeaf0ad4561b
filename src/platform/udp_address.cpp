// The parts of the UDP layer that are the same on every system.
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

void CloseUdpSocket(UdpSocket socket) {
  InterruptUdpSocket(socket);
  ReleaseUdpSocket(socket);
}

bool IsLocalAddress(uint32_t address) {
  // The system accepts a bind only to an address of its own; nothing is sent.
  const UdpSocket probe = CreateUdpSocket();
  if (probe == kInvalidSocket) return false;
  const bool local = BindUdpSocket(probe, Ipv4Endpoint{address, 0}, PortSharing::kExclusive);
  CloseUdpSocket(probe);
  return local;
}

}  // namespace vx::platform
