// Relays every received trap, byte for byte, to the configured address and port.
#include <mutex>
#include <optional>
#include <string>

#include "config/forwarding_settings.h"
#include "files/text_files.h"
#include "platform/udp_socket.h"
#include "server/server_internal.h"

namespace vx {
namespace {

using platform::Ipv4Endpoint;

// Forwarding to this host's own trap port would bring every trap back to the receiver, which
// would forward it again without end. Such a destination is never sent to; the event log
// says so once each time the forwarder starts to meet it, not once per datagram.
struct LoopGuard {
  std::mutex lock;  // taken alone, never while another lock is held
  bool known = false;
  Ipv4Endpoint destination;
  bool loops = false;
  bool reported = false;
};
LoopGuard loopGuard;

bool IsLoopbackAddress(uint32_t address) { return (address >> 24) == 127; }

bool IsOwnTrapPort(Ipv4Endpoint destination) {
  if (destination.port != TrapPort()) return false;
  return IsLoopbackAddress(destination.address) || destination.address == platform::kAnyAddress ||
         platform::IsLocalAddress(destination.address);
}

std::wstring LoopSkippedMessage(Ipv4Endpoint destination) {
  return L"Forwarding to this host's own trap port (" + platform::Ipv4ToText(destination.address) +
         L":" + std::to_wstring(destination.port) + L") is skipped: it would loop.";
}

// Whether the destination loops, and whether this is the first time in a row, when the
// warning is due.
struct LoopCheck {
  bool loops = false;
  bool report = false;
};

LoopCheck CheckLoopingDestination(Ipv4Endpoint destination) {
  const std::lock_guard<std::mutex> guard(loopGuard.lock);
  const bool same = loopGuard.known && loopGuard.destination.address == destination.address &&
                    loopGuard.destination.port == destination.port;
  if (!same) {
    loopGuard.known = true;
    loopGuard.destination = destination;
    loopGuard.loops = IsOwnTrapPort(destination);
    loopGuard.reported = false;
  }
  const LoopCheck check{loopGuard.loops, loopGuard.loops && !loopGuard.reported};
  if (check.loops) loopGuard.reported = true;
  return check;
}

// Forwarding is off or impossible: a looping destination met afterwards is reported again.
void NoteNotForwarding() {
  const std::lock_guard<std::mutex> guard(loopGuard.lock);
  loopGuard.reported = false;
}

// The destination of the settings; false when the address is not dotted IPv4.
bool DestinationOf(const ForwardingTarget& target, Ipv4Endpoint& destination) {
  destination.port = static_cast<uint16_t>(static_cast<uint32_t>(target.port) & 0xFFFFu);
  return platform::ParseIpv4(target.ip, destination.address);
}

}  // namespace

std::optional<Ipv4Endpoint> ForwardingDestination(ForwardingTarget& settings, AppendBatch& log,
                                                  std::wstring_view timestamp) {
  if (!forwardingEnabled.load() || forwardSocket.load() == platform::kInvalidSocket) {
    NoteNotForwarding();
    return std::nullopt;
  }
  CopyForwardingTarget(settings);
  Ipv4Endpoint destination;
  if (!DestinationOf(settings, destination)) {
    NoteNotForwarding();
    return std::nullopt;
  }
  const LoopCheck loop = CheckLoopingDestination(destination);
  if (loop.report) AddEventLine(log, timestamp, {LoopSkippedMessage(destination)});
  if (loop.loops) return std::nullopt;
  return destination;
}

void SendForwardedTrap(const uint8_t* data, size_t length, Ipv4Endpoint destination,
                       AppendBatch& log, std::wstring_view timestamp) {
  if (!platform::SendDatagram(forwardSocket.load(), data, length, destination)) {
    AddEventLine(log, timestamp, {L"Forwarding failed (sendto error)."});
  }
}

void CheckForwardingAtStart() {
  {
    const std::lock_guard<std::mutex> guard(loopGuard.lock);
    loopGuard.known = false;  // the trap port may have changed
    loopGuard.reported = false;
  }
  Ipv4Endpoint destination;
  if (forwardingEnabled.load() && DestinationOf(CopyForwardingTarget(), destination) &&
      CheckLoopingDestination(destination).report) {
    LogEvent(LoopSkippedMessage(destination));
  }
}

}  // namespace vx
