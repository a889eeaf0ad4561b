#include <windows.h>

#include "platform/file_copy.h"
#include "platform/win32/unique_win32_handle.h"

namespace vx::platform {
namespace {

// A file is the same file when its volume and its index on that volume are: two paths (other
// drive letters, "..", links) may name it. The C runtime's st_ino is always 0 here, so it
// cannot tell.
struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool regular = false;  // a file on disk, not a folder or a device
};

bool Identify(const std::wstring& path, FileIdentity& identity) {
  // No data access, and folders open too, so that whatever holds the name can be looked at.
  const UniqueFileHandle file(
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return false;
  identity.volume = info.dwVolumeSerialNumber;
  identity.indexHigh = info.nFileIndexHigh;
  identity.indexLow = info.nFileIndexLow;
  identity.regular = GetFileType(file.get()) == FILE_TYPE_DISK &&
                     (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return true;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

}  // namespace

bool CopyFileReplacing(const std::wstring& source, const std::wstring& target) {
  FileIdentity from;
  if (!Identify(source, from) || !from.regular) return false;
  FileIdentity to;
  if (Identify(target, to) && SameFile(from, to)) return false;
  return CopyFileW(source.c_str(), target.c_str(), FALSE) != 0;
}

}  // namespace vx::platform
