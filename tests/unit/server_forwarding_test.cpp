// The forwarder: a byte-for-byte relay from one source port, settings read afresh for every
// datagram, addresses that are not dotted IPv4 ignored, send errors logged, and no forwarding
// back into this host's own trap port.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "server_test_support.h"

namespace vx {
namespace {

using test::Bytes;
using test::CountMessage;
using test::LogMessages;
using test::ServerTest;
using test::TestSender;
using test::UdpCollector;

TEST_F(ServerTest, ForwardingFollowsTheSettingsFromTheNextDatagram) {
  UdpCollector target;
  UdpCollector otherTarget;
  ForwardTo(target.Port());
  StartAndWait();
  TestSender sender;

  ASSERT_TRUE(sender.Send(Bytes("one"), trapPort_));
  ASSERT_TRUE(sender.Send(Bytes("two"), trapPort_));
  ASSERT_TRUE(target.WaitForCount(2));

  // Off: the next datagram is journaled and logged but not sent.
  forwardingEnabled.store(false);
  ASSERT_TRUE(sender.Send(Bytes("not forwarded"), trapPort_));
  ASSERT_TRUE(WaitForTraps(3));

  // On again: forwarding resumes from the same source port.
  forwardingEnabled.store(true);
  ASSERT_TRUE(sender.Send(Bytes("three"), trapPort_));
  ASSERT_TRUE(target.WaitForCount(3));

  // A new target applies without a restart.
  SetForwardingTarget(L"127.0.0.1", otherTarget.Port());
  ASSERT_TRUE(sender.Send(Bytes("elsewhere"), trapPort_));
  ASSERT_TRUE(otherTarget.WaitForCount(1));

  const std::vector<test::ReceivedDatagram> received = target.Received();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].bytes, Bytes("one"));
  EXPECT_EQ(received[1].bytes, Bytes("two"));
  EXPECT_EQ(received[2].bytes, Bytes("three"));
  for (const test::ReceivedDatagram& datagram : received) {
    EXPECT_EQ(datagram.sender.address, platform::kLoopbackAddress);
    EXPECT_EQ(datagram.sender.port, received[0].sender.port);
    EXPECT_NE(datagram.sender.port, trapPort_);  // sent from its own socket
  }
  EXPECT_EQ(otherTarget.Received()[0].sender.port, received[0].sender.port);
  EXPECT_EQ(test::CountMessagesStartingWith("Forwarding"), 0u);
}

TEST_F(ServerTest, ForwardingWorksAgainAfterARestart) {
  UdpCollector target;
  ForwardTo(target.Port());
  TestSender sender;
  for (size_t run = 1; run <= 2; ++run) {
    StartAndWait();
    ASSERT_TRUE(sender.Send(Bytes("run"), trapPort_));
    ASSERT_TRUE(target.WaitForCount(run));
    StopServer();
  }
  EXPECT_EQ(test::CountMessagesStartingWith("Forwarding"), 0u);
}

struct AddressCase {
  const char* name;
  std::wstring ip;
  const char* told;  // the text the event log names, once; null for none
};

class UnusableAddresses : public ServerTest, public ::testing::WithParamInterface<AddressCase> {};

