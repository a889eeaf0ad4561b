#include "shell/win32_service/service_data_folder.h"

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include "platform/win32/unique_win32_handle.h"

namespace vx::service {
namespace {

// Protected from the parent's entries, inherited by every file and folder inside: SYSTEM and
// Administrators full control, LocalService modify (0x1301bf), Users read and execute.
constexpr wchar_t kFolderRights[] =
    L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;LS)(A;OICI;FRFX;;;BU)";

using FolderDescriptor = platform::UniqueLocalMemory<PSECURITY_DESCRIPTOR>;

// The descriptor of those rights; empty when it cannot be made.
FolderDescriptor MakeFolderDescriptor() {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kFolderRights, SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return {};
  }
  return FolderDescriptor(descriptor);
}

}  // namespace

bool CreateServiceDataFolder(const std::wstring& folder) {
  if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const FolderDescriptor descriptor = MakeFolderDescriptor();
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
  return CreateDirectoryW(folder.c_str(), descriptor.valid() ? &attributes : nullptr) ||
         GetLastError() == ERROR_ALREADY_EXISTS;
}

bool SetServiceDataFolderRights(const std::wstring& folder) {
  const FolderDescriptor descriptor = MakeFolderDescriptor();
  if (!descriptor.valid()) return false;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted) || !present) {
    return false;
  }
  std::wstring path = folder;
  return SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                               nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

}  // namespace vx::service
