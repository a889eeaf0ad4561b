// The seam of server_test_seam.h and the hooks the server reads it by, built into the server's
// test build only (VEXTRAL_TEST_SEAMS).
#include "server/server_test_seam.h"

#include <atomic>
#include <thread>

#include "server/server_internal.h"

namespace vx {

namespace {

std::atomic<uint16_t> trapPort{kTrapPort};
std::atomic<uint16_t> agentPort{kAgentPort};

std::atomic<size_t> testReceiveBuffer{0};
std::atomic<int> testIpv6Available{-1};

std::atomic<unsigned> stopDrainMs{kStopDrainMs};

// The clock of the drop readings; null for the program's own tick.
std::atomic<uint64_t (*)()> dropClock{nullptr};

// Where a test holds the receiver (a count of datagrams begun in the run), if anywhere.
std::atomic<size_t> holdAt{kNoTrapReceiverHold};
std::atomic<size_t> heldAt{kNoTrapReceiverHold};

std::atomic<uint64_t> handledTraps{0};
std::atomic<uint64_t> handledBatches{0};

}  // namespace

uint16_t TrapPort() { return trapPort.load(); }
uint16_t AgentPort() { return agentPort.load(); }

size_t TestReceiveBuffer() { return testReceiveBuffer.load(); }

int TestIpv6Available() { return testIpv6Available.load(); }

unsigned StopDrainLimitMs() { return stopDrainMs.load(); }

uint64_t DropClockNow() {
  const auto clock = dropClock.load();
  return clock != nullptr ? clock() : platform::TickCount64();
}

// It yields rather than sleeps, so that a benchmark that lets it go does not time a sleep.
// Only the IPv4 receiver is held: the tests' traps come over IPv4.
void HoldIfAskedForTest(size_t begun, unsigned run, platform::AddressFamily family) {
  if (family != platform::AddressFamily::kIpv4 || holdAt.load() != begun) return;
  heldAt.store(begun);
  while (holdAt.load() == begun && KeepRunning(run)) std::this_thread::yield();
  heldAt.store(kNoTrapReceiverHold);
}

void NoteHandledBatch(size_t count) {
  handledTraps.fetch_add(count, std::memory_order_release);
  handledBatches.fetch_add(1, std::memory_order_release);
}

void SetServerPortsForTest(uint16_t trap, uint16_t agent) {
  trapPort.store(trap);
  agentPort.store(agent);
}

void SetTrapReceiveBufferForTest(size_t bytes) { testReceiveBuffer.store(bytes); }

void SetIpv6AvailableForTest(int available) { testIpv6Available.store(available); }

void SetDropClockForTest(uint64_t (*now)()) { dropClock.store(now); }

void SetStopDrainLimitForTest(unsigned milliseconds) { stopDrainMs.store(milliseconds); }

uint64_t HandledTrapCountForTest() { return handledTraps.load(std::memory_order_acquire); }

uint64_t HandledTrapBatchCountForTest() { return handledBatches.load(std::memory_order_acquire); }

void HoldTrapReceiverForTest(size_t datagramsBegun) { holdAt.store(datagramsBegun); }

size_t TrapReceiverHeldAtForTest() { return heldAt.load(); }

}  // namespace vx
