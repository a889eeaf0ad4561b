#include <windows.h>

#include <cwctype>

#include "platform/single_instance.h"

namespace vx::platform {

InstanceGuard AcquireInstanceGuard(const std::wstring& dataDir) {
  // A named mutex per data folder, held until the process ends. In the global namespace, so
  // that a service (session 0) and a user's copy (their own session) see each other; the
  // folder's name upper-cased, as Windows compares file names. Backslashes are not allowed in
  // the name past the namespace prefix.
  std::wstring name = L"Global\\Vextral.Instance.";
  for (const wchar_t c : dataDir) {
    name.push_back(c == L'\\' ? L'/' : static_cast<wchar_t>(std::towupper(c)));
  }
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) {
    // Denied: the mutex exists, made by a copy that runs with other rights.
    return GetLastError() == ERROR_ACCESS_DENIED ? InstanceGuard::heldElsewhere
                                                 : InstanceGuard::unavailable;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return InstanceGuard::heldElsewhere;
  }
  return InstanceGuard::acquired;
}

}  // namespace vx::platform
