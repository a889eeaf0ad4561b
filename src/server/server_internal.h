// What the server's own pieces share: the sockets, the ports and the thread bodies.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "config/forwarding_settings.h"
#include "files/text_files.h"
#include "platform/clock.h"
#include "platform/drop_counter.h"
#include "platform/udp_socket.h"
#include "server/server.h"

namespace vx {

// Each is kInvalidSocket while closed. Read afresh by the threads at every receive or send.
extern std::atomic<platform::UdpSocket> trapSocket;
extern std::atomic<platform::UdpSocket> agentSocket;
extern std::atomic<platform::UdpSocket> forwardSocket;
// The IPv6 sockets beside them, kInvalidSocket where the host has no IPv6 or the bind failed.
extern std::atomic<platform::UdpSocket> trapSocket6;
extern std::atomic<platform::UdpSocket> agentSocket6;
extern std::atomic<platform::UdpSocket> forwardSocket6;

inline std::atomic<platform::UdpSocket>& TrapSocketOf(platform::AddressFamily family) {
  return family == platform::AddressFamily::kIpv6 ? trapSocket6 : trapSocket;
}

// The program's ports: traps arrive on the first; the second's datagrams are only noted.
inline constexpr uint16_t kTrapPort = 162;
inline constexpr uint16_t kAgentPort = 161;

// Counts server starts. A receiver thread belongs to one start and ends once the server has
// been stopped, even when a later start sets `running` again before it noticed.
extern std::atomic<unsigned> serverRun;
inline bool KeepRunning(unsigned run) { return running.load() && serverRun.load() == run; }

void SetLastTrapSource(std::wstring_view source);

// A trap socket's drop readings of one run (each family's socket has its own). StartServer takes
// the first right after the bind and hands it to the trap receiver; the receiver reads again now
// and then (nothing once the stop's reading is taken); StopServer takes the stop's while the socket
// is surely open, and the receiver tells what it shows on its way out.
void BeginDropReadings();
platform::DropReading DropReadingAtStart(platform::AddressFamily family);
std::optional<platform::DropReading> ReadDropsUnlessStopping(platform::AddressFamily family);
void TakeStopDropReading();
platform::DropReading StopDropReading(platform::AddressFamily family);

// At the stop the trap receiver handles what is queued already for at most kStopDrainMs, then
// counts what it leaves for at most kStopCountMs; the stop waits for that.
inline constexpr unsigned kStopDrainMs = 2000;
inline constexpr unsigned kStopCountMs = 500;

// The most datagrams the trap receiver takes and handles together.
inline constexpr size_t kTrapBatchSize = platform::kMaxBatchDatagrams;

// The thread bodies; each returns when the server stops. The trap receiver begins its drop
// readings with the one StartServer took when it opened the trap socket.
// There is one trap receiver and one listener per family's socket.
void TrapReceiver(unsigned run, platform::DropReading dropsAtStart, platform::AddressFamily family);
void AgentPortListener(unsigned run, platform::AddressFamily family);

// Where one received datagram is to be relayed, unchanged: nothing when forwarding is off, the
// address is not an IP address or the destination would loop (which the forwarder then says, in
// log, stamped with timestamp). settings is the caller's copy of the forwarding settings,
// refreshed by every call (its storage is reused).
using ForwardEndpoint = std::variant<platform::Ipv4Endpoint, platform::Ipv6Endpoint>;
std::optional<ForwardEndpoint> ForwardingDestination(ForwardingTarget& settings, AppendBatch& log,
                                                     std::wstring_view timestamp);
// Sends the datagram there from the forwarding socket of its family; a send error is added to
// log, stamped with timestamp.
void SendForwardedTrap(const uint8_t* data, size_t length, const ForwardEndpoint& destination,
                       AppendBatch& log, std::wstring_view timestamp);
// Forgets what the forwarder has reported, then writes the loop warning once if the current
// settings forward to this host's own trap port. Called by every server start.
void CheckForwardingAtStart();

// What a test may change or learn through server_test_seam.h. Only the server's test build
// (VEXTRAL_TEST_SEAMS, with server_test_seam.cpp) has it; the program's own build has the
// program's values here instead, so that nothing of the seam is compiled into it.
#ifdef VEXTRAL_TEST_SEAMS
// The ports StartServer binds: kTrapPort and kAgentPort unless a test chose others.
uint16_t TrapPort();
uint16_t AgentPort();
// The receive queue a test asks for on the trap port; 0 when none does.
size_t TestReceiveBuffer();
// What a test says of this host's IPv6: 1 or 0, -1 when it says nothing.
int TestIpv6Available();
// How long the stop lets the trap receiver handle what is queued.
unsigned StopDrainLimitMs();
// The clock of the drop readings.
uint64_t DropClockNow();
// Waits while a test holds the trap receiver at this count of datagrams begun.
void HoldIfAskedForTest(size_t begun, unsigned run, platform::AddressFamily family);
// Counts a batch of datagrams handled to the end.
void NoteHandledBatch(size_t count);
#else
inline uint16_t TrapPort() { return kTrapPort; }
inline uint16_t AgentPort() { return kAgentPort; }
inline size_t TestReceiveBuffer() { return 0; }
inline int TestIpv6Available() { return -1; }
inline unsigned StopDrainLimitMs() { return kStopDrainMs; }
inline uint64_t DropClockNow() { return platform::TickCount64(); }
inline void HoldIfAskedForTest(size_t, unsigned, platform::AddressFamily) {}
inline void NoteHandledBatch(size_t) {}
#endif

}  // namespace vx
