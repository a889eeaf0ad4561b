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
      // An empty result after the stop began is the wake-up of the stop, not a datagram.
      if (result.length == 0 && !KeepRunning(run)) break;
      handle(batch);
      continue;
    }
    if (result.status == ReceiveStatus::kStopped || !KeepRunning(run)) break;
    platform::SleepMilliseconds(10);
  }
}

}  // namespace vx
