// The trap socket's drop readings that the GUI thread and the trap receiver share. The stop's
// reading must be the run's last: a reading that the receiver took after it would be the base
// of the stop's difference, which would then run backwards. So both are taken under one lock,
// and once the stop's is taken the receiver takes none of its own.
#include <mutex>

#include "platform/drop_counter.h"
#include "server/server_internal.h"

namespace vx {
namespace {

using platform::AddressFamily;

std::mutex DropReadingLock;
bool stopReadingTaken = false;
// Indexed by family: IPv4, IPv6.
platform::DropReading startReadings[2];
platform::DropReading stopReadings[2];

size_t IndexOf(AddressFamily family) { return family == AddressFamily::kIpv6 ? 1 : 0; }

// An IPv6 socket that is not open has nothing to tell; nor has it where the count is the
// system's, every port's, which the IPv4 socket's readings tell already.
platform::DropReading ReadSocket(AddressFamily family) {
  const platform::UdpSocket socket = TrapSocketOf(family).load();
  if (family == AddressFamily::kIpv6 &&
      (socket == platform::kInvalidSocket ||
       platform::DropCountScope() != platform::DropScope::kSocket)) {
    return {};
  }
  return platform::ReadDropCount(socket);
}

}  // namespace

void BeginDropReadings() {
  const std::lock_guard<std::mutex> guard(DropReadingLock);
  stopReadingTaken = false;
  for (const AddressFamily family : {AddressFamily::kIpv4, AddressFamily::kIpv6}) {
    stopReadings[IndexOf(family)] = {};
    startReadings[IndexOf(family)] = ReadSocket(family);
  }
}

platform::DropReading DropReadingAtStart(AddressFamily family) {
  const std::lock_guard<std::mutex> guard(DropReadingLock);
  return startReadings[IndexOf(family)];
}

std::optional<platform::DropReading> ReadDropsUnlessStopping(AddressFamily family) {
  const std::lock_guard<std::mutex> guard(DropReadingLock);
  if (stopReadingTaken) return std::nullopt;
  return ReadSocket(family);
}

void TakeStopDropReading() {
  const std::lock_guard<std::mutex> guard(DropReadingLock);
  for (const AddressFamily family : {AddressFamily::kIpv4, AddressFamily::kIpv6}) {
    stopReadings[IndexOf(family)] = ReadSocket(family);
  }
  stopReadingTaken = true;
}

platform::DropReading StopDropReading(AddressFamily family) {
  const std::lock_guard<std::mutex> guard(DropReadingLock);
  return stopReadings[IndexOf(family)];
}

}  // namespace vx
