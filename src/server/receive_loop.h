// The receive loop that both receiver threads run.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/udp_socket.h"

namespace vx {

using DatagramHandler =
    std::function<void(const uint8_t* data, size_t length, platform::Ipv4Endpoint sender)>;

// Receives from the socket (read afresh for every call) into the buffer and hands each
// datagram to the handler, until the server run ends or the socket is closed. Other receive
// failures, an oversized datagram among them, are retried after 10 ms without a word.
void RunReceiveLoop(const std::atomic<platform::UdpSocket>& socket, uint8_t* buffer,
                    size_t capacity, unsigned run, const DatagramHandler& handle);

}  // namespace vx
