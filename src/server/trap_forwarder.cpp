// Relays every received trap, byte for byte, to the configured address and port.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "config/forwarding_settings.h"
#include "files/text_files.h"
#include "platform/udp_socket.h"
#include "server/server_internal.h"

namespace vx {
namespace {

using platform::Ipv4Endpoint;
using platform::Ipv6Endpoint;

// Forwarding to this host's own trap port would bring every trap back to the receiver, which
// would forward it again without end. Such a destination is never sent to; the event log
// says so once each time the forwarder starts to meet it, not once per datagram.
struct LoopGuard {
  std::mutex lock;  // taken alone, never while another lock is held
  bool known = false;
  ForwardEndpoint destination;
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

// ::1, ::, and any address of this host's interfaces (link-local ones whatever their scope).
// IPv4-mapped addresses never get here: they take the IPv4 path.
bool IsOwnTrapPort(const Ipv6Endpoint& destination) {
  if (destination.port != TrapPort()) return false;
  platform::Ipv6Address loopback{};
  loopback[15] = 1;
  return destination.address == loopback || destination.address == platform::Ipv6Address{} ||
         platform::IsLocalAddress(destination.address);
}

bool IsOwnTrapPort(const ForwardEndpoint& destination) {
  return std::visit([](const auto& endpoint) { return IsOwnTrapPort(endpoint); }, destination);
}

bool SameDestination(const ForwardEndpoint& a, const ForwardEndpoint& b) {
  if (a.index() != b.index()) return false;
  if (const auto* ipv4 = std::get_if<Ipv4Endpoint>(&a)) {
    const Ipv4Endpoint& other = std::get<Ipv4Endpoint>(b);
    return ipv4->address == other.address && ipv4->port == other.port;
  }
  const Ipv6Endpoint& ipv6 = std::get<Ipv6Endpoint>(a);
  const Ipv6Endpoint& other = std::get<Ipv6Endpoint>(b);
  return ipv6.address == other.address && ipv6.scopeId == other.scopeId && ipv6.port == other.port;
}

std::wstring LoopSkippedMessage(const ForwardEndpoint& destination) {
  std::wstring where;
  uint16_t port = 0;
  if (const auto* ipv4 = std::get_if<Ipv4Endpoint>(&destination)) {
    where = platform::Ipv4ToText(ipv4->address);
    port = ipv4->port;
  } else {
    const Ipv6Endpoint& ipv6 = std::get<Ipv6Endpoint>(destination);
    where = L"[";
    platform::AppendIpv6Text(ipv6, where);
    where += L"]";
    port = ipv6.port;
  }
  return L"Forwarding to this host's own trap port (" + where + L":" + std::to_wstring(port) +
         L") is skipped: it would loop.";
}

// Whether this server run has said that the forwarding address is no IP address.
std::atomic<bool> notAddressReported{false};

// Whether the destination loops, and whether this is the first time in a row, when the
// warning is due.
struct LoopCheck {
  bool loops = false;
  bool report = false;
};

LoopCheck CheckLoopingDestination(const ForwardEndpoint& destination) {
  const std::lock_guard<std::mutex> guard(loopGuard.lock);
  const bool same = loopGuard.known && SameDestination(loopGuard.destination, destination);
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

// The destination of the settings; false when the address is neither dotted IPv4 nor IPv6
// text. An IPv4-mapped IPv6 address is sent as the IPv4 address it holds: the IPv6 socket
// takes IPv6 alone.
bool DestinationOf(const ForwardingTarget& target, ForwardEndpoint& destination) {
  const auto port = static_cast<uint16_t>(static_cast<uint32_t>(target.port) & 0xFFFFu);
  Ipv4Endpoint ipv4{0, port};
  if (platform::ParseIpv4(target.ip, ipv4.address)) {
    destination = ipv4;
    return true;
  }
  Ipv6Endpoint ipv6;
  ipv6.port = port;
  if (!platform::ParseIpv6(target.ip, ipv6)) return false;
  if (const std::optional<uint32_t> mapped = platform::MappedIpv4(ipv6.address)) {
    destination = Ipv4Endpoint{*mapped, port};
  } else {
    destination = ipv6;
  }
  return true;
}

// Logged once per server run, with the text as it is read (up to its first NUL), where that is
// not empty: an empty address is a form not yet filled in, not a mistake.
void ReportNotAnAddress(const ForwardingTarget& target, AppendBatch* log,
                        std::wstring_view timestamp) {
  const std::wstring_view text = std::wstring_view(target.ip).substr(0, target.ip.find(L'\0'));
  if (text.empty() || notAddressReported.exchange(true)) return;
  std::wstring line = L"Forwarding address is not an IP address: ";
  line.append(text).append(L".");
  if (log != nullptr) {
    AddEventLine(*log, timestamp, {line});
  } else {
    LogEvent(line);
  }
}

}  // namespace

std::optional<ForwardEndpoint> ForwardingDestination(ForwardingTarget& settings, AppendBatch& log,
                                                     std::wstring_view timestamp) {
  if (!forwardingEnabled.load() || forwardSocket.load() == platform::kInvalidSocket) {
    NoteNotForwarding();
    return std::nullopt;
  }
  CopyForwardingTarget(settings);
  ForwardEndpoint destination;
  if (!DestinationOf(settings, destination)) {
    ReportNotAnAddress(settings, &log, timestamp);
    NoteNotForwarding();
    return std::nullopt;
  }
  const LoopCheck loop = CheckLoopingDestination(destination);
  if (loop.report) AddEventLine(log, timestamp, {LoopSkippedMessage(destination)});
  if (loop.loops) return std::nullopt;
  return destination;
}

void SendForwardedTrap(const uint8_t* data, size_t length, const ForwardEndpoint& destination,
                       AppendBatch& log, std::wstring_view timestamp) {
  const bool sent = std::holds_alternative<Ipv4Endpoint>(destination)
                        ? platform::SendDatagram(forwardSocket.load(), data, length,
                                                 std::get<Ipv4Endpoint>(destination))
                        : platform::SendDatagramIpv6(forwardSocket6.load(), data, length,
                                                     std::get<Ipv6Endpoint>(destination));
  if (!sent) {
    AddEventLine(log, timestamp, {L"Forwarding failed (sendto error)."});
  }
}

void CheckForwardingAtStart() {
  {
    const std::lock_guard<std::mutex> guard(loopGuard.lock);
    loopGuard.known = false;  // the trap port may have changed
    loopGuard.reported = false;
  }
  notAddressReported.store(false);
  if (!forwardingEnabled.load()) return;
  const ForwardingTarget target = CopyForwardingTarget();
  ForwardEndpoint destination;
  if (!DestinationOf(target, destination)) {
    ReportNotAnAddress(target, nullptr, {});
  } else if (CheckLoopingDestination(destination).report) {
    LogEvent(LoopSkippedMessage(destination));
  }
}

}  // namespace vx
