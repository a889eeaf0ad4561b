#include <windows.h>
#include <tlhelp32.h>

#include "platform/process_resources.h"
#include "platform/win32/unique_win32_handle.h"

namespace vx::platform {

std::optional<size_t> OpenHandleCount() {
  DWORD count = 0;
  // Wine answers 0, which no real process has: unknown.
  if (!GetProcessHandleCount(GetCurrentProcess(), &count) || count == 0) return {};
  return static_cast<size_t>(count);
}

std::optional<size_t> ThreadCount() {
  const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot.valid()) return {};
  const DWORD self = GetCurrentProcessId();
  size_t count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more;
       more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == self) ++count;
  }
  return count;
}

}  // namespace vx::platform
