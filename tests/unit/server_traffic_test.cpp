// What the receivers do with datagrams: every datagram on the trap port is journaled, logged
// and forwarded whatever it holds; the agent port only notes arrivals.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "files/text_files.h"
#include "journal/journal_entry.h"
#include "platform/sockets_library.h"
#include "platform/udp_socket.h"
#include "server_test_support.h"
#include "snmp/trap_decoder.h"

namespace vx {
namespace {

using test::Bytes;
using test::CountMessage;
using test::JournalEntries;
using test::LogMessages;
using test::ServerTest;
using test::TestSender;
using test::UdpCollector;

// The varbind lines that the journal must hold for a datagram, as stored.
std::vector<std::string> ExpectedBlock(const std::vector<uint8_t>& datagram) {
  VarbindList records;
  const bool decoded = DecodeTrap(datagram.data(), datagram.size(), records);
  std::string block;
  AppendStoredVarbindBlock(records, decoded, block);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = block.find("\r\r\n", start)) != std::string::npos; start = end + 3) {
    lines.push_back(block.substr(start, end - start));
  }
  EXPECT_EQ(start, block.size()) << "block does not end in CR CR LF";
  return lines;
}

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

struct DatagramCase {
  const char* name;
  std::vector<uint8_t> bytes;
};

class TrapDatagrams : public ServerTest, public ::testing::WithParamInterface<DatagramCase> {};

TEST_P(TrapDatagrams, AreJournaledLoggedAndForwarded) {
  const std::vector<uint8_t>& datagram = GetParam().bytes;
  UdpCollector target;
  ForwardTo(target.Port());
  StartAndWait();

  TestSender sender;
  const uint64_t before = platform::TickCount64();
  ASSERT_TRUE(sender.Send(datagram, trapPort_));
  // Forwarding follows the journal entry: once the copy is there, the entry must be complete.
  ASSERT_TRUE(target.WaitForCount(1));
  const std::vector<test::JournalEntry> entries = JournalEntries();
  ASSERT_TRUE(WaitForTraps(1));  // the log line follows the forwarding
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].sender, "127.0.0.1");
  EXPECT_EQ(entries[0].block, ExpectedBlock(datagram));
  EXPECT_EQ(CountMessage("Trap received (127.0.0.1)."), 1u);
  EXPECT_EQ(target.Received()[0].bytes, datagram);
  EXPECT_EQ(CopyLastTrapSource(), L"127.0.0.1:" + std::to_wstring(sender.Port()));
  EXPECT_GE(lastTrapTick.load(), before);

  // The receiver goes on with the next one.
  ASSERT_TRUE(sender.Send(Bytes("next"), trapPort_));
  ASSERT_TRUE(target.WaitForCount(2));
  EXPECT_EQ(JournalEntries().size(), 2u);
  EXPECT_EQ(target.Received()[1].bytes, Bytes("next"));
}

