#include "shell/win32_service/service_data_folder.h"

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

namespace vx::service {
namespace {

// Protected from the parent's entries, inherited by every file and folder inside: SYSTEM and
// Administrators full control, LocalService modify (0x1301bf), Users read and execute.
constexpr wchar_t kFolderRights[] =
    L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;LS)(A;OICI;FRFX;;;BU)";

// The descriptor of those rights, freed with LocalFree; null when it cannot be made.
PSECURITY_DESCRIPTOR MakeFolderDescriptor() {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kFolderRights, SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return nullptr;
  }
  return descriptor;
}

}  // namespace

bool CreateServiceDataFolder(const std::wstring& folder) {
  if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  PSECURITY_DESCRIPTOR descriptor = MakeFolderDescriptor();
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const BOOL made = CreateDirectoryW(folder.c_str(), descriptor ? &attributes : nullptr);
  if (descriptor != nullptr) LocalFree(descriptor);
  return made || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool SetServiceDataFolderRights(const std::wstring& folder) {
  PSECURITY_DESCRIPTOR descriptor = MakeFolderDescriptor();
  if (descriptor == nullptr) return false;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  bool set = false;
  if (GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) && present) {
    std::wstring path = folder;
    set = SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
  }
  LocalFree(descriptor);
  return set;
}

}  // namespace vx::service
