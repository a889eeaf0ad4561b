// The receive loop that both receiver threads run.
#pragma once
#include <atomic>
#include <functional>

#include "platform/udp_socket.h"

namespace vx {

using BatchHandler = std::function<void(const platform::DatagramBatch& batch)>;

// Receives from the socket (read afresh for every call) into the batch, the first datagram
// blocking and the rest of what is queued already without waiting, and hands each batch to the
// handler, until the server run ends or the socket is closed. Other receive failures, an
// oversized datagram among them, are retried after 10 ms without a word.
void RunReceiveLoop(const std::atomic<platform::UdpSocket>& socket, platform::DatagramBatch& batch,
                    unsigned run, const BatchHandler& handle);

}  // namespace vx
