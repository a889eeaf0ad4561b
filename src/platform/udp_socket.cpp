// The parts of udp_socket.h that are the same on every system.
#include <algorithm>
#include <vector>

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
  std::vector<uint32_t> addresses;
  if (!InterfaceAddresses(addresses)) return false;
  return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

}  // namespace vx::platform
