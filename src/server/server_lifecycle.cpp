// Start and stop of the server: the three sockets and the two receiver threads.
#include "files/text_files.h"
#include "platform/udp_socket.h"
#include "platform/worker_thread.h"
#include "server/port_holder_report.h"
#include "server/server.h"
#include "server/server_internal.h"
#include "server/server_test_seam.h"

namespace vx {
namespace {

using platform::kInvalidSocket;
using platform::UdpSocket;

// How long a stop waits for each receiver thread.
constexpr unsigned kThreadJoinTimeoutMs = 1500;

// Touched only by StartServer and StopServer, which both run on the GUI thread.
platform::WorkerThread trapThread;
platform::WorkerThread agentThread;

// A socket bound to the port on every IPv4 interface, for this process alone: a port that
// another socket holds, even one that offers to share it, fails the bind instead of splitting
// the datagrams between the two. False (and the reference left invalid) when it cannot be
// created or bound, with the bind's reason in *fault when fault is given.
bool OpenUdpSocket(std::atomic<UdpSocket>& socket, uint16_t port,
                   platform::BindFault* fault = nullptr) {
  const UdpSocket opened = platform::CreateUdpSocket();
  if (opened == kInvalidSocket) return false;
  if (!platform::BindUdpSocket(opened, {platform::kAnyAddress, port},
                               platform::PortSharing::kExclusive, fault)) {
    platform::CloseUdpSocket(opened);
    return false;
  }
  socket.store(opened);
  return true;
}

// The operating system's default queue (64 KiB on Windows, about 200 KiB on Linux) overflows
// within a few hundred traps while the receiver writes; a storm from many devices at once must
// wait in the queue, not be dropped.
constexpr size_t kTrapReceiveBuffer = size_t{32} << 20;

// What a test asks for instead; 0 when none does.
std::atomic<size_t> testReceiveBuffer{0};

// Says once per run of the program that the system granted less than was asked for, and what
// that means.
void ReportSmallReceiveBuffer(size_t granted, size_t asked) {
  static std::atomic<bool> reported{false};
  if (granted == 0 || granted >= asked || reported.exchange(true)) return;
  LogEvent(L"Warning: UDP 162 receive buffer is " + std::to_wstring(granted / 1024) +
           L" KiB, less than the " + std::to_wstring(asked / 1024) +
           L" KiB asked for; a burst of traps may be dropped.");
}

// Why the last start could not bind the trap port; kNone after a bind that worked.
std::atomic<platform::BindFault> trapBindFault{platform::BindFault::kNone};

// The one place where the trap socket is opened.
bool OpenTrapSocket() {
  platform::BindFault fault = platform::BindFault::kOther;
  const bool opened = OpenUdpSocket(trapSocket, TrapPort(), &fault);
  trapBindFault.store(opened ? platform::BindFault::kNone : fault);
  if (!opened) return false;
  // A trap forwarded to a multicast group must not come back in (see the forwarding socket).
  platform::DisableMulticastLoopback(trapSocket.load());
  const size_t asked =
      testReceiveBuffer.load() != 0 ? testReceiveBuffer.load() : kTrapReceiveBuffer;
  ReportSmallReceiveBuffer(platform::RequestReceiveBuffer(trapSocket.load(), asked), asked);
  return true;
}

void CloseServerSocket(std::atomic<UdpSocket>& socket) {
  platform::CloseUdpSocket(socket.exchange(kInvalidSocket));
}

// Closes a socket that a thread may be blocked on: the handle is made invalid first, so a
// thread that reads it afterwards gets an immediate not-a-socket failure; the interruption
// ends a blocked receive at once; what is left is released after the threads are waited for.
UdpSocket InterruptServerSocket(std::atomic<UdpSocket>& socket) {
  const UdpSocket closing = socket.exchange(kInvalidSocket);
  platform::InterruptUdpSocket(closing);
  return closing;
}

// Tells the window, where there is one, the caption of the Start/Stop button.
void ReportServerState(const wchar_t* caption) {
  if (ServerStateChanged != nullptr) ServerStateChanged(caption);
}

}  // namespace

void SetTrapReceiveBufferForTest(size_t bytes) { testReceiveBuffer.store(bytes); }

platform::BindFault TrapBindFault() { return trapBindFault.load(); }

void StartServer() {
  if (running.load()) return;
  trapBindFault.store(platform::BindFault::kNone);
  LogEvent(L"Starting server...");

  const UdpSocket forward = platform::CreateUdpSocket();
  if (forward == kInvalidSocket) {
    LogEvent(L"Failed to create forwarding socket.");
    return;
  }
  // A copy sent to a multicast group that a socket of this host has joined would otherwise be
  // delivered to the trap socket too, received, forwarded again and so on without end. Where
  // the system refuses the option the group simply gets the copy; nothing else changes.
  platform::DisableMulticastLoopback(forward);
  forwardSocket.store(forward);

  if (!OpenTrapSocket()) {
    LogEvent(L"Bind failed on UDP 162 (Traps). Run as admin or free the port.");
    LogPortHolder(TrapPort());
    CloseServerSocket(forwardSocket);
    return;
  }
  if (!OpenUdpSocket(agentSocket, AgentPort())) {
    LogEvent(L"Warning: bind failed on UDP 161 (SNMP). Continuing with 162 only.");
    LogPortHolder(AgentPort());
  }

  // Right after the bind, before the thread can take a datagram: what the system drops from
  // here on is this run's.
  const platform::DropReading dropsAtStart = BeginDropReadings();
  const unsigned run = serverRun.fetch_add(1) + 1;
  running.store(true);
  if (!platform::StartWorkerThread([run, dropsAtStart] { TrapReceiver(run, dropsAtStart); },
                                   trapThread)) {
    LogEvent(L"Failed to create trap thread.");
    StopServer();
    return;
  }
  if (AgentSocketValid() &&
      !platform::StartWorkerThread([run] { AgentPortListener(run); }, agentThread)) {
    LogEvent(L"Failed to create UDP161 thread. Continuing.");
  }

  ReportServerState(L"Stop server");
  LogEvent(L"Server started.");
  CheckForwardingAtStart();
}

void StopServer() {
  if (!running.load()) return;
  // Logged while the threads still run: a receiver between two datagrams that saw the cleared
  // flag first would otherwise write its "stopped" line before this one. Only the GUI thread
  // starts and stops the server, so nothing changes the flag between the two steps.
  LogEvent(L"Stopping server...");
  // The stop's drop reading, while the trap socket is surely open; the trap receiver tells
  // what it shows once it has finished what it began.
  TakeStopDropReading();
  running.store(false);

  // The trap socket stays open while its receiver handles what is queued already (the
  // system would drop all of it with the socket): it is only woken, and closed once the
  // receiver is done or has overrun its time.
  platform::WakeUdpReceiver(trapSocket.load());
  const UdpSocket agent = InterruptServerSocket(agentSocket);
  platform::WaitForWorkerThread(trapThread, kStopDrainMs + kStopCountMs + kThreadJoinTimeoutMs);
  const UdpSocket closing[] = {InterruptServerSocket(trapSocket), agent,
                               InterruptServerSocket(forwardSocket)};
  platform::WaitForWorkerThread(agentThread, kThreadJoinTimeoutMs);
  for (const UdpSocket socket : closing) platform::ReleaseUdpSocket(socket);

  ReportServerState(L"Start server");
  LogEvent(L"Server stopped.");
}

}  // namespace vx
