// Which process holds a local UDP port: named in the event log when the server cannot bind one,
// so that the user knows what to stop.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vx::platform {

struct PortHolder {
  uint32_t processId = 0;
  // The program's file name ("snmptrap.exe") on Windows, its command name ("snmptrapd") on Linux.
  std::wstring imageName;
};

// The process that holds UDP `port` (IPv4, then IPv6). Empty when no
// socket holds it or when the system does not say whose it is: Linux refuses the descriptors
// of another user's process to an ordinary one, and Wine knows the owner only of sockets that
// one of its own processes has used.
// With ipv6Only, only IPv6 sockets count: the holder of an IPv6 port that this program's own
// IPv4 socket holds as well.
std::optional<PortHolder> FindUdpPortHolder(uint16_t port, bool ipv6Only = false);

}  // namespace vx::platform
