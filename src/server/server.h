// The server's shared state and its start and stop. StartServer and StopServer run on the GUI
// thread only (the headless entry's main thread in the native build).
#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/udp_socket.h"

namespace vx {

// True from just before the receiver threads start until StopServer begins.
extern std::atomic<bool> running;
// Tick (milliseconds) of the last datagram on the trap port; 0 = none since start-up.
extern std::atomic<uint64_t> lastTrapTick;
// "a.b.c.d:port" of that datagram's sender, copied whole under its lock; empty until one came.
std::wstring CopyLastTrapSource();
// Whether the UDP 161 socket is currently open.
bool AgentSocketValid();

// Where the trap receiver appends its entries: the data folder's SNMP.txt, set at start-up.
void SetJournalPath(std::wstring path);

void StartServer();
void StopServer();

// Why the last StartServer could not bind the trap port (kNone when it could, or when it
// ended before trying).
platform::BindFault TrapBindFault();

// The datagrams that the system dropped before they reached the trap socket, over every server
// run of this process, as far as the readings told them (Linux: the socket's own count; Windows:
// UDP receive errors on all ports); empty when the system never gave a reading.
std::optional<uint64_t> DroppedTrapsWhileRunning();

// Answered by the main window: sets the Start/Stop button's caption and repaints the lamp.
// Called on the GUI thread after every successful start ("Stop server") and every stop
// ("Start server"); null where there is no window.
extern void (*ServerStateChanged)(const wchar_t* caption);

}  // namespace vx
