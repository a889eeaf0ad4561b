// The trap socket's drop readings that the GUI thread and the trap receiver share. The stop's
// reading must be the run's last: a reading that the receiver took after it would be the base
// of the stop's difference, which would then run backwards. So both are taken under one lock,
// and once the stop's is taken the receiver takes none of its own.
#include <mutex>

#include "platform/drop_counter.h"
#include "server/server_internal.h"

namespace vx {
namespace {

std::mutex DropReadingLock;
bool stopReadingTaken = false;
platform::DropReading stopReading;

}  // namespace

platform::DropReading BeginDropReadings() {
  const std::lock_guard<std::mutex> guard(DropReadingLock);
  stopReadingTaken = false;
  stopReading = {};
  return platform::ReadDropCount(trapSocket.load());
}

std::optional<platform::DropReading> ReadDropsUnlessStopping() {
  const std::lock_guard<std::mutex> guard(DropReadingLock);
  if (stopReadingTaken) return std::nullopt;
  return platform::ReadDropCount(trapSocket.load());
}

void TakeStopDropReading() {
  const std::lock_guard<std::mutex> guard(DropReadingLock);
  stopReading = platform::ReadDropCount(trapSocket.load());
  stopReadingTaken = true;
}

platform::DropReading StopDropReading() {
  const std::lock_guard<std::mutex> guard(DropReadingLock);
  return stopReading;
}

}  // namespace vx
