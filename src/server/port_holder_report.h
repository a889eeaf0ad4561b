// The event-log line that names the program holding a port the server could not bind.
#pragma once
#include <cstdint>
#include <string>

#include "platform/port_holder.h"

namespace vx {

// "UDP 162 is held by process 1234 (snmptrap.exe)."; for the Windows SNMP Trap service the
// line goes on to say how to free the port, for the Vextral service where its journal is.
std::wstring PortHolderMessage(uint16_t port, const platform::PortHolder& holder);
// Where the Vextral service keeps its journal; set once at start-up.
void SetServiceJournalPath(std::wstring path);
// Writes that line for the port when its holder can be found; nothing otherwise.
void LogPortHolder(uint16_t port, bool ipv6Only = false);

}  // namespace vx
