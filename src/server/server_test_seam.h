// For tests only: the program itself always uses UDP 162 and 161.
#pragma once
#include <cstdint>

namespace vx {

// The ports the next StartServer binds (0 lets the system choose, which tests avoid).
void SetServerPortsForTest(uint16_t trapPort, uint16_t agentPort);
// How many datagrams the trap receiver has handled to the end (journal, log line and the
// forwarding attempt) since the process started: lets a test change the settings only once
// the datagrams before the change are done with.
uint64_t HandledTrapCountForTest();

}  // namespace vx
