#include "server/receive_loop.h"

#include "platform/clock.h"
#include "server/server_internal.h"

namespace vx {

void RunReceiveLoop(const std::atomic<platform::UdpSocket>& socket, uint8_t* buffer,
                    size_t capacity, unsigned run, const DatagramHandler& handle) {
  using platform::ReceiveStatus;
  while (KeepRunning(run)) {
    const platform::ReceiveResult result =
        platform::ReceiveDatagram(socket.load(), buffer, capacity);
    if (result.status == ReceiveStatus::kDatagram) {
      // An empty result after the stop began is the wake-up of the stop, not a datagram.
      if (result.length == 0 && !KeepRunning(run)) break;
      handle(buffer, result.length, result.sender);
      continue;
    }
    if (result.status == ReceiveStatus::kStopped || !KeepRunning(run)) break;
    platform::SleepMilliseconds(10);
  }
}

}  // namespace vx
