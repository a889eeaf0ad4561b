// For tests only, in the server's test build (VEXTRAL_TEST_SEAMS): the program itself always
// uses UDP 162 and 161 and is never held.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vx {

// The ports the next StartServer binds (0 lets the system choose, which tests avoid).
void SetServerPortsForTest(uint16_t trapPort, uint16_t agentPort);
// The receive queue that the next StartServer asks for on the trap port; 0 restores the
// program's own size. A small one lets a test overflow it.
void SetTrapReceiveBufferForTest(size_t bytes);
// Makes the server treat the host as having IPv6 (1) or not (0); -1 asks the system again.
void SetIpv6AvailableForTest(int available);
// The clock by which the trap receiver decides that a minute has passed since it last read the
// drop count (milliseconds, like TickCount64); null restores the real one.
void SetDropClockForTest(uint64_t (*now)());
// How long the stop lets the trap receiver handle what is queued before it counts the rest as
// discarded (0: counts at once); kStopDrainMs restores the program's own.
void SetStopDrainLimitForTest(unsigned milliseconds);
// How many datagrams the trap receiver has handled to the end (journal, log line and the
// forwarding attempt) since the process started: lets a test change the settings only once
// the datagrams before the change are done with.
uint64_t HandledTrapCountForTest();
// How many batches it has handled to the end since the process started.
uint64_t HandledTrapBatchCountForTest();

// Holds the trap receiver where it has begun handling `datagramsBegun` datagrams since its
// server start: before its next receive (0: before the first), or between two datagrams of a
// batch. It waits there until the hold is moved or lifted, or the
// server stops. So a test can queue a burst that the receiver then takes in batches, or begin a
// stop in the middle of a batch. kNoTrapReceiverHold lifts the hold.
inline constexpr size_t kNoTrapReceiverHold = SIZE_MAX;
void HoldTrapReceiverForTest(size_t datagramsBegun);
// The count at which the trap receiver waits at the hold now; kNoTrapReceiverHold when it does
// not wait.
size_t TrapReceiverHeldAtForTest();

}  // namespace vx
