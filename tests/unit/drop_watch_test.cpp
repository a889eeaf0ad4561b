// When the trap receiver reads the system's drop count and what it makes of the readings: a
// fake counter and a fake clock, no socket.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "server/drop_watch.h"

namespace vx {
namespace {

using platform::DropReading;
using platform::DropScope;

constexpr DropReading kUnknown{};
DropReading Known(uint32_t count) { return {true, count}; }
// With the namespace's count of datagrams refused for a bad checksum.
DropReading Checked(uint32_t count, uint32_t badChecksums) {
  return {true, count, true, badChecksums};
}

struct Step {
  uint64_t at;          // tick of the reading
  DropReading reading;  // what the system says then
  uint64_t told;        // the drops the reading must report
};

struct WatchCase {
  const char* name;
  DropReading first;  // at tick 1000
  std::vector<Step> steps;
};

void PrintTo(const WatchCase& watchCase, std::ostream* out) { *out << watchCase.name; }

class Readings : public ::testing::TestWithParam<WatchCase> {};

TEST_P(Readings, TellTheDropsSinceTheLastKnownReading) {
  DropWatch watch;
  BeginDropWatch(watch, GetParam().first, 1000);
  for (const Step& step : GetParam().steps) {
    EXPECT_EQ(NoteDropReading(watch, step.reading, step.at), step.told) << "at " << step.at;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Counters, Readings,
    ::testing::Values(
        WatchCase{"NothingDropped", Known(7), {{61000, Known(7), 0}, {122000, Known(7), 0}}},
        WatchCase{"GrowthIsToldOnceEach",
                  Known(7),
                  {{61000, Known(19), 12}, {122000, Known(19), 0}, {183000, Known(20), 1}}},
        // A 32-bit counter that passes 2^32 between two readings.
        WatchCase{"AcrossTheWrap", Known(0xFFFFFFF0u), {{61000, Known(5), 21}}},
        // Without a base the first known reading becomes one; it tells nothing itself.
        WatchCase{"UnknownAtTheStart", kUnknown, {{61000, Known(40), 0}, {122000, Known(45), 5}}},
        // A refused reading keeps the base: what grew meanwhile is told by the next one.
        WatchCase{"RefusedInBetween", Known(3), {{61000, kUnknown, 0}, {122000, Known(10), 7}}},
        // Bad checksums are among the socket's drops but no full queue: only the rest is told,
        // never less than nothing (other ports' bad checksums count too), across a wrap.
        WatchCase{"BadChecksumsAreNotAFullQueue",
                  Checked(10, 100),
                  {{61000, Checked(510, 600), 0},
                   {122000, Checked(530, 605), 15},
                   {183000, Checked(531, 700), 0},
                   {244000, Checked(541, 700), 10}}},
        WatchCase{"BadChecksumsAcrossTheWrap",
                  Checked(0xFFFFFFF0u, 0xFFFFFFFEu),
                  {{61000, Checked(20, 3), 31}}},
        // Without the checksum count on both sides, everything is told.
        WatchCase{"ChecksumCountUnknownOnOneSide", Known(10), {{61000, Checked(30, 5), 20}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DropWatch, IsDueAMinuteAfterTheLastReadingKnownOrNot) {
  DropWatch watch;
  BeginDropWatch(watch, Known(0), 5000);
  EXPECT_FALSE(DropReadingDue(watch, 5000));
  EXPECT_FALSE(DropReadingDue(watch, 5000 + kDropReadIntervalMs - 1));
  EXPECT_TRUE(DropReadingDue(watch, 5000 + kDropReadIntervalMs));
  // A refused reading counts as one: the system is not asked again at every batch.
  NoteDropReading(watch, kUnknown, 5000 + kDropReadIntervalMs);
  EXPECT_FALSE(DropReadingDue(watch, 5000 + 2 * kDropReadIntervalMs - 1));
  EXPECT_TRUE(DropReadingDue(watch, 5000 + 2 * kDropReadIntervalMs));
}

TEST(DropWatch, MessageSaysWhatTheCountCovers) {
  EXPECT_EQ(DropMessage(DropScope::kSocket, 1234),
            L"Warning: the system dropped 1234 traps on UDP 162 (receive queue full).");
  EXPECT_EQ(DropMessage(DropScope::kAllPorts, 56),
            L"Warning: the system dropped 56 UDP datagrams (all ports) while the server ran.");
}

}  // namespace
}  // namespace vx
