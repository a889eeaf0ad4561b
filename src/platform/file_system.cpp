#include "platform/file_system.h"

#include <filesystem>
#include <system_error>

namespace vx::platform {

bool PathExists(const std::wstring& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(path), error);
}

bool IsDirectory(const std::wstring& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(path), error);
}

bool CreateDirectories(const std::wstring& path) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path), error);
  return !error;
}

}  // namespace vx::platform
