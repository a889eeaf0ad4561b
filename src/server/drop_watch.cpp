#include "server/drop_watch.h"

#include <algorithm>

#include "common/decimal.h"

namespace vx {

void BeginDropWatch(DropWatch& watch, platform::DropReading reading, uint64_t now) {
  watch.last = reading;
  watch.readAt = now;
}

bool DropReadingDue(const DropWatch& watch, uint64_t now) {
  return now - watch.readAt >= kDropReadIntervalMs;
}

uint64_t NoteDropReading(DropWatch& watch, platform::DropReading reading, uint64_t now) {
  watch.readAt = now;
  if (!reading.known) return 0;
  const bool hadBase = watch.last.known;
  // The systems keep 32-bit counters: the difference taken in 32 bits is right across a wrap.
  const uint32_t grown = reading.count - watch.last.count;
  // Datagrams with a bad checksum are among the socket's drops, but no queue was full for
  // them. The count is the namespace's, every port's: what other ports refused meanwhile is
  // subtracted too, which errs towards telling less, never a cause that did not happen.
  const uint32_t badChecksums = reading.checksumErrorsKnown && watch.last.checksumErrorsKnown
                                    ? reading.checksumErrors - watch.last.checksumErrors
                                    : 0;
  watch.last = reading;
  return hadBase ? grown - std::min(grown, badChecksums) : 0;
}

std::wstring DropMessage(platform::DropScope scope, uint64_t dropped,
                         platform::AddressFamily family) {
  std::wstring message = L"Warning: the system dropped ";
  AppendUnsignedDecimal(dropped, message);
  if (scope != platform::DropScope::kSocket) {
    message += L" UDP datagrams (all ports) while the server ran.";
  } else {
    message += family == platform::AddressFamily::kIpv6
                   ? L" traps on UDP 162 over IPv6 (receive queue full)."
                   : L" traps on UDP 162 (receive queue full).";
  }
  return message;
}

}  // namespace vx
