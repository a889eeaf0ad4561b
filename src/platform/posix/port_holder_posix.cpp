// The holder of a UDP port on Linux: the socket's inode from the kernel's UDP tables, then the
// process that has a descriptor on that inode.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "platform/port_holder.h"
#include "platform/proc_readers.h"
#include "platform/text_codec.h"

namespace vx::platform {
namespace {

// A whole /proc file (they claim a size of 0, so it is read to its end); empty when unreadable.
std::string ReadProcText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Where a symbolic link points; empty when it cannot be read.
std::string LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return {};
  return std::string(target, static_cast<size_t>(length));
}

std::optional<uint32_t> ProcessIdOf(const std::string& name) {
  uint32_t id = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
  if (name.empty() || error != std::errc() || end != name.data() + name.size()) return {};
  return id;
}

// The process that has a descriptor on each of the inodes, among the processes whose
// descriptors this one may read: another user's are refused to an ordinary process, and such a
// process is passed over.
std::map<uint64_t, uint32_t> OwnersOf(const std::vector<uint64_t>& inodes) {
  std::map<uint64_t, uint32_t> owners;
  const std::filesystem::directory_iterator end;
  std::error_code error;
  for (std::filesystem::directory_iterator process("/proc", error);
       !error && process != end && owners.size() < inodes.size(); process.increment(error)) {
    const std::string name = process->path().filename().string();
    const std::optional<uint32_t> id = ProcessIdOf(name);
    if (!id) continue;
    std::error_code fdError;
    for (std::filesystem::directory_iterator fd("/proc/" + name + "/fd", fdError);
         !fdError && fd != end; fd.increment(fdError)) {
      const std::optional<uint64_t> inode = SocketInodeOfLink(LinkTarget(fd->path().string()));
      if (inode && std::find(inodes.begin(), inodes.end(), *inode) != inodes.end()) {
        owners.emplace(*inode, *id);
      }
    }
  }
  return owners;
}

std::wstring ProcessName(uint32_t id) {
  const std::string folder = "/proc/" + std::to_string(id);
  const std::string name =
      ProcessNameFrom(ReadProcText(folder + "/comm"), LinkTarget(folder + "/exe"));
  std::wstring wide;
  if (name.empty() || DecodeUtf8Strict(name, wide)) return wide;
  return DecodeAnsi(name);
}

}  // namespace

std::optional<PortHolder> FindUdpPortHolder(uint16_t port, bool ipv6Only) {
  std::vector<uint64_t> inodes;
  if (!ipv6Only) inodes = SocketInodesOnPort(ReadProcText("/proc/net/udp"), port);
  const std::vector<uint64_t> ipv6 = SocketInodesOnPort(ReadProcText("/proc/net/udp6"), port);
  inodes.insert(inodes.end(), ipv6.begin(), ipv6.end());
  if (inodes.empty()) return {};
  const std::map<uint64_t, uint32_t> owners = OwnersOf(inodes);
  for (const uint64_t inode : inodes) {
    const auto owner = owners.find(inode);
    if (owner == owners.end()) continue;
    PortHolder holder{owner->second, ProcessName(owner->second)};
    // A process that ended meanwhile has no name left, and holds the port no longer.
    if (!holder.imageName.empty()) return holder;
  }
  return {};
}

}  // namespace vx::platform
