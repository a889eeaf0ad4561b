// Datagrams that wait in the trap socket's queue are taken and handled in batches. Each burst
// below is queued while the receiver is held before its first receive, then let go; the files
// must hold exactly the bytes (timestamps aside) that the same datagrams give when each is sent
// only once the one before it has been handled, the forwarded copies must be the same, and the
// last trap must name the same sender.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "files/text_files.h"
#include "platform_test_support.h"
#include "server/server_internal.h"
#include "server_test_support.h"

namespace vx {
namespace {

using test::Bytes;
using test::TestSender;
using test::UdpCollector;
using Datagrams = std::vector<std::vector<uint8_t>>;

enum class Forwarding { kOff, kToListener, kFailing, kIntoTrapPort };
enum class JournalFault {
  kNone,
  kUnwritable,  // a folder in SNMP.txt's place
  kFillsUp,     // a file-size limit that the burst reaches, as a disk that fills up (POSIX)
};

struct BurstCase {
  const char* name;
  Datagrams datagrams;
  Forwarding forwarding = Forwarding::kOff;
  JournalFault fault = JournalFault::kNone;
};

void PrintTo(const BurstCase& burst, std::ostream* out) { *out << burst.name; }

// n datagrams, every eighth a real trap, the others short texts that do not decode.
Datagrams Burst(size_t n) {
  const std::vector<uint8_t> trap = test::TrapDatagram("v2c-linkUp-mibnames");
  Datagrams datagrams;
  for (size_t i = 0; i < n; ++i) {
    datagrams.push_back(i % 8 == 0 ? trap : Bytes("datagram " + std::to_string(i)));
  }
  return datagrams;
}

// Decodable and undecodable, empty and the largest, traps and an inform.
Datagrams Mixed() {
  std::vector<uint8_t> largest(65507);
  for (size_t i = 0; i < largest.size(); ++i) largest[i] = static_cast<uint8_t>(i * 7 + 3);
  return {test::TrapDatagram("v2c-alltypes"),
          Bytes("this is not SNMP at all\r\n"),
          {},
          test::TrapDatagram("v1-enterpriseSpecific-mixedtypes"),
          {0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x01, 0x00, 0x00},
          largest,
          test::TrapDatagram("v2c-inform-linkDown"),
          {},
          test::TrapDatagram("v1-linkDown-ifIndex3")};
}

bool IsInform(const std::vector<uint8_t>& datagram) {
  static const std::vector<uint8_t> inform = test::TrapDatagram("v2c-inform-linkDown");
  static const std::vector<uint8_t> snmpinform =
      test::TrapDatagram("v2c-inform-snmpinform-mibnames");
  return datagram == inform || datagram == snmpinform;
}

// Informs of two kinds, repeated as their senders repeat them, from both senders, between
// traps and datagrams that do not decode.
Datagrams Informs() {
  const std::vector<uint8_t> inform = test::TrapDatagram("v2c-inform-linkDown");
  const std::vector<uint8_t> snmpinform = test::TrapDatagram("v2c-inform-snmpinform-mibnames");
  const std::vector<uint8_t> trap = test::TrapDatagram("v2c-linkUp-mibnames");
  return {inform,     inform, trap,   snmpinform, Bytes("not SNMP"), inform, trap, inform,
          snmpinform, {},     inform, inform};
}

// What a run leaves: both files as stored, each timestamp at a line start replaced by "T".
struct Outcome {
  std::string journal;
  std::string log;
  std::vector<std::vector<uint8_t>> forwarded;
  std::wstring lastTrapSource;
  uint64_t batches = 0;
};

std::string MaskedTimestamps(std::string bytes) {
  std::string masked;
  for (size_t start = 0; start < bytes.size();) {
    const size_t end = std::min(bytes.find('\n', start), bytes.size() - 1) + 1;
    std::string line = bytes.substr(start, end - start);
    if (line.size() >= kTimestampLength &&
        std::regex_match(line.substr(0, kTimestampLength), test::TimestampShape())) {
      line.replace(0, kTimestampLength, "T");
    }
    masked += line;
    start = end;
  }
  return masked;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The masked log without the Windows drop line, which counts other programs' datagrams too.
std::string WithoutMachineWideDrops(const std::string& maskedLog) {
  std::string kept;
  for (size_t start = 0; start < maskedLog.size();) {
    size_t end = maskedLog.find('\n', start);
    end = end == std::string::npos ? maskedLog.size() : end + 1;
    const std::string_view line(maskedLog.data() + start, end - start);
    const size_t messageEnd = line.size() >= 3 && line.substr(line.size() - 3) == "\r\r\n"
                                  ? line.size() - 3
                                  : line.size();
    if (!test::IsMachineWideDropLine(line.substr(0, messageEnd))) kept += line;
    start = end;
  }
  return kept;
}

// The messages of event-log lines whose timestamps are masked.
std::vector<std::string> MessagesOf(const std::string& maskedLog) {
  std::vector<std::string> messages;
  for (size_t start = 0; start < maskedLog.size();) {
    const size_t end = maskedLog.find("\r\r\n", start);
    if (end == std::string::npos || maskedLog.compare(start, 3, "T  ") != 0) {
      ADD_FAILURE() << "not an event-log line: " << maskedLog.substr(start);
      break;
    }
    messages.push_back(maskedLog.substr(start + 3, end - start - 3));
    start = end + 3;
  }
  return messages;
}

const std::string kSendFailed = "Forwarding failed (sendto error).";

size_t BatchesFor(size_t datagrams) { return (datagrams + kTrapBatchSize - 1) / kTrapBatchSize; }

class BatchTest : public test::ServerTest {
 protected:
  // Two senders for both runs, so that the last trap's source names one sender's port.
  void SetUp() override {
    ServerTest::SetUp();
    senderA_.emplace(0x7F000002);
    senderB_.emplace(0x7F000003);
  }
  void TearDown() override {
    HoldTrapReceiverForTest(kNoTrapReceiverHold);
    senderA_.reset();
    senderB_.reset();
    ServerTest::TearDown();
  }

  // Starts the server (held before its first receive for a burst), with empty files whose
  // failure runs have ended, and the case's forwarding and journal fault in place. The
  // forwarding is set after the start, so that a loop warning comes with the first datagram.
  void Begin(const BurstCase& burst, const UdpCollector& target, bool asBurst) {
    forwardingEnabled.store(false);
    if (asBurst) HoldTrapReceiverForTest(0);
    StartAndWait();
    ClearFile(AppPaths.journalPath);
    test::StoreJournalEntry(L"");  // its line, if it ends a run, goes too
    ClearFile(AppPaths.logPath);
    switch (burst.forwarding) {
      case Forwarding::kOff:
        forwardingEnabled.store(false);
        break;
      case Forwarding::kToListener:
        ForwardTo(target.Port());
        break;
      case Forwarding::kFailing:
        ForwardTo(0);  // the system refuses to send to port 0
        break;
      case Forwarding::kIntoTrapPort:
        ForwardTo(trapPort_);
        break;
    }
    if (burst.fault == JournalFault::kUnwritable) {
      std::filesystem::remove(Path(AppPaths.journalPath));
      std::filesystem::create_directory(Path(AppPaths.journalPath));
    }
    // Room for a few entries of SNMP.txt; log.txt stays below it.
    if (burst.fault == JournalFault::kFillsUp) {
      fileSizeLimit_.emplace(6000);
      ASSERT_TRUE(fileSizeLimit_->InForce());
    }
  }

  void End(const BurstCase& burst) {
    if (burst.fault == JournalFault::kUnwritable) {
      std::filesystem::remove(Path(AppPaths.journalPath));
    }
    fileSizeLimit_.reset();
  }

  Outcome Run(const BurstCase& burst, bool asBurst) {
    UdpCollector target;
    Begin(burst, target, asBurst);
    const uint64_t handled = HandledTrapCountForTest();
    const uint64_t batches = HandledTrapBatchCountForTest();
    const size_t count = burst.datagrams.size();
    if (asBurst) SendAll(burst.datagrams);
    for (size_t i = 0; i < count && !asBurst; ++i) {
      Send(i, burst.datagrams[i]);
      EXPECT_TRUE(test::WaitUntil([&] { return HandledTrapCountForTest() == handled + i + 1; }));
    }
    // A loopback send has queued its datagram by the time it returns: nothing to wait for.
    if (asBurst) HoldTrapReceiverForTest(kNoTrapReceiverHold);
    EXPECT_TRUE(test::WaitUntil([&] { return HandledTrapCountForTest() == handled + count; }));
    if (burst.forwarding == Forwarding::kToListener) {
      EXPECT_TRUE(target.WaitForCount(count));
    }
    End(burst);

    Outcome outcome;
    outcome.journal = MaskedTimestamps(test::ReadBytes(Path(AppPaths.journalPath)));
    outcome.log =
        WithoutMachineWideDrops(MaskedTimestamps(test::ReadBytes(Path(AppPaths.logPath))));
    for (const test::ReceivedDatagram& datagram : target.Received()) {
      outcome.forwarded.push_back(datagram.bytes);
    }
    outcome.lastTrapSource = CopyLastTrapSource();
    outcome.batches = HandledTrapBatchCountForTest() - batches;
    StopServer();
    return outcome;
  }

  // Datagram i of a burst comes from one of the two senders, in the same way in every run.
  void Send(size_t i, const std::vector<uint8_t>& datagram) {
    EXPECT_TRUE(SenderOf(i).Send(datagram, trapPort_));
  }
  const TestSender& SenderOf(size_t i) const { return i % 3 == 2 ? *senderB_ : *senderA_; }
  void SendAll(const Datagrams& datagrams) {
    for (size_t i = 0; i < datagrams.size(); ++i) Send(i, datagrams[i]);
  }

  std::optional<TestSender> senderA_;
  std::optional<TestSender> senderB_;
  std::optional<test::FileSizeLimit> fileSizeLimit_;
};

class Batches : public BatchTest, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(Batches, LeaveWhatOneAtATimeLeaves) {
  const BurstCase& burst = GetParam();
  const Outcome single = Run(burst, false);
  const Outcome batched = Run(burst, true);
  const size_t count = burst.datagrams.size();

  EXPECT_EQ(single.batches, count);
  EXPECT_EQ(batched.batches, BatchesFor(count));
  EXPECT_EQ(batched.journal, single.journal);
  if (burst.forwarding == Forwarding::kFailing) {
    // What only the sending can tell comes after the batch's sends (one batch here), in order,
    // once every line that comes before the copies is on disk.
    ASSERT_LE(count, kTrapBatchSize);
    std::vector<std::string> expected = MessagesOf(single.log);
    std::erase(expected, kSendFailed);
    expected.insert(expected.end(), count, kSendFailed);
    EXPECT_EQ(MessagesOf(batched.log), expected);
  } else {
    EXPECT_EQ(batched.log, single.log);
  }
  EXPECT_EQ(batched.forwarded, single.forwarded);
  EXPECT_EQ(batched.lastTrapSource, single.lastTrapSource);

  // The reference is what handling one datagram at a time writes.
  EXPECT_EQ(Occurrences(single.log, "  Trap received ("), count);
  // Each sender's first inform is explained, right after its datagram's own line; the sender
  // as the receiver saw it (Wine sends from 127.0.0.1 whatever address a socket is bound to).
  const std::vector<std::string> messages = MessagesOf(single.log);
  std::vector<std::string> told;
  size_t datagram = 0;
  for (size_t m = 0; m < messages.size(); ++m) {
    const std::string received = "Trap received (";
    if (messages[m].rfind(received, 0) != 0) continue;
    ASSERT_LT(datagram, count);
    const std::string sender = messages[m].substr(received.size(), messages[m].size() - 17);
    const bool explains = IsInform(burst.datagrams[datagram++]) &&
                          std::find(told.begin(), told.end(), sender) == told.end();
    const std::string explanation =
        "Inform from " + sender + " is not acknowledged; the sender will repeat it.";
    if (explains) told.push_back(sender);
    EXPECT_EQ(m + 1 < messages.size() && messages[m + 1] == explanation, explains)
        << "after datagram " << datagram;
  }
  EXPECT_EQ(Occurrences(single.log, "  Inform from "), told.size());
  if (std::any_of(burst.datagrams.begin(), burst.datagrams.end(), IsInform)) {
    EXPECT_FALSE(told.empty());
  }
  const size_t entries = Occurrences(single.journal, "       FROM: ");
  const size_t failures = Occurrences(single.log, "  Journal write failed: ");
  switch (burst.fault) {
    case JournalFault::kNone:
      EXPECT_EQ(entries, count);
      EXPECT_EQ(failures, 0u);
      break;
    case JournalFault::kUnwritable:
      EXPECT_EQ(entries, 0u);
      EXPECT_EQ(failures, 1u);
      break;
    case JournalFault::kFillsUp:  // some entries fitted, the rest did not
      EXPECT_GT(entries, 0u);
      EXPECT_LT(entries, count);
      EXPECT_EQ(failures, 1u);
      break;
  }
  switch (burst.forwarding) {
    case Forwarding::kOff:
      EXPECT_TRUE(single.forwarded.empty());
      break;
    case Forwarding::kToListener:
      EXPECT_EQ(single.forwarded, burst.datagrams);
      break;
    case Forwarding::kFailing:
      EXPECT_EQ(Occurrences(single.log, "  " + kSendFailed), count);
      break;
    case Forwarding::kIntoTrapPort:
      EXPECT_TRUE(single.forwarded.empty());
      EXPECT_EQ(Occurrences(single.log, ") is skipped: it would loop."), 1u);
      break;
  }
}

std::vector<BurstCase> BurstCases() {
  std::vector<BurstCase> cases{
      {"One", Burst(1)},
      {"Two", Burst(2)},
      {"Bound", Burst(kTrapBatchSize)},
      {"BoundPlusOne", Burst(kTrapBatchSize + 1)},
      {"Mixed", Mixed()},
      {"Informs", Informs()},
      {"InformsForwardingFails", Informs(), Forwarding::kFailing},
      {"InformsJournalUnwritable", Informs(), Forwarding::kToListener, JournalFault::kUnwritable},
      {"Forwarded", Mixed(), Forwarding::kToListener},
      {"ForwardedBoundPlusOne", Burst(kTrapBatchSize + 1), Forwarding::kToListener},
      {"ForwardingFails", Burst(20), Forwarding::kFailing},
      {"ForwardingIntoTheTrapPort", Burst(20), Forwarding::kIntoTrapPort},
      {"JournalUnwritable", Burst(20), Forwarding::kToListener, JournalFault::kUnwritable},
  };
  if (test::kCanLimitFileSize) {
    cases.push_back({"JournalFillsUp", Datagrams(40, test::TrapDatagram("v2c-alltypes")),
                     Forwarding::kToListener, JournalFault::kFillsUp});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Bursts, Batches, ::testing::ValuesIn(BurstCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop that begins between two datagrams of a batch: the batch is handled to the end and
// what waits in the queue after it is handled too (the stop's time to drain it is long
// enough), or, with no time for that, counted in one line; the thread ends within the stop's
// wait, after "Stopping server...". Journal entries and discarded traps make up the burst.
struct StopCase {
  const char* name;
  unsigned drainMs;
  size_t handled;  // of the burst below
};

class StopDuringABatch : public BatchTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopDuringABatch, HandlesOrCountsWhatIsQueued) {
  constexpr size_t kBegun = 100;
  const StopCase& stop = GetParam();
  const Datagrams burst = Burst(kTrapBatchSize + 44);
  const Outcome single =
      Run({"Handled", Datagrams(burst.begin(), burst.begin() + stop.handled)}, /*asBurst=*/false);

  SetStopDrainLimitForTest(stop.drainMs);
  HoldTrapReceiverForTest(0);
  StartAndWait();
  ClearFile(AppPaths.journalPath);
  ClearFile(AppPaths.logPath);
  const uint64_t handled = HandledTrapCountForTest();
  SendAll(burst);
  HoldTrapReceiverForTest(kBegun);
  ASSERT_TRUE(test::WaitUntil([] { return TrapReceiverHeldAtForTest() == kBegun; }));
  EXPECT_EQ(HandledTrapCountForTest(), handled);
  StopServer();
  SetStopDrainLimitForTest(kStopDrainMs);

  EXPECT_EQ(HandledTrapCountForTest() - handled, stop.handled);
  EXPECT_EQ(MaskedTimestamps(test::ReadBytes(Path(AppPaths.journalPath))), single.journal);
  EXPECT_EQ(CopyLastTrapSource(), single.lastTrapSource);
  // The listener's stop line may come anywhere after "Stopping server...".
  std::vector<std::string> log =
      MessagesOf(MaskedTimestamps(test::ReadBytes(Path(AppPaths.logPath))));
  std::erase_if(log,
                [](const std::string& message) { return test::IsMachineWideDropLine(message); });
  const auto listener = std::find(log.begin(), log.end(), "Listener thread stopped (UDP 161).");
  ASSERT_NE(listener, log.end());
  log.erase(listener);
  std::vector<std::string> expected{"Stopping server..."};
  for (const std::string& message : MessagesOf(single.log)) expected.push_back(message);
  if (stop.handled < burst.size()) {
    expected.push_back("Stopping discarded " + std::to_string(burst.size() - stop.handled) +
                       " traps still queued on UDP 162.");
  }
  expected.push_back("Trap thread stopped.");
  expected.push_back("Server stopped.");
  EXPECT_EQ(log, expected);
}

INSTANTIATE_TEST_SUITE_P(Stops, StopDuringABatch,
                         ::testing::Values(StopCase{"Drained", kStopDrainMs, kTrapBatchSize + 44},
                                           StopCase{"NoTimeToDrain", 0, kTrapBatchSize}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx
