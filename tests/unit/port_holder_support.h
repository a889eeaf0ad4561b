// This test program as the holder of a port: its process id, its name as the system gives it,
// and a holding socket that the system can attribute to it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/port_holder.h"
#include "platform/udp_socket.h"
#include "platform_test_support.h"
#include "server_test_support.h"

namespace vx::test {

// The name under which the system lists a test program built from `target`.
inline std::wstring OwnImageName(const std::wstring& target) {
  return kOnWindows ? target + L".exe" : target;
}

// Wine keeps a socket's descriptor in its server until the process first sends or receives on
// it, and names the owner of only such sockets: the holder sends itself one datagram, then waits
// until the system names a holder of the port, which under Wine may take a moment after the send.
inline void UseHeldPort(platform::UdpSocket holder, uint16_t port) {
  const uint8_t byte = 0;
  platform::SendDatagram(holder, &byte, 1, {platform::kLoopbackAddress, port});
  WaitUntil([&] { return platform::FindUdpPortHolder(port).has_value(); });
}

// "UDP <port> is held by process <this one> (<target>).", as the event log stores it.
inline std::string OwnHolderLine(uint16_t port, const std::wstring& target) {
  return "UDP " + std::to_string(port) + " is held by process " +
         std::to_string(CurrentProcessId()) + " (" + platform::ToUtf8(OwnImageName(target)) + ").";
}

}  // namespace vx::test
