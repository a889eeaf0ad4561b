#include <windows.h>

#include <cwctype>

#include "platform/single_instance.h"
#include "platform/win32/unique_win32_handle.h"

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
  UniqueKernelHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
  if (!mutex.valid()) {
    // Denied: the mutex exists, made by a copy that runs with other rights.
    return GetLastError() == ERROR_ACCESS_DENIED ? InstanceGuard::heldElsewhere
                                                 : InstanceGuard::unavailable;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) return InstanceGuard::heldElsewhere;
  mutex.release();  // The mutex stays open, and the data folder taken, for the life of the process.
  return InstanceGuard::acquired;
}

}  // namespace vx::platform
