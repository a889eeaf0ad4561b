#include "server/drop_watch.h"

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
  watch.last = reading;
  return hadBase ? grown : 0;
}

std::wstring DropMessage(platform::DropScope scope, uint64_t dropped) {
  std::wstring message = L"Warning: the system dropped ";
  AppendUnsignedDecimal(dropped, message);
  message += scope == platform::DropScope::kSocket
                 ? L" traps on UDP 162 (receive queue full)."
                 : L" UDP datagrams (all ports) while the server ran.";
  return message;
}

}  // namespace vx
