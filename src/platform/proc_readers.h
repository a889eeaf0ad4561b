// Readers of the Linux /proc texts that the port holder look-up goes through. They are plain
// text readers, built in both builds so that both test them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

// The inodes of the sockets bound to local `port` in a /proc/net/udp or /proc/net/udp6 table,
// unconnected sockets (the receivers, state 07) before connected ones. Lines of any other shape,
// a last line without its line end and sockets without an inode are passed over.
std::vector<uint64_t> SocketInodesOnPort(std::string_view table, uint16_t port);
// The inode of a descriptor whose link reads "socket:[12345]"; empty for any other link.
std::optional<uint64_t> SocketInodeOfLink(std::string_view link);
// A process's name from its /proc comm text (with or without its line end) and its exe link
// (either may be empty when unreadable): comm, which the system cuts to 15 bytes, unless the
// exe link's file name is the same name uncut.
std::string ProcessNameFrom(std::string_view comm, std::string_view exeLink);
// A counter of the "Udp:" rows of a /proc/net/snmp text (a row of names, then a row of values),
// taken modulo 2^32 as the drop counters are; empty when the text holds no such counter.
std::optional<uint32_t> UdpCounterOf(std::string_view snmp, std::string_view name);

}  // namespace vx::platform
