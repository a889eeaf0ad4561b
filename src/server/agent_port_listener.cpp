// The thread on UDP 161: notes in the event log that a datagram came, and from where.
#include "files/text_files.h"
#include "server/receive_loop.h"
#include "server/server_internal.h"

namespace vx {
namespace {

// A larger datagram is dropped unseen.
constexpr size_t kAgentBufferSize = 4096;

}  // namespace

void AgentPortListener(unsigned run, platform::AddressFamily family) {
  // The IPv6 listener comes and goes with the IPv4 one, whose lines tell both.
  const bool ipv6 = family == platform::AddressFamily::kIpv6;
  if (!ipv6) LogEvent(L"Listener thread started (UDP 161).");
  {
    // One datagram at a time: what comes here is only noted.
    platform::DatagramBatch batch = platform::MakeDatagramBatch(1, kAgentBufferSize);
    RunReceiveLoop(ipv6 ? agentSocket6 : agentSocket, batch, run,
                   [](const platform::DatagramBatch& received) {
                     for (const platform::BatchedDatagram& datagram : received.datagrams) {
                       std::wstring line = L"Datagram on UDP 161 from ";
                       platform::AppendSenderText(datagram, line);
                       LogEvent(line + L".");
                     }
                   });
  }
  if (!ipv6) LogEvent(L"Listener thread stopped (UDP 161).");
}

}  // namespace vx
