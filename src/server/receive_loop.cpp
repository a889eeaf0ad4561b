#include "server/receive_loop.h"

#include "platform/clock.h"
#include "server/server_internal.h"

namespace vx {

void RunReceiveLoop(const std::atomic<platform::UdpSocket>& socket, platform::DatagramBatch& batch,
                    unsigned run, const BatchHandler& handle) {
  using platform::ReceiveStatus;
  while (KeepRunning(run)) {
    const platform::ReceiveResult result = platform::ReceiveDatagramBatch(socket.load(), batch);
    if (result.status == ReceiveStatus::kDatagram) {
      // Even after the stop began: the stop's wake-up is kStopped, so this is a datagram,
      // taken out of the queue, that must not be lost.
      handle(batch);
      continue;
    }
    if (result.status == ReceiveStatus::kStopped || !KeepRunning(run)) break;
    platform::SleepMilliseconds(10);
  }
}

}  // namespace vx