INSTANTIATE_TEST_SUITE_P(
    AnyContent, TrapDatagrams,
    ::testing::Values(
        DatagramCase{"Empty", {}}, DatagramCase{"PlainText", Bytes("this is not SNMP at all\r\n")},
        DatagramCase{"Garbage", {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x01, 0x00, 0x00}},
        DatagramCase{"LargestUdpPayload", Pattern(65507)},
        DatagramCase{"V1Trap", test::TrapDatagram("v1-enterpriseSpecific-mixedtypes")},
        DatagramCase{"V2cTrap", test::TrapDatagram("v2c-alltypes")},
        DatagramCase{"V2cInform", test::TrapDatagram("v2c-inform-linkDown")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerTest, SenderPortIsShownOnlyInTheLastTrapSource) {
  StartAndWait();
  TestSender sender;
  ASSERT_TRUE(sender.Send(Bytes("x"), trapPort_));
  ASSERT_TRUE(WaitForTraps(1));
  const std::string port = std::to_string(sender.Port());
  EXPECT_EQ(CopyLastTrapSource(), L"127.0.0.1:" + std::to_wstring(sender.Port()));
  EXPECT_EQ(JournalEntries().at(0).sender, "127.0.0.1");
  EXPECT_EQ(CountMessage("Trap received (127.0.0.1)."), 1u);
  EXPECT_EQ(test::ReadBytes(Path(AppPaths.journalPath)).find(port), std::string::npos);
}

TEST_F(ServerTest, AgentPortDatagramsAreOnlyNoted) {
  StartAndWait();
  const std::wstring sourceBefore = CopyLastTrapSource();
  const uint64_t tickBefore = lastTrapTick.load();
  UdpCollector requester;  // would see any answer

  ASSERT_TRUE(requester.Send(test::TrapDatagram("v2c-coldStart-minimal"), agentPort_));
  ASSERT_TRUE(
      test::WaitUntil([] { return CountMessage("Datagram on UDP 161 from 127.0.0.1.") == 1; }));
  // Too long for the listener's buffer: dropped without a word; the listener goes on.
  ASSERT_TRUE(requester.Send(Pattern(4097), agentPort_));
  ASSERT_TRUE(requester.Send(Pattern(4096), agentPort_));
  ASSERT_TRUE(
      test::WaitUntil([] { return CountMessage("Datagram on UDP 161 from 127.0.0.1.") == 2; }));

  EXPECT_EQ(test::CountMessagesStartingWith("Datagram on UDP 161"), 2u);
  EXPECT_EQ(test::CountMessagesStartingWith("Trap received"), 0u);
  EXPECT_TRUE(JournalEntries().empty());
  EXPECT_EQ(CopyLastTrapSource(), sourceBefore);
  EXPECT_EQ(lastTrapTick.load(), tickBefore);
  EXPECT_EQ(requester.Count(), 0u);
}

// Two senders on different loopback addresses (Wine sends from 127.0.0.1 whatever the bound
// loopback address, so each sender's text is learnt from a first datagram) send at once, each at
// most a window ahead of what has come through, so the socket queue never overflows. Every entry is
// whole, the journal, the log and the forwarded copies agree on one order, and each sender's
// datagrams appear in the order they were sent, none lost.
TEST_F(ServerTest, TwoSendersAtOnceGiveWholeEntriesInArrivalOrder) {
  constexpr int kPerSender = 200;
  constexpr size_t kWindow = 32;
  UdpCollector target;
  ForwardTo(target.Port());
  StartAndWait();

  TestSender senderA(0x7F000002);
  TestSender senderB(0x7F000003);
  std::map<char, std::string> senderOf;
  for (const auto& [tag, sender] : {std::pair{'A', &senderA}, std::pair{'B', &senderB}}) {
    ASSERT_TRUE(sender->Send(Bytes("probe"), trapPort_));
    ASSERT_TRUE(target.WaitForCount(senderOf.size() + 1));
    senderOf[tag] = JournalEntries().back().sender;
    ASSERT_TRUE(WaitForTraps(senderOf.size()));
  }
  ClearFile(AppPaths.journalPath);
  ClearFile(AppPaths.logPath);

  std::atomic<size_t> sent{target.Count()};
  auto sendAll = [&](const TestSender& sender, char tag) {
    for (int i = 0; i < kPerSender; ++i) {
      if (!test::WaitUntil([&] { return sent.load() < target.Count() + kWindow; })) return;
      sender.Send(Bytes(std::string(1, tag) + std::to_string(i)), trapPort_);
      ++sent;
    }
  };
  std::thread first(sendAll, std::cref(senderA), 'A');
  std::thread second(sendAll, std::cref(senderB), 'B');
  first.join();
  second.join();
  ASSERT_TRUE(target.WaitForCount(2 + 2 * kPerSender));
  ASSERT_TRUE(test::WaitUntil(  // the log lines follow the forwarding
      [] { return test::CountMessagesStartingWith("Trap received (") == size_t{2 * kPerSender}; }));

  std::vector<test::ReceivedDatagram> forwarded = target.Received();
  forwarded.erase(forwarded.begin(), forwarded.begin() + 2);  // the probes
  std::vector<std::string> forwardedSenders;
  std::map<char, int> next{{'A', 0}, {'B', 0}};
  for (const test::ReceivedDatagram& datagram : forwarded) {
    const std::string text(datagram.bytes.begin(), datagram.bytes.end());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(1), std::to_string(next[text[0]]++)) << "out of order: " << text;
    forwardedSenders.push_back(senderOf.at(text[0]));
  }
  EXPECT_EQ(next['A'], kPerSender);
  EXPECT_EQ(next['B'], kPerSender);

  std::vector<std::string> journalSenders;
  for (const test::JournalEntry& entry : JournalEntries()) {
    EXPECT_EQ(entry.block, std::vector<std::string>{"DECODED VARBINDS: (not decoded)"});
    journalSenders.push_back(entry.sender);
  }
  std::vector<std::string> logSenders;
  for (const std::string& message : LogMessages()) {
    if (message.rfind("Trap received (", 0) == 0) {
      logSenders.push_back(message.substr(15, message.size() - 17));
    }
  }
  EXPECT_EQ(journalSenders, forwardedSenders);
  EXPECT_EQ(logSenders, forwardedSenders);
  const std::wstring lastSource = CopyLastTrapSource();
  const std::wstring lastSender = platform::DecodeUtf8OrAnsi(forwardedSenders.back()) + L":";
  EXPECT_EQ(lastSource.substr(0, lastSender.size()), lastSender);
}

// A datagram from ::1 reaches the IPv6 trap socket; its sender is written in the standard text,
// bracketed before its port in the state's last trap; a forwarding address in IPv6 text gets
// it unchanged from the IPv6 forwarding socket.
TEST_F(ServerTest, Ipv6DatagramIsJournaledLoggedAndForwarded) {
  if (!platform::Ipv6Available()) GTEST_SKIP() << "this host has no IPv6";
  platform::Ipv6Endpoint loopback;
  loopback.address[15] = 1;
  const platform::UdpSocket target = platform::CreateUdpSocket(platform::AddressFamily::kIpv6);
  ASSERT_NE(target, platform::kInvalidSocket);
  ASSERT_TRUE(platform::BindUdpSocketIpv6(target, loopback, platform::PortSharing::kExclusive));
  const std::optional<uint16_t> targetPort = platform::LocalPort(target);
  ASSERT_TRUE(targetPort.has_value());
  forwardingEnabled.store(true);
  SetForwardingTarget(L"::1", *targetPort);
  StartAndWait();

  const platform::UdpSocket sender = platform::CreateUdpSocket(platform::AddressFamily::kIpv6);
  ASSERT_NE(sender, platform::kInvalidSocket);
  ASSERT_TRUE(platform::BindUdpSocketIpv6(sender, loopback, platform::PortSharing::kExclusive));
  const std::vector<uint8_t> datagram = Pattern(300);
  loopback.port = trapPort_;
  ASSERT_TRUE(platform::SendDatagramIpv6(sender, datagram.data(), datagram.size(), loopback));
  ASSERT_TRUE(WaitForTraps(1));

  std::vector<uint8_t> received(1000);
  const platform::ReceiveResult relayed =
      platform::ReceiveDatagram(target, received.data(), received.size());
  ASSERT_EQ(relayed.status, platform::ReceiveStatus::kDatagram);
  EXPECT_TRUE(relayed.fromIpv6);
  received.resize(relayed.length);
  EXPECT_EQ(received, datagram);

  const std::vector<test::JournalEntry> entries = JournalEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].sender, "::1");
  EXPECT_EQ(entries[0].block, ExpectedBlock(datagram));
  EXPECT_EQ(CountMessage("Trap received (::1)."), 1u);
  const std::optional<uint16_t> senderPort = platform::LocalPort(sender);
  ASSERT_TRUE(senderPort.has_value());
  EXPECT_EQ(CopyLastTrapSource(), L"[::1]:" + std::to_wstring(*senderPort));
  platform::CloseUdpSocket(sender);
  platform::CloseUdpSocket(target);
}

