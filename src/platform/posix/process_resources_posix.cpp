#include <filesystem>
#include <system_error>

#include "platform/process_resources.h"

namespace vx::platform {
namespace {

std::optional<size_t> CountEntries(const char* folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return {};
  size_t count = 0;
  for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) return {};
    ++count;
  }
  return count;
}

}  // namespace

// The listing itself holds one descriptor while it counts; that one is included every time.
std::optional<size_t> OpenHandleCount() { return CountEntries("/proc/self/fd"); }
std::optional<size_t> ThreadCount() { return CountEntries("/proc/self/task"); }

}  // namespace vx::platform
