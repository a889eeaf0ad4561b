#include <filesystem>
#include <system_error>

#include "platform/file_copy.h"
#include "platform/fs_path.h"

namespace vx::platform {

bool CopyFileReplacing(const std::wstring& source, const std::wstring& target) {
  // The library refuses a source that is not a regular file and compares st_dev and st_ino,
  // which name the file here, before it replaces the target.
  std::error_code error;
  const bool copied = std::filesystem::copy_file(
      FsPath(source), FsPath(target), std::filesystem::copy_options::overwrite_existing, error);
  return copied && !error;
}

}  // namespace vx::platform
