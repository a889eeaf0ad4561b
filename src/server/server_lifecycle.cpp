// Start and stop of the server: the sockets of both families and their receiver threads. The
// IPv4 trap socket decides whether the server runs; the IPv6 sockets are added where they can
// be.
#include "files/text_files.h"
#include "platform/udp_socket.h"
#include "platform/worker_thread.h"
#include "server/port_holder_report.h"
#include "server/server.h"
#include "server/server_internal.h"

namespace vx {
namespace {

using platform::kInvalidSocket;
using platform::UdpSocket;

// How long a stop waits for each receiver thread.
constexpr unsigned kThreadJoinTimeoutMs = 1500;

// Touched only by StartServer and StopServer, which both run on the GUI thread.
platform::WorkerThread trapThread;
platform::WorkerThread agentThread;
platform::WorkerThread trapThread6;
platform::WorkerThread agentThread6;

using platform::AddressFamily;

// A socket bound to the port on every IPv4 interface, for this process alone: a port that
// another socket holds, even one that offers to share it, fails the bind instead of splitting
// the datagrams between the two. False (and the reference left invalid) when it cannot be
// created or bound, with the bind's reason in *fault when fault is given.
bool OpenUdpSocket(std::atomic<UdpSocket>& socket, uint16_t port,
                   platform::BindFault* fault = nullptr,
                   AddressFamily family = AddressFamily::kIpv4) {
  platform::UniqueUdpSocket opened(platform::CreateUdpSocket(family));
  if (!opened.valid()) return false;
  platform::Ipv6Endpoint any6;
  any6.port = port;
  const bool bound = family == AddressFamily::kIpv6
                         ? platform::BindUdpSocketIpv6(opened.get(), any6,
                                                       platform::PortSharing::kExclusive, fault)
                         : platform::BindUdpSocket(opened.get(), {platform::kAnyAddress, port},
                                                   platform::PortSharing::kExclusive, fault);
  if (!bound) return false;
  // From here on the server's state holds it, and StopServer ends it.
  socket.store(opened.release());
  return true;
}

// The operating system's default queue (64 KiB on Windows, about 200 KiB on Linux) overflows
// within a few hundred traps while the receiver writes; a storm from many devices at once must
// wait in the queue, not be dropped.
constexpr size_t kTrapReceiveBuffer = size_t{32} << 20;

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

// Gives an opened trap socket what the IPv4 one has always had.
void PrepareTrapSocket(UdpSocket socket, AddressFamily family) {
  // A trap forwarded to a multicast group must not come back in (see the forwarding socket).
  platform::DisableMulticastLoopback(socket, family);
  const size_t tested = TestReceiveBuffer();
  const size_t asked = tested != 0 ? tested : kTrapReceiveBuffer;
  ReportSmallReceiveBuffer(platform::RequestReceiveBuffer(socket, asked), asked);
}

// The one place where the IPv4 trap socket is opened (the IPv6 one: OpenIpv6Sockets).
bool OpenTrapSocket() {
  platform::BindFault fault = platform::BindFault::kOther;
  const bool opened = OpenUdpSocket(trapSocket, TrapPort(), &fault);
  trapBindFault.store(opened ? platform::BindFault::kNone : fault);
  if (!opened) return false;
  PrepareTrapSocket(trapSocket.load(), AddressFamily::kIpv4);
  return true;
}

bool HostHasIpv6() {
  const int told = TestIpv6Available();
  return told >= 0 ? told != 0 : platform::Ipv6Available();
}

// The IPv6 sockets beside the IPv4 ones, where the host has IPv6: a failure is told and the
// server goes on with IPv4 alone. Called once the IPv4 trap socket is bound.
void OpenIpv6Sockets() {
  if (!HostHasIpv6()) {
    LogEvent(L"IPv6 is not available; receiving on IPv4 only.");
    return;
  }
  const UdpSocket forward = platform::CreateUdpSocket(AddressFamily::kIpv6);
  if (forward != kInvalidSocket) {
    platform::DisableMulticastLoopback(forward, AddressFamily::kIpv6);
    forwardSocket6.store(forward);
  } else {
    LogEvent(L"Failed to create IPv6 forwarding socket.");
  }
  if (OpenUdpSocket(trapSocket6, TrapPort(), nullptr, AddressFamily::kIpv6)) {
    PrepareTrapSocket(trapSocket6.load(), AddressFamily::kIpv6);
  } else {
    LogEvent(L"Warning: bind failed on UDP 162 (Traps, IPv6). Receiving traps on IPv4 only.");
    LogPortHolder(TrapPort(), true);
  }
  if (!OpenUdpSocket(agentSocket6, AgentPort(), nullptr, AddressFamily::kIpv6)) {
    LogEvent(L"Warning: bind failed on UDP 161 (SNMP, IPv6).");
    LogPortHolder(AgentPort(), true);
  }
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
  OpenIpv6Sockets();

  // Right after the binds, before a thread can take a datagram: what the system drops from
  // here on is this run's.
  BeginDropReadings();
  const unsigned run = serverRun.fetch_add(1) + 1;
  running.store(true);
  const auto startTrapReceiver = [run](AddressFamily family, platform::WorkerThread& thread) {
    const platform::DropReading dropsAtStart = DropReadingAtStart(family);
    return platform::StartWorkerThread(
        [run, dropsAtStart, family] { TrapReceiver(run, dropsAtStart, family); }, thread);
  };
  if (!startTrapReceiver(AddressFamily::kIpv4, trapThread)) {
    LogEvent(L"Failed to create trap thread.");
    StopServer();
    return;
  }
  if (AgentSocketValid() &&
      !platform::StartWorkerThread([run] { AgentPortListener(run, AddressFamily::kIpv4); },
                                   agentThread)) {
    LogEvent(L"Failed to create UDP161 thread. Continuing.");
  }
  if (trapSocket6.load() != kInvalidSocket &&
      !startTrapReceiver(AddressFamily::kIpv6, trapThread6)) {
    LogEvent(L"Failed to create IPv6 trap thread. Receiving traps on IPv4 only.");
  }
  if (agentSocket6.load() != kInvalidSocket &&
      !platform::StartWorkerThread([run] { AgentPortListener(run, AddressFamily::kIpv6); },
                                   agentThread6)) {
    LogEvent(L"Failed to create IPv6 UDP161 thread. Continuing.");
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
  platform::WakeUdpReceiver(trapSocket6.load());
  const UdpSocket agent = InterruptServerSocket(agentSocket);
  const UdpSocket agent6 = InterruptServerSocket(agentSocket6);
  // The two trap receivers drain at once, so the second wait is mostly spent already.
  platform::WaitForWorkerThread(trapThread, kStopDrainMs + kStopCountMs + kThreadJoinTimeoutMs);
  platform::WaitForWorkerThread(trapThread6, kStopDrainMs + kStopCountMs + kThreadJoinTimeoutMs);
  const UdpSocket closing[] = {
      InterruptServerSocket(trapSocket),  agent,  InterruptServerSocket(forwardSocket),
      InterruptServerSocket(trapSocket6), agent6, InterruptServerSocket(forwardSocket6)};
  platform::WaitForWorkerThread(agentThread, kThreadJoinTimeoutMs);
  platform::WaitForWorkerThread(agentThread6, kThreadJoinTimeoutMs);
  for (const UdpSocket socket : closing) platform::ReleaseUdpSocket(socket);

  ReportServerState(L"Start server");
  LogEvent(L"Server stopped.");
}

}  // namespace vx
