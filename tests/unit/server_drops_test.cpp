// Traps that the system dropped because the trap socket's queue was full: a burst larger than
// a small queue is sent while the receiver is held, and the event log must account for every
// datagram sent, the traps journaled and the drops it reports together. A fake clock decides
// whether a minute has passed since the receiver last read the count.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "server/drop_watch.h"
#include "server/server_internal.h"
#include "server_test_support.h"

namespace vx {
namespace {

using test::LogMessages;
using Lines = std::vector<std::string>;

std::atomic<uint64_t> fakeNow{1'000'000};
uint64_t FakeNow() { return fakeNow.load(); }

// Room for a handful of small datagrams (the systems' least queue is about this size).
constexpr size_t kSmallQueue = 4096;
constexpr size_t kBurst = 300;

struct DropCase {
  const char* name;
  uint64_t advanceMs;  // how far the clock moves between the start and the burst's handling
  bool toldWithBatch;  // the drops are told after the batch, not only at the stop
};

void PrintTo(const DropCase& dropCase, std::ostream* out) { *out << dropCase.name; }

// What a drop line says: its count, and whether the line is one at all.
bool ParseDropLine(const std::string& line, uint64_t& count) {
  static const std::regex socketLine(
      R"(Warning: the system dropped (\d+) traps on UDP 162 \(receive queue full\)\.)");
  static const std::regex allPortsLine(
      R"(Warning: the system dropped (\d+) UDP datagrams \(all ports\) while the server ran\.)");
  std::smatch match;
  if (!std::regex_match(line, match, socketLine) && !std::regex_match(line, match, allPortsLine)) {
    return false;
  }
  count = std::stoull(match[1].str());
  return true;
}

class DropsTest : public test::ServerTest, public ::testing::WithParamInterface<DropCase> {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    SetTrapReceiveBufferForTest(kSmallQueue);
    SetDropClockForTest(FakeNow);
  }
  void TearDown() override {
    HoldTrapReceiverForTest(kNoTrapReceiverHold);
    SetDropClockForTest(nullptr);
    SetTrapReceiveBufferForTest(0);
    ServerTest::TearDown();
  }
};

TEST_P(DropsTest, DropsAndJournaledTrapsAccountForTheBurst) {
  const DropCase& dropCase = GetParam();
  const std::optional<uint64_t> totalBefore = DroppedTrapsWhileRunning();
  HoldTrapReceiverForTest(0);
  StartAndWait(false);
  const test::TestSender sender(0x7F000002);
  const std::vector<uint8_t> trap = test::TrapDatagram("v2c-linkUp-mibnames");
  size_t sent = 0;
  for (size_t i = 0; i < kBurst; ++i) sent += sender.Send(trap, trapPort_) ? 1 : 0;
  // Each loopback send has queued its datagram, or seen it dropped, by the time it returns.
  fakeNow += dropCase.advanceMs;
  const uint64_t handledBefore = HandledTrapCountForTest();
  HoldTrapReceiverForTest(kNoTrapReceiverHold);
  // The queue is taken whole by the first receive and batch; nothing else arrives.
  ASSERT_TRUE(test::WaitUntil([&] { return HandledTrapCountForTest() > handledBefore; }));
  StopServer();

  const Lines log = LogMessages(true);
  const auto stopping = std::find(log.begin(), log.end(), "Stopping server...");
  ASSERT_NE(stopping, log.end());
  const size_t journaled =
      static_cast<size_t>(std::count_if(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("Trap received (", 0) == 0;
      }));
  EXPECT_EQ(test::JournalEntries().size(), journaled);
  // A count of every port's receive errors (Windows) may also hold what other programs of
  // the machine lost meanwhile, and grow again before the stop.
  const bool ownCount = platform::DropCountScope() == platform::DropScope::kSocket;
  uint64_t dropped = 0;
  Lines::const_iterator told = log.end();
  for (auto line = log.begin(); line != log.end(); ++line) {
    uint64_t count = 0;
    if (!ParseDropLine(*line, count)) continue;
    if (told == log.end()) {
      told = line;
    } else {
      EXPECT_FALSE(ownCount) << "a second drop line: " << *line;
    }
    dropped += count;
  }
  ASSERT_NE(told, log.end()) << "no drop line; " << journaled << " of " << sent << " journaled";
  if (ownCount) {
    EXPECT_EQ(journaled + dropped, sent);
  } else {
    EXPECT_GE(journaled + dropped, sent);
  }
  EXPECT_LT(journaled, sent);
  if (dropCase.toldWithBatch) {
    // The batch's last line, after its datagrams' lines and before the stop.
    EXPECT_LT(told, stopping);
    EXPECT_EQ((told - 1)->rfind("Trap received (", 0), 0u) << *(told - 1);
  } else {
    // The trap thread's last word but one, after the stop began.
    EXPECT_GT(told, stopping);
    const auto next = std::find_if(told + 1, log.end(), [](const std::string& line) {
      return line != "Listener thread stopped (UDP 161).";
    });
    ASSERT_NE(next, log.end());
    EXPECT_EQ(*next, "Trap thread stopped.");
  }
  EXPECT_EQ(DroppedTrapsWhileRunning().value_or(0), totalBefore.value_or(0) + dropped);
}

INSTANTIATE_TEST_SUITE_P(Clocks, DropsTest,
                         ::testing::Values(DropCase{"AMinuteLater", kDropReadIntervalMs, true},
                                           DropCase{"JustUnderAMinute", kDropReadIntervalMs - 1,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run without drops says nothing of them, at the stop either.
TEST_F(DropsTest, NothingDroppedNothingSaid) {
  if (platform::DropCountScope() != platform::DropScope::kSocket) {
    GTEST_SKIP() << "the count covers every port of the machine, other programs' losses too";
  }
  StartAndWait(false);
  const test::TestSender sender(0x7F000002);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(sender.Send(test::TrapDatagram("v2c-coldStart-minimal"), trapPort_));
    ASSERT_TRUE(WaitForTraps(static_cast<size_t>(i) + 1));
    fakeNow += kDropReadIntervalMs;  // every batch reads the count
  }
  StopServer();
  for (const std::string& line : LogMessages()) {
    uint64_t count = 0;
    EXPECT_FALSE(ParseDropLine(line, count)) << line;
  }
}

}  // namespace
}  // namespace vx
