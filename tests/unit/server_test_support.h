// Helpers of the server tests: free ports on loopback, senders, a listener that collects what
// reaches it, and readers of the event log and the trap journal as they are stored.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "config/forwarding_settings.h"
#include "files/file_lock.h"
#include "platform/clock.h"
#include "platform/sockets_library.h"
#include "platform/text_codec.h"
#include "platform/udp_socket.h"
#include "server/server.h"
#include "server/server_test_seam.h"
#include "test_support.h"

namespace vx::test {

inline std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A datagram of the shared test data (traps/datagrams.tsv), by its label.
inline std::vector<uint8_t> TrapDatagram(const std::string& label) {
  const std::map<std::string, Octets> datagrams = LoadRealDatagrams();
  const auto found = datagrams.find(label);
  if (found != datagrams.end()) return found->second;
  ADD_FAILURE() << "no datagram labelled " << label;
  return {};
}

// Wide text as the files store it: one byte per code unit up to U+00FF, '?' beyond.
inline std::string StoredBytes(const std::wstring& text) {
  std::string bytes;
  for (const wchar_t c : text)
    bytes.push_back(static_cast<uint32_t>(c) <= 0xFF ? static_cast<char>(c) : '?');
  return bytes;
}

// A socket that holds a port on every interface against any other bind, or, with kReuseAddress,
// as a program that offers to share it holds it.
inline platform::UdpSocket HoldPort(
    uint16_t port, uint32_t address = platform::kAnyAddress,
    platform::PortSharing sharing = platform::PortSharing::kExclusive) {
  const platform::UdpSocket socket = platform::CreateUdpSocket();
  if (socket != platform::kInvalidSocket &&
      !platform::BindUdpSocket(socket, {address, port}, sharing)) {
    platform::CloseUdpSocket(socket);
    return platform::kInvalidSocket;
  }
  return socket;
}

// A port that was free a moment ago (held exclusively while the system picked it).
inline uint16_t FreePort() {
  const platform::UdpSocket socket = HoldPort(0);
  const uint16_t port =
      socket == platform::kInvalidSocket ? 0 : platform::LocalPort(socket).value_or(0);
  platform::CloseUdpSocket(socket);
  return port;
}

// Sends datagrams from its own port on a loopback address.
class TestSender {
 public:
  explicit TestSender(uint32_t address = platform::kLoopbackAddress)
      : address_(address), socket_(HoldPort(0, address)) {}
  ~TestSender() { platform::CloseUdpSocket(socket_); }
  TestSender(const TestSender&) = delete;
  TestSender& operator=(const TestSender&) = delete;

  bool Send(const std::vector<uint8_t>& bytes, uint16_t port) const {
    return platform::SendDatagram(socket_, bytes.data(), bytes.size(),
                                  {platform::kLoopbackAddress, port});
  }
  uint16_t Port() const { return platform::LocalPort(socket_).value_or(0); }
  std::string AddressText() const { return platform::ToUtf8(platform::Ipv4ToText(address_)); }

 private:
  uint32_t address_;
  platform::UdpSocket socket_;
};

struct ReceivedDatagram {
  std::vector<uint8_t> bytes;
  platform::Ipv4Endpoint sender;
};

// A loopback listener that collects every datagram on a thread of its own. Its queue holds a
// whole forwarded batch even while its thread waits for a turn on a busy machine.
class UdpCollector {
 public:
  UdpCollector() : socket_(HoldPort(0, platform::kLoopbackAddress)) {
    platform::RequestReceiveBuffer(socket_, size_t{8} << 20);
    thread_ = std::thread([this] { Collect(); });
  }
  ~UdpCollector() {
    stopping_.store(true);
    platform::InterruptUdpSocket(socket_);
    thread_.join();
    platform::ReleaseUdpSocket(socket_);
  }
  UdpCollector(const UdpCollector&) = delete;
  UdpCollector& operator=(const UdpCollector&) = delete;

  uint16_t Port() const { return platform::LocalPort(socket_).value_or(0); }
  bool Send(const std::vector<uint8_t>& bytes, uint16_t port) const {
    return platform::SendDatagram(socket_, bytes.data(), bytes.size(),
                                  {platform::kLoopbackAddress, port});
  }
  size_t Count() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return received_.size();
  }
  std::vector<ReceivedDatagram> Received() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return received_;
  }
  bool WaitForCount(size_t count) const {
    return WaitUntil([&] { return Count() >= count; });
  }

 private:
  void Collect() {
    std::vector<uint8_t> buffer(65536);
    while (!stopping_.load()) {
      const platform::ReceiveResult result =
          platform::ReceiveDatagram(socket_, buffer.data(), buffer.size());
      if (stopping_.load() || result.status == platform::ReceiveStatus::kStopped) return;
      if (result.status != platform::ReceiveStatus::kDatagram) continue;
      const std::lock_guard<std::mutex> guard(lock_);
      received_.push_back(
          {std::vector<uint8_t>(buffer.begin(), buffer.begin() + result.length), result.sender});
    }
  }

  platform::UdpSocket socket_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex lock_;
  std::vector<ReceivedDatagram> received_;
  std::thread thread_;
};

// The stored lines of a file (each ends in CR CR LF on disk), without their line ends. Read
// under the program's file lock, as its own readers do, so that an append the server is making
// meanwhile is seen whole or not at all.
inline std::vector<std::string> StoredLines(const std::wstring& path) {
  std::string bytes;
  {
    const std::lock_guard<std::mutex> hold(FileLock);
    bytes = ReadBytes(std::filesystem::path(path));
  }
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "line without its stored line end: " << bytes.substr(start);
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 3;
  }
  return lines;
}

