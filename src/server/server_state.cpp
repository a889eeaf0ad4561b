// The process-wide server state.
#include <mutex>

#include "server/server.h"
#include "server/server_internal.h"

namespace vx {

std::atomic<bool> running{false};
std::atomic<uint64_t> lastTrapTick{0};
std::atomic<platform::UdpSocket> trapSocket{platform::kInvalidSocket};
std::atomic<platform::UdpSocket> agentSocket{platform::kInvalidSocket};
std::atomic<platform::UdpSocket> forwardSocket{platform::kInvalidSocket};
std::atomic<platform::UdpSocket> trapSocket6{platform::kInvalidSocket};
std::atomic<platform::UdpSocket> agentSocket6{platform::kInvalidSocket};
std::atomic<platform::UdpSocket> forwardSocket6{platform::kInvalidSocket};
std::atomic<unsigned> serverRun{0};
void (*ServerStateChanged)(const wchar_t* caption) = nullptr;

namespace {

std::mutex LastTrapLock;
std::wstring lastTrapSource;

}  // namespace

std::wstring CopyLastTrapSource() {
  const std::lock_guard<std::mutex> guard(LastTrapLock);
  return lastTrapSource;
}

void SetLastTrapSource(std::wstring_view source) {
  // Copied into the storage the text already has: a few characters, nothing allocated.
  const std::lock_guard<std::mutex> guard(LastTrapLock);
  lastTrapSource.assign(source);
}

bool AgentSocketValid() { return agentSocket.load() != platform::kInvalidSocket; }

}  // namespace vx
