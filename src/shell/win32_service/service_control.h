// Registering the program with the service control manager, and removing it again.
#pragma once
#include <optional>
#include <string>

namespace vx::service {

inline constexpr wchar_t kServiceName[] = L"Vextral";

// Whether this process runs elevated (an administrator's elevated prompt, or SYSTEM).
bool IsElevated();
// Installs the service: automatic start as NT AUTHORITY\LocalService, restarted 10 s after a
// failure, run as "<this program> --service [--data-dir DIR]"; makes its data folder and its
// event source. Returns the exit status, having said what it did or why not.
int InstallService(const std::optional<std::wstring>& dataDir);
// Stops the service (waiting for it to end), removes it and its event source; the data folder
// and its files stay. Returns the exit status, having said what it did or why not.
int UninstallService();

}  // namespace vx::service
