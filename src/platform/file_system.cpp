#include "platform/file_system.h"

#include <filesystem>
#include <system_error>

#include "platform/fs_path.h"

namespace vx::platform {
namespace {

namespace fs = std::filesystem;

EntryType TypeOf(const fs::directory_entry& entry) {
  std::error_code error;
  const bool regular = entry.is_regular_file(error);  // follows a symbolic link
  if (!error) return regular ? EntryType::kRegularFile : EntryType::kOther;
  if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
    return EntryType::kGone;
  }
  if (error == std::errc::value_too_large) return EntryType::kUnknownType;
  if (error == std::errc::too_many_symbolic_link_levels || error == std::errc::filename_too_long ||
      error == std::errc::permission_denied) {
    return EntryType::kUnreachable;
  }
  return EntryType::kUnreadable;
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

bool ForEachFolderEntry(const std::wstring& folder, const EntryVisit& visit) {
  try {
    std::error_code error;
    fs::directory_iterator entries(FsPath(folder), error);
    if (error) return false;
    for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
      if (error) return false;
      if (!visit(FromFsPath(entries->path().filename()), TypeOf(*entries))) return false;
    }
    return !error;
  } catch (...) {
    return false;  // out of memory, in the listing or in visit
  }
}

std::wstring WithReason(std::wstring message, const std::wstring& path, PathUse use) {
  const std::wstring reason = WhyPathFails(path, use);
  if (!reason.empty()) message += L": " + reason;
  return message;
}

bool RemoveFile(const std::wstring& path) {
  std::error_code error;
  fs::remove(FsPath(path), error);
  return !error;
}

}  // namespace vx::platform
