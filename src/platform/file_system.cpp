#include "platform/file_system.h"

#include <filesystem>
#include <system_error>

#include "platform/fs_path.h"

namespace vx::platform {
namespace {

namespace fs = std::filesystem;

// Why an entry's type could not be told that concerns that entry alone: the listing goes on.
bool IsEntryOwnFault(const std::error_code& error) {
  return error == std::errc::no_such_file_or_directory ||
         error == std::errc::too_many_symbolic_link_levels ||
         error == std::errc::filename_too_long || error == std::errc::not_a_directory ||
         error == std::errc::permission_denied;
}

}  // namespace

bool PathExists(const std::wstring& path) {
  std::error_code error;
  return fs::exists(FsPath(path), error);
}

bool IsDirectory(const std::wstring& path) {
  std::error_code error;
  return fs::is_directory(FsPath(path), error);
}

bool CreateDirectories(const std::wstring& path) {
  std::error_code error;
  fs::create_directories(FsPath(path), error);
  return !error;
}

bool ListRegularFiles(const std::wstring& folder, std::vector<std::wstring>& names) {
  try {
    std::error_code error;
    fs::directory_iterator entries(FsPath(folder), error);
    if (error) return false;
    for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
      if (error) return false;
      const bool regular = entries->is_regular_file(error);  // follows a symbolic link
      if (error) {
        if (!IsEntryOwnFault(error)) return false;
        error.clear();
        continue;
      }
      if (regular) names.push_back(FromFsPath(entries->path().filename()));
    }
    return !error;
  } catch (...) {
    return false;  // out of memory: the names so far stand
  }
}

}  // namespace vx::platform
