// The thread on UDP 161: notes in the event log that a datagram came, and from where.
#include <array>

#include "files/text_files.h"
#include "server/receive_loop.h"
#include "server/server_internal.h"

namespace vx {
namespace {

// A larger datagram is dropped unseen.
constexpr size_t kAgentBufferSize = 4096;

}  // namespace

void AgentPortListener(unsigned run) {
  LogEvent(L"Listener thread started (UDP 161).");
  {
    std::array<uint8_t, kAgentBufferSize> buffer;
    RunReceiveLoop(
        agentSocket, buffer.data(), buffer.size(), run,
        [](const uint8_t*, size_t, platform::Ipv4Endpoint sender) {
          LogEvent(L"Datagram on UDP 161 from " + platform::Ipv4ToText(sender.address) + L".");
        });
  }
  LogEvent(L"Listener thread stopped (UDP 161).");
}

}  // namespace vx