inline const std::regex& TimestampShape() {
  static const std::regex shape(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})");
  return shape;
}

inline constexpr const char* kSmallBufferWarning = "Warning: UDP 162 receive buffer is ";
// The end of the Windows build's drop line, which counts every port of the machine: whatever
// another program drops meanwhile (another test with a tiny queue, say) shows in it.
inline bool IsMachineWideDropLine(std::string_view line) {
  constexpr std::string_view kEnd = " UDP datagrams (all ports) while the server ran.";
  return line.size() >= kEnd.size() && line.substr(line.size() - kEnd.size()) == kEnd;
}

// The event-log messages in order, each line checked for its timestamp and two spaces. The
// receive-buffer warning depends on the machine's limits and the process's rights, so it is
// left out here and checked on its own; so is the machine-wide drop line, unless asked for.
inline std::vector<std::string> LogMessages(bool withMachineWideDrops = false) {
  std::vector<std::string> messages;
  for (const std::string& line : StoredLines(AppPaths.logPath)) {
    if (line.size() < 25 || !std::regex_match(line.substr(0, 23), TimestampShape()) ||
        line.compare(23, 2, "  ") != 0) {
      ADD_FAILURE() << "not an event-log line: " << line;
      continue;
    }
    if (line.compare(25, std::string::npos, kSmallBufferWarning, 0,
                     std::string_view(kSmallBufferWarning).size()) == 0) {
      continue;
    }
    if (!withMachineWideDrops && IsMachineWideDropLine(line)) continue;
    messages.push_back(line.substr(25));
  }
  return messages;
}

inline size_t CountMessage(const std::string& message) {
  size_t count = 0;
  for (const std::string& line : LogMessages()) count += line == message ? 1 : 0;
  return count;
}

inline size_t CountMessagesStartingWith(const std::string& prefix) {
  size_t count = 0;
  for (const std::string& line : LogMessages()) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}

struct JournalEntry {
  std::string sender;
  std::vector<std::string> block;  // the varbind lines
};

// The journal's entries: header line, varbind lines, one empty line; anything else fails.
inline std::vector<JournalEntry> JournalEntries() {
  static const std::regex header(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})       FROM: (.*))");
  std::vector<JournalEntry> entries;
  bool inEntry = false;
  for (const std::string& line : StoredLines(AppPaths.journalPath)) {
    std::smatch match;
    if (!inEntry) {
      if (!std::regex_match(line, match, header)) {
        ADD_FAILURE() << "not an entry header: " << line;
        continue;
      }
      entries.push_back({match[2].str(), {}});
      inEntry = true;
    } else if (line.empty()) {
      inEntry = false;
    } else {
      entries.back().block.push_back(line);
    }
  }
  EXPECT_FALSE(inEntry) << "the last entry is not closed by an empty line";
  return entries;
}

// A fresh data folder, free ports for the server and forwarding off; the server is stopped
// and the settings restored afterwards.
class ServerTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ASSERT_TRUE(platform::StartSocketsLibrary());
    // The first port is held while the second is picked, so that the two always differ.
    const platform::UdpSocket trapHold = HoldPort(0);
    trapPort_ =
        trapHold == platform::kInvalidSocket ? 0 : platform::LocalPort(trapHold).value_or(0);
    agentPort_ = FreePort();
    platform::CloseUdpSocket(trapHold);
    ASSERT_NE(trapPort_, 0);
    ASSERT_NE(agentPort_, 0);
    ASSERT_NE(trapPort_, agentPort_);
    SetServerPortsForTest(trapPort_, agentPort_);
    handledBefore_ = HandledTrapCountForTest();
    forwardingEnabled.store(false);
    SetForwardingTarget(L"127.0.0.1", 162);
  }
  void TearDown() override {
    StopServer();
    ServerStateChanged = nullptr;
    forwardingEnabled.store(false);
    SetForwardingTarget(L"127.0.0.1", 162);
    SetServerPortsForTest(162, 161);
    platform::StopSocketsLibrary();
    DataFolderTest::TearDown();
  }

  // Starts the server and waits until its threads have logged that they run.
  void StartAndWait(bool withListener = true) {
    const size_t trapThreads = CountMessage("Trap thread started (UDP 162).");
    const size_t listeners = CountMessage("Listener thread started (UDP 161).");
    StartServer();
    ASSERT_TRUE(running.load());
    ASSERT_TRUE(WaitUntil([&] {
      return CountMessage("Trap thread started (UDP 162).") == trapThreads + 1 &&
             (!withListener || CountMessage("Listener thread started (UDP 161).") == listeners + 1);
    }));
  }

  // Forwarding on, to a port on 127.0.0.1.
  static void ForwardTo(uint16_t port) {
    forwardingEnabled.store(true);
    SetForwardingTarget(L"127.0.0.1", port);
  }

  // Waits until the event log names `count` received traps (each journaled just before).
  // Waits until `count` datagrams of this test have been handled to the end, their forwarding
  // attempt included, so that a setting changed afterwards applies only to later ones.
  bool WaitForTraps(size_t count) const {
    return WaitUntil([&] {
      return CountMessagesStartingWith("Trap received (") >= count &&
             HandledTrapCountForTest() - handledBefore_ >= count;
    });
  }

  uint16_t trapPort_ = 0;
  uint16_t agentPort_ = 0;
  uint64_t handledBefore_ = 0;
};

}  // namespace vx::test
