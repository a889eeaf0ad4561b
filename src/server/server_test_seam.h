// For tests only: the program itself always uses UDP 162 and 161.
#pragma once
#include <cstdint>

namespace vx {

// The ports the next StartServer binds (0 lets the system choose, which tests avoid).
void SetServerPortsForTest(uint16_t trapPort, uint16_t agentPort);

}  // namespace vx