// The target port is the test's listener, so an address that wrongly resolved to loopback
// would show up there.
TEST_P(UnusableAddresses, SendNothingAndSayItOnce) {
  UdpCollector target;
  forwardingEnabled.store(true);
  SetForwardingTarget(GetParam().ip, target.Port());
  StartAndWait();
  TestSender sender;
  ASSERT_TRUE(sender.Send(Bytes("first"), trapPort_));
  ASSERT_TRUE(WaitForTraps(1));

  // A marker through a usable address: once it arrives, the first datagram was done with.
  SetForwardingTarget(L"127.0.0.1", target.Port());
  ASSERT_TRUE(sender.Send(Bytes("marker"), trapPort_));
  ASSERT_TRUE(target.WaitForCount(1));
  EXPECT_EQ(target.Received()[0].bytes, Bytes("marker"));
  const char* told = GetParam().told;
  EXPECT_EQ(test::CountMessagesStartingWith("Forwarding"), told != nullptr ? 1u : 0u);
  if (told != nullptr) {
    EXPECT_EQ(
        test::CountMessage(std::string("Forwarding address is not an IP address: ") + told + "."),
        1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    NotAnIpAddress, UnusableAddresses,
    ::testing::Values(AddressCase{"HostName", L"localhost", "localhost"},
                      AddressCase{"Empty", L"", nullptr},
                      AddressCase{"ThreeParts", L"127.0.1", "127.0.1"},
                      AddressCase{"OctetTooLarge", L"127.0.0.256", "127.0.0.256"},
                      AddressCase{"WithPort", L"127.0.0.1:162", "127.0.0.1:162"},
                      AddressCase{"BracketedIpv6", L"[::1]", "[::1]"},
                      AddressCase{"NonAsciiDigit", L"127.0.0.\u0661", "127.0.0.?"},
                      AddressCase{"NulInside",
                                  std::wstring(L"\0"
                                               L"127.0.0.1",
                                               10),
                                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerTest, TextAfterANulIsIgnored) {
  UdpCollector target;
  forwardingEnabled.store(true);
  SetForwardingTarget(std::wstring(L"127.0.0.1\0garbage", 17), target.Port());
  StartAndWait();
  TestSender sender;
  ASSERT_TRUE(sender.Send(Bytes("through"), trapPort_));
  ASSERT_TRUE(target.WaitForCount(1));
}

TEST_F(ServerTest, SendErrorsAreLoggedForEveryDatagram) {
  forwardingEnabled.store(true);
  SetForwardingTarget(L"127.0.0.1", 0);  // the system refuses to send to port 0
  StartAndWait();
  TestSender sender;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sender.Send(Bytes("x"), trapPort_));
  ASSERT_TRUE(
      test::WaitUntil([] { return CountMessage("Forwarding failed (sendto error).") == 3; }));
  const std::vector<std::string> lines = LogMessages();
  // Each failure follows its datagram's line.
  size_t received = 0;
  for (const std::string& line : lines) {
    if (line == "Trap received (127.0.0.1).") ++received;
    if (line == "Forwarding failed (sendto error).") {
      EXPECT_GE(received, 1u);
    }
  }
  EXPECT_EQ(received, 3u);
}

struct LoopCase {
  const char* name;
  std::wstring ip;
  std::string shown;  // the destination as the warning names it
};

class ForwardingLoop : public ServerTest, public ::testing::WithParamInterface<LoopCase> {
 protected:
  std::string Warning() const {
    return "Forwarding to this host's own trap port (" + GetParam().shown + ":" +
           std::to_string(trapPort_) + ") is skipped: it would loop.";
  }
};

// Forwarding into the trap port would bring each trap back without end: the datagrams are
// journaled once each, nothing is sent, and the warning is written once per spell of looping.
TEST_P(ForwardingLoop, IsSkippedWithOneWarning) {
  forwardingEnabled.store(true);
  SetForwardingTarget(GetParam().ip, trapPort_);
  StartAndWait();
  const std::vector<std::string> started = LogMessages();
  ASSERT_NE(std::find(started.begin(), started.end(), Warning()), started.end());
  EXPECT_GT(std::find(started.begin(), started.end(), Warning()),
            std::find(started.begin(), started.end(), "Server started."));

  TestSender sender;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sender.Send(Bytes("x"), trapPort_));
  ASSERT_TRUE(WaitForTraps(3));

  // Off, one datagram, on again: the next looping datagram warns again, once.
  forwardingEnabled.store(false);
  ASSERT_TRUE(sender.Send(Bytes("off"), trapPort_));
  ASSERT_TRUE(WaitForTraps(4));
  forwardingEnabled.store(true);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(sender.Send(Bytes("on"), trapPort_));
  ASSERT_TRUE(WaitForTraps(6));
  ASSERT_TRUE(test::WaitUntil([&] { return CountMessage(Warning()) == 2; }));

  // A marker to a listener proves that all of them have been handled.
  UdpCollector marker;
  SetForwardingTarget(L"127.0.0.1", marker.Port());
  ASSERT_TRUE(sender.Send(Bytes("marker"), trapPort_));
  ASSERT_TRUE(marker.WaitForCount(1));
  ASSERT_TRUE(WaitForTraps(7));
  EXPECT_EQ(test::CountMessagesStartingWith("Trap received ("), 7u);
  EXPECT_EQ(test::JournalEntries().size(), 7u);
  EXPECT_EQ(CountMessage(Warning()), 2u);
  EXPECT_EQ(CountMessage("Forwarding failed (sendto error)."), 0u);
}

INSTANTIATE_TEST_SUITE_P(OwnTrapPort, ForwardingLoop,
                         ::testing::Values(LoopCase{"Loopback", L"127.0.0.1", "127.0.0.1"},
                                           LoopCase{"OtherLoopbackAddress", L"127.9.8.7",
                                                    "127.9.8.7"},
                                           LoopCase{"AnyAddress", L"0.0.0.0", "0.0.0.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A broadcast address on the trap port cannot loop: the copy is tried and the system refuses
// it (the socket does not ask for broadcast), which is logged like any failed send. Nothing
// leaves the host.
TEST_F(ServerTest, BroadcastToTheTrapPortIsTriedNotSkipped) {
  forwardingEnabled.store(true);
  SetForwardingTarget(L"255.255.255.255", trapPort_);
  StartAndWait();
  TestSender sender;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(sender.Send(Bytes("x"), trapPort_));
  ASSERT_TRUE(WaitForTraps(2));
  ASSERT_TRUE(
      test::WaitUntil([] { return CountMessage("Forwarding failed (sendto error).") == 2; }));
  EXPECT_EQ(test::CountMessagesStartingWith("Forwarding to this host's own trap port"), 0u);
}

struct LocalCase {
  const char* name;
  uint32_t address;
  bool local;
};

class LocalAddresses : public ::testing::TestWithParam<LocalCase> {};

// Only an address assigned to an interface is this host's own. A socket can be bound to the
// wildcard, to group and to broadcast addresses as well, yet none of them is one (the loop
// guard treats the wildcard, which Linux sends to itself, on its own).
TEST_P(LocalAddresses, AreTheInterfacesAddresses) {
  EXPECT_EQ(platform::IsLocalAddress(GetParam().address), GetParam().local);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, LocalAddresses,
    ::testing::Values(LocalCase{"Loopback", platform::kLoopbackAddress, true},
                      LocalCase{"Any", platform::kAnyAddress, false},
                      LocalCase{"Multicast", 0xEF010101, false},       // 239.1.1.1
                      LocalCase{"AllHosts", 0xE0000001, false},        // 224.0.0.1
                      LocalCase{"Broadcast", 0xFFFFFFFF, false},       // 255.255.255.255
                      LocalCase{"Documentation", 0xC0000201, false}),  // 192.0.2.1
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerTest, LoopWarningComesWhenForwardingTurnsToTheTrapPort) {
  UdpCollector target;
  ForwardTo(target.Port());
  StartAndWait();
  TestSender sender;
  ASSERT_TRUE(sender.Send(Bytes("sent"), trapPort_));
  ASSERT_TRUE(target.WaitForCount(1));
  EXPECT_EQ(test::CountMessagesStartingWith("Forwarding to this host's own trap port"), 0u);

  SetForwardingTarget(L"127.0.0.1", trapPort_);
  ASSERT_TRUE(sender.Send(Bytes("looping"), trapPort_));
  ASSERT_TRUE(sender.Send(Bytes("looping"), trapPort_));
  ASSERT_TRUE(WaitForTraps(3));
  ASSERT_TRUE(test::WaitUntil([] {
    return test::CountMessagesStartingWith("Forwarding to this host's own trap port") == 1;
  }));
  SetForwardingTarget(L"127.0.0.1", target.Port());
  ASSERT_TRUE(sender.Send(Bytes("sent again"), trapPort_));
  ASSERT_TRUE(target.WaitForCount(2));
  EXPECT_EQ(test::JournalEntries().size(), 4u);
  EXPECT_EQ(test::CountMessagesStartingWith("Forwarding to this host's own trap port"), 1u);
}

}  // namespace
}  // namespace vx