struct Ipv6TextCase {
  const wchar_t* text;
  const char* standard;  // null: not IPv6 text
};

// Read and written back as RFC 5952 has it; a mapped IPv4 address is recognised.
TEST(Ipv6Text, IsReadAndWrittenInTheStandardForm) {
  const Ipv6TextCase cases[] = {
      {L"::1", "::1"},
      {L"2001:0DB8:0000:0000:0000:0000:0000:0001", "2001:db8::1"},
      {L"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
      {L"::ffff:127.0.0.1", "::ffff:127.0.0.1"},
      {L"127.0.0.1", nullptr},
      {L"localhost", nullptr},
      {L"[::1]", nullptr},
      {L"", nullptr},
  };
  ASSERT_TRUE(platform::StartSocketsLibrary());
  for (const Ipv6TextCase& c : cases) {
    platform::Ipv6Endpoint address;
    const bool read = platform::ParseIpv6(c.text, address);
    EXPECT_EQ(read, c.standard != nullptr) << test::StoredBytes(c.text);
    if (!read || c.standard == nullptr) continue;
    std::wstring written;
    platform::AppendIpv6Text(address, written);
    EXPECT_EQ(test::StoredBytes(written), c.standard);
  }
  platform::Ipv6Endpoint mapped;
  ASSERT_TRUE(platform::ParseIpv6(L"::ffff:127.0.0.2", mapped));
  EXPECT_EQ(platform::MappedIpv4(mapped.address), std::optional<uint32_t>(0x7F000002));
  ASSERT_TRUE(platform::ParseIpv6(L"::1", mapped));
  EXPECT_FALSE(platform::MappedIpv4(mapped.address).has_value());
  platform::StopSocketsLibrary();
}

}  // namespace
}  // namespace vx
