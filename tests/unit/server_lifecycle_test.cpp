// Start and stop of the server: the event-log lines and their order, ports that are taken,
// stops while the threads block, and nothing left behind after many starts and stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/process_resources.h"
#include "platform_test_support.h"
#include "port_holder_support.h"
#include "server/server_internal.h"
#include "server_test_support.h"

namespace vx {
namespace {

using test::CountMessage;
using test::LogMessages;
using test::ServerTest;
using test::WaitUntil;

using Lines = std::vector<std::string>;

std::vector<std::wstring> captions;
void RecordCaption(const wchar_t* caption) { captions.emplace_back(caption); }

// The stop lines: the two thread lines in either order between the first and the last.
void ExpectStopLines(const Lines& lines, bool withListener) {
  ASSERT_EQ(lines.size(), withListener ? 4u : 3u);
  EXPECT_EQ(lines.front(), "Stopping server...");
  EXPECT_EQ(lines.back(), "Server stopped.");
  Lines threads(lines.begin() + 1, lines.end() - 1);
  std::sort(threads.begin(), threads.end());
  Lines expected{"Trap thread stopped."};
  if (withListener) expected.push_back("Listener thread stopped (UDP 161).");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(threads, expected);
}

// The start lines with the threads' "started" lines, which may come before or after
// "Server started.", taken out.
Lines StartLinesWithoutThreads(const Lines& lines) {
  Lines result;
  for (const std::string& line : lines) {
    if (line != "Trap thread started (UDP 162)." && line != "Listener thread started (UDP 161).") {
      result.push_back(line);
    }
  }
  return result;
}

TEST_F(ServerTest, StartAndStopLogTheirLinesInOrder) {
  captions.clear();
  ServerStateChanged = RecordCaption;
  StartAndWait();
  EXPECT_TRUE(AgentSocketValid());
  const Lines started = LogMessages();
  EXPECT_EQ(StartLinesWithoutThreads(started), (Lines{"Starting server...", "Server started."}));
  EXPECT_EQ(started.size(), 4u);
  EXPECT_EQ(captions, (std::vector<std::wstring>{L"Stop server"}));

  StopServer();
  EXPECT_FALSE(running.load());
  EXPECT_FALSE(AgentSocketValid());
  const Lines all = LogMessages();
  ExpectStopLines(Lines(all.begin() + static_cast<long>(started.size()), all.end()), true);
  EXPECT_EQ(captions, (std::vector<std::wstring>{L"Stop server", L"Start server"}));
}

// A stop while traps arrive: the receiver is between two datagrams when the stop begins, and
// its "stopped" line must still come after "Stopping server...". Repeated, since the receiver
// meets the stop at a different point each time.
TEST_F(ServerTest, StopDuringTrafficLogsStoppingBeforeTheThreadsEnd) {
  const test::TestSender sender;
  const std::vector<uint8_t> trap = test::TrapDatagram("v2c-coldStart-minimal");
  for (int round = 0; round < 20; ++round) {
    // Each round starts with empty files (the server is stopped, nothing writes), so that the
    // polling below reads one round's lines, not every round's.
    ClearFile(AppPaths.logPath);
    ClearFile(AppPaths.journalPath);
    StartAndWait(false);
    std::atomic<bool> sending{true};
    std::thread traffic([&] {
      for (int sent = 0; sending.load() && sent < 5000; ++sent) sender.Send(trap, trapPort_);
    });
    ASSERT_TRUE(WaitForTraps(3));
    StopServer();
    sending.store(false);
    traffic.join();
    const Lines lines = LogMessages();
    const auto stopping = std::find(lines.rbegin(), lines.rend(), "Stopping server...");
    const auto ended = std::find(lines.rbegin(), lines.rend(), "Trap thread stopped.");
    ASSERT_NE(stopping, lines.rend());
    ASSERT_NE(ended, lines.rend());
    EXPECT_GT(stopping - lines.rbegin(), ended - lines.rbegin()) << "round " << round;
    handledBefore_ = HandledTrapCountForTest();
  }
}

// A storm of traps waits in the socket's queue while the receiver writes: the queue is asked to
// hold 32 MiB, and where the system grants less the log says so.
TEST_F(ServerTest, TrapSocketQueueIsLargeOrTheShortfallIsLogged) {
  StartAndWait();
  const size_t size = platform::ReceiveBufferSize(trapSocket.load());
  const std::vector<std::string> stored = test::StoredLines(AppPaths.logPath);
  const bool warned = std::any_of(stored.begin(), stored.end(), [](const std::string& line) {
    return line.find(test::kSmallBufferWarning) != std::string::npos;
  });
  EXPECT_TRUE(size >= (size_t{32} << 20) || warned) << "queue of " << size << " bytes, no warning";
  StopServer();
}

TEST_F(ServerTest, StartWhileRunningAndStopWhileStoppedDoNothing) {
  StopServer();
  EXPECT_TRUE(LogMessages().empty());
  StartAndWait();
  const size_t lines = LogMessages().size();
  StartServer();
  EXPECT_EQ(LogMessages().size(), lines);
  StopServer();
  const size_t afterStop = LogMessages().size();
  StopServer();
  EXPECT_EQ(LogMessages().size(), afterStop);
}

struct HolderCase {
  const char* name;
  platform::PortSharing sharing;
};

// Another program holds the port: one that keeps it to itself, and one that offers to share it
// (SO_REUSEADDR), which must not let the server in either, or the datagrams would be split
// between the two. The holder here is this test program, so the log names it.
class TakenPort : public ServerTest, public ::testing::WithParamInterface<HolderCase> {
 protected:
  platform::UdpSocket Hold(uint16_t port) const {
    return test::HoldPort(port, platform::kAnyAddress, GetParam().sharing);
  }
  platform::UdpSocket HoldInUse(uint16_t port) const {
    const platform::UdpSocket holder = Hold(port);
    if (holder != platform::kInvalidSocket) test::UseHeldPort(holder, port);
    return holder;
  }
  static std::string HolderLine(uint16_t port) {
    return test::OwnHolderLine(port, L"server_lifecycle_test");
  }
};

TEST_P(TakenPort, TrapPortAbandonsTheStart) {
  captions.clear();
  ServerStateChanged = RecordCaption;
  const platform::UdpSocket holder = HoldInUse(trapPort_);
  ASSERT_NE(holder, platform::kInvalidSocket);

  StartServer();
  EXPECT_FALSE(running.load());
  EXPECT_FALSE(AgentSocketValid());
  EXPECT_EQ(LogMessages(), (Lines{"Starting server...",
                                  "Bind failed on UDP 162 (Traps). Run as admin or free the port.",
                                  HolderLine(trapPort_)}));
  EXPECT_TRUE(captions.empty());
  // UDP 161 was never opened: another program can take it now.
  const platform::UdpSocket agentProbe = test::HoldPort(agentPort_);
  EXPECT_NE(agentProbe, platform::kInvalidSocket);
  platform::CloseUdpSocket(agentProbe);

  // Freeing the port lets the next start succeed.
  platform::CloseUdpSocket(holder);
  StartAndWait();
}

TEST_P(TakenPort, AgentPortLeavesTheTrapPortRunning) {
  const platform::UdpSocket holder = HoldInUse(agentPort_);
  ASSERT_NE(holder, platform::kInvalidSocket);

  StartAndWait(false);
  EXPECT_FALSE(AgentSocketValid());
  EXPECT_EQ(StartLinesWithoutThreads(LogMessages()),
            (Lines{"Starting server...",
                   "Warning: bind failed on UDP 161 (SNMP). Continuing with 162 only.",
                   HolderLine(agentPort_), "Server started."}));

  // The traps still come in; nothing of this server listens on the agent port.
  test::TestSender sender;
  ASSERT_TRUE(sender.Send(test::Bytes("agent"), agentPort_));
  ASSERT_TRUE(sender.Send(test::Bytes("trap"), trapPort_));
  ASSERT_TRUE(WaitForTraps(1));

  const size_t before = LogMessages().size();
  StopServer();
  const Lines all = LogMessages();
  ExpectStopLines(Lines(all.begin() + static_cast<long>(before), all.end()), false);
  EXPECT_EQ(CountMessage("Listener thread started (UDP 161)."), 0u);
  EXPECT_EQ(test::CountMessagesStartingWith("Datagram on UDP 161"), 0u);
  platform::CloseUdpSocket(holder);
}

// The other way round: a program that comes later cannot join the running server's ports.
TEST_P(TakenPort, RunningServerKeepsBothPorts) {
  StartAndWait();
  for (const uint16_t port : {trapPort_, agentPort_}) {
    const platform::UdpSocket late = Hold(port);
    EXPECT_EQ(late, platform::kInvalidSocket) << "port " << port;
    platform::CloseUdpSocket(late);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Holders, TakenPort,
    ::testing::Values(HolderCase{"Exclusive", platform::PortSharing::kExclusive},
                      HolderCase{"ReuseAddress", platform::PortSharing::kReuseAddress}),
    [](const auto& info) { return std::string(info.param.name); });

// Both threads sit in their receive calls; the stop wakes them and waits for them, so their
// lines come before "Server stopped." (a thread that overran its wait would log after it).
TEST_F(ServerTest, StopWakesBothBlockedThreads) {
  for (int round = 0; round < 3; ++round) {
    const size_t before = LogMessages().size();
    StartServer();
    ASSERT_TRUE(WaitUntil([&] { return LogMessages().size() >= before + 4; }));
    platform::SleepMilliseconds(20);  // let both threads enter recvfrom
    StopServer();
    const Lines all = LogMessages();
    ASSERT_EQ(all.size(), before + 8);
    ExpectStopLines(Lines(all.begin() + static_cast<long>(before) + 4, all.end()), true);
  }
}

TEST_F(ServerTest, HundredStartsAndStopsLeaveNothingBehind) {
  // One round first, so that whatever the first start sets up for good is counted.
  StartAndWait();
  StopServer();
  const auto handles = platform::OpenHandleCount();
  const auto threads = platform::ThreadCount();
  ASSERT_TRUE(threads.has_value());
  if (!test::kOnWindows) {
    ASSERT_TRUE(handles.has_value());  // Wine counts no handles
  }

  for (int round = 0; round < 100; ++round) {
    StartServer();
    ASSERT_TRUE(running.load()) << "round " << round;
    StopServer();
  }
  EXPECT_EQ(CountMessage("Server started."), 101u);
  EXPECT_EQ(CountMessage("Trap thread stopped."), 101u);
  EXPECT_EQ(CountMessage("Listener thread stopped (UDP 161)."), 101u);
  EXPECT_EQ(CountMessage("Server stopped."), 101u);
  // A joined thread may still be listed for a moment after its exit, and one of an earlier
  // test may have been counted before and be gone now: a leak is any thread more.
  EXPECT_TRUE(WaitUntil([&] { return platform::ThreadCount() <= threads; }))
      << "threads before: " << *threads << ", after: " << platform::ThreadCount().value_or(0);
  EXPECT_EQ(platform::OpenHandleCount(), handles);
  // Both ports are free again for anyone, which a socket left open would prevent.
  for (const uint16_t port : {trapPort_, agentPort_}) {
    const platform::UdpSocket probe = test::HoldPort(port);
    EXPECT_NE(probe, platform::kInvalidSocket) << "port " << port;
    platform::CloseUdpSocket(probe);
  }
}

}  // namespace
}  // namespace vx
