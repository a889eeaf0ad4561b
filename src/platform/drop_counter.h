// How many datagrams the system dropped before a receiver could take them: the only sign of
// a storm that overflowed the receive queue, since dropped traps never reach the program.
#pragma once
#include <cstdint>

#include "platform/udp_socket.h"

namespace vx::platform {

// What a reading counts.
enum class DropScope {
  kSocket,    // the datagrams this socket turned away (Linux: its full receive queue)
  kAllPorts,  // every UDP datagram the system could not deliver, on any port (Windows, which
              // keeps no count per socket)
};

// A reading of a counter that only grows and wraps at 2^32, as the systems keep it: drops
// between two readings are the difference taken in 32 bits.
struct DropReading {
  bool known = false;  // false when the system refused to say
  uint32_t count = 0;
  // Linux counts a datagram refused for a bad UDP checksum among the socket's drops as well:
  // the namespace's count of those (UdpInCsumErrors), so that they are not told as a full
  // queue. The same kind of counter; unknown on Windows.
  bool checksumErrorsKnown = false;
  uint32_t checksumErrors = 0;
};

// The scope of ReadDropCount on this system.
DropScope DropCountScope();
// Linux: the socket's own drop count (SO_MEMINFO, SK_MEMINFO_DROPS) and the checksum errors of
// /proc/net/snmp; Windows: the system's UDP
// receive errors (GetUdpStatistics, dwInErrors), for which the socket is not needed.
DropReading ReadDropCount(UdpSocket socket);

}  // namespace vx::platform
