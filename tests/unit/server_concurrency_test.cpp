// Receiver, listener and forwarder at work while the settings change and the state is read,
// as the Status and Forwarding windows do on the GUI thread. Run under ThreadSanitizer, any
// data race between them fails the test.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "server_test_support.h"

namespace vx {
namespace {

using test::Bytes;
using test::ServerTest;
using test::TestSender;
using test::UdpCollector;

TEST_F(ServerTest, TrafficWhileSettingsChangeAndStateIsRead) {
  constexpr int kPerSender = 150;
  UdpCollector targetA;
  UdpCollector targetB;
  ForwardTo(targetA.Port());
  StartAndWait();

  std::atomic<int> sendersDone{0};
  auto send = [&](uint16_t port, const std::string& tag) {
    TestSender sender;
    for (int i = 0; i < kPerSender; ++i) {
      sender.Send(Bytes(tag + std::to_string(i)), port);
      if (i % 16 == 15) platform::SleepMilliseconds(1);  // keep within what the receiver takes
    }
    ++sendersDone;
  };
  std::vector<std::thread> senders;
  senders.emplace_back(send, trapPort_, "trap-a");
  senders.emplace_back(send, trapPort_, "trap-b");
  senders.emplace_back(send, agentPort_, "agent");

  // The GUI thread's part: the Forwarding window saves, the Status window reads.
  const std::vector<ForwardingTarget> targets{{L"127.0.0.1", targetA.Port()},
                                              {L"127.0.0.1", targetB.Port()},
                                              {L"127.0.0.1", trapPort_},
                                              {L"not an address", targetA.Port()}};
  size_t turn = 0;
  size_t sourceLengths = 0;
  while (sendersDone.load() < 3) {
    SetForwardingTarget(targets[turn % targets.size()].ip, targets[turn % targets.size()].port);
    forwardingEnabled.store(turn % 5 != 0);
    sourceLengths += CopyLastTrapSource().size();
    (void)lastTrapTick.load();
    (void)AgentSocketValid();
    (void)running.load();
    ++turn;
    platform::SleepMilliseconds(1);
  }
  for (std::thread& sender : senders) sender.join();

  // Whatever was lost in queues under this load, what came in was handled whole.
  ASSERT_TRUE(test::WaitUntil([] {
    return test::CountMessagesStartingWith("Trap received (") > 0 &&
           test::CountMessagesStartingWith("Datagram on UDP 161 from ") > 0;
  }));
  StopServer();
  EXPECT_EQ(test::JournalEntries().size(), test::CountMessagesStartingWith("Trap received ("));
  EXPECT_LE(test::CountMessagesStartingWith("Forwarding to this host's own trap port"),
            test::CountMessagesStartingWith("Trap received (") + 1);
  EXPECT_GT(turn, 0u);
  (void)sourceLengths;
}

}  // namespace
}  // namespace vx
