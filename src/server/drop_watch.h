// When the trap receiver asks the system how many traps it dropped, and what the event log
// says then. Kept apart from the receiver and from the clock, so that the decisions can be
// tried with any readings at any moments.
#pragma once
#include <cstdint>
#include <string>

#include "platform/drop_counter.h"

namespace vx {

// The counter is read no more often than this while traps arrive (and once more at the stop):
// a storm costs one system call a minute, and a quiet socket none at all.
inline constexpr uint64_t kDropReadIntervalMs = 60000;

struct DropWatch {
  platform::DropReading last;  // the last known reading, the base of the next difference
  uint64_t readAt = 0;         // tick of the last reading, known or not
};

// The reading at the start of a server run.
void BeginDropWatch(DropWatch& watch, platform::DropReading reading, uint64_t now);
// Whether a minute has passed since the last reading.
bool DropReadingDue(const DropWatch& watch, uint64_t now);
// Takes a reading and returns the drops since the last known one: 0 when the counter did not
// grow or either reading is unknown (an unknown one leaves the base as it was).
uint64_t NoteDropReading(DropWatch& watch, platform::DropReading reading, uint64_t now);

// The event-log line for `dropped` datagrams counted in the given scope.
// The family names the socket where each family has its own (Linux).
std::wstring DropMessage(platform::DropScope scope, uint64_t dropped,
                         platform::AddressFamily family = platform::AddressFamily::kIpv4);

}  // namespace vx
