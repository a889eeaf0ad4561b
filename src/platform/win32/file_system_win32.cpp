#include <windows.h>
#include <shlobj.h>

#include <climits>
#include <string>

#include "platform/file_system.h"
#include "platform/fs_path.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/unique_win32_handle.h"

namespace vx::platform {

const wchar_t kPathSeparator = L'\\';

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Keeps the handle only for a file on disk: a pipe, a console or a device in a file's place
// counts as a file that cannot be opened.
UniqueFileHandle OpenDiskFile(const std::wstring& path, DWORD access, DWORD disposition) {
  UniqueFileHandle file(CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.valid() && GetFileType(file.get()) != FILE_TYPE_DISK) return {};
  return file;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 1u << 30 ? 1u << 30 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Appends up to limit bytes from the handle's position, stopping early at the end.
bool ReadRest(HANDLE file, uint64_t limit, std::string& out) {
  char chunk[65536];
  while (limit > 0) {
    const DWORD want = limit < sizeof chunk ? static_cast<DWORD>(limit) : DWORD{sizeof chunk};
    DWORD got = 0;
    if (!ReadFile(file, chunk, want, &got, nullptr)) return false;
    if (got == 0) return true;
    out.append(chunk, got);
    limit -= got;
  }
  return true;
}

// The bytes from start (as the file's size at the open says: from 0 past the end when
// wrapToStart, nothing otherwise), at most limit of them.
bool ReadFrom(const std::wstring& path, uint64_t start, uint64_t limit, bool wrapToStart,
              std::string& out) {
  out.clear();
  const UniqueFileHandle file = OpenDiskFile(path, GENERIC_READ, OPEN_EXISTING);
  if (!file.valid()) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return false;
  const auto total = static_cast<uint64_t>(size.QuadPart);
  if (start > total) start = wrapToStart ? 0 : total;
  const uint64_t left = total - start;
  // The size at the open is what a growing file has at least: one allocation for most reads.
  out.reserve(static_cast<size_t>(left < limit ? left : limit));
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(start);
  return SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN) &&
         ReadRest(file.get(), limit, out);
}

// The append handle cannot move the end of the file back; a second handle with write access
// can.
void CutBack(const std::wstring& path, LARGE_INTEGER size) {
  const UniqueFileHandle file = OpenDiskFile(path, GENERIC_WRITE, OPEN_EXISTING);
  if (file.valid() && SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN)) {
    SetEndOfFile(file.get());
  }
}

}  // namespace

std::filesystem::path FsPath(const std::wstring& path) { return {path}; }

std::wstring FromFsPath(const std::filesystem::path& path) { return path.native(); }

std::wstring LocalAppDataFolder() {
  wchar_t folder[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder);
  return std::wstring(folder);
}

std::wstring SharedAppDataFolder() {
  wchar_t folder[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, folder);
  return std::wstring(folder);
}

bool CanWriteInFolder(const std::wstring& path) {
  // Windows has no question for this that covers every reason; making a file there answers it.
  // The name is this process's own, and the file goes with its handle.
  if (!IsDirectory(path)) return false;
  const std::wstring probe =
      path + L"\\~vextral-write-check-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  const UniqueFileHandle file(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                          nullptr));
  return file.valid() || GetLastError() == ERROR_FILE_EXISTS;
}

OpenFailure CreateFileForAppending(const std::wstring& path) {
  const UniqueFileHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, kShareAll, nullptr,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    switch (GetLastError()) {
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL:
      case ERROR_NOT_ENOUGH_QUOTA:
      case ERROR_IO_DEVICE:
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION:
        return OpenFailure::kPassing;
      default:
        return OpenFailure::kLasting;
    }
  }
  return GetFileType(file.get()) == FILE_TYPE_DISK ? OpenFailure::kNone : OpenFailure::kLasting;
}

namespace {

// The system's text for the calling thread's last error.
std::wstring LastErrorText() { return SystemErrorText(GetLastError()); }

// Why CreateFileW fails for the path with this access and disposition; empty when it opens.
std::wstring WhyOpenFails(const std::wstring& path, DWORD access, DWORD disposition, DWORD flags) {
  const UniqueFileHandle file(
      CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr));
  return file.valid() ? std::wstring() : LastErrorText();
}

}  // namespace

std::wstring WhyPathFails(const std::wstring& path, PathUse use) {
  switch (use) {
    case PathUse::kList:
      return WhyOpenFails(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    case PathUse::kRead:
      return WhyOpenFails(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    case PathUse::kAppend:
      return WhyOpenFails(path, FILE_APPEND_DATA, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    case PathUse::kCreateFolder:
      if (CreateDirectories(path)) return {};
      CreateDirectoryW(path.c_str(), nullptr);  // for its error: the parents' is the same
      return LastErrorText();
    case PathUse::kWriteInFolder:
      return CanWriteInFolder(path) ? std::wstring() : LastErrorText();
  }
  return {};
}

bool IsRootInAnotherUsersFolder(const std::wstring&) { return false; }

bool AppendToFile(const std::wstring& path, std::string_view bytes) {
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the current end, whoever
  // else writes. Reading the attributes gives the size to cut back to.
  UniqueFileHandle file = OpenDiskFile(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, OPEN_ALWAYS);
  if (!file.valid()) return false;
  LARGE_INTEGER before{};
  if (!GetFileSizeEx(file.get(), &before)) return false;
  const bool ok = WriteAll(file.get(), bytes);
  // Closed before the cut back, which opens the file a second time.
  file.reset();
  // FileLock keeps the program's other writers out, so nothing was appended meanwhile.
  if (!ok) CutBack(path, before);
  return ok;
}

bool WriteFileTruncated(const std::wstring& path, std::string_view bytes) {
  const UniqueFileHandle file = OpenDiskFile(path, GENERIC_WRITE, CREATE_ALWAYS);
  return file.valid() && WriteAll(file.get(), bytes);
}

bool ReadWholeFile(const std::wstring& path, std::string& out) {
  return ReadFileFromOffset(path, 0, out);
}

bool ReadFileFromOffset(const std::wstring& path, uint64_t offset, std::string& out) {
  return ReadFrom(path, offset, UINT64_MAX, true, out);
}

bool ReadFileRange(const std::wstring& path, uint64_t offset, uint64_t length, std::string& out) {
  return ReadFrom(path, offset, length, false, out);
}

PieceRead ReadInPieces(const std::wstring& path, bool standardInput, std::string& buffer,
                       const PieceVisit& piece) {
  // Standard input stays open: it is the process's, not this call's.
  UniqueFileHandle opened;
  if (!standardInput) {
    opened.reset(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  const HANDLE file = standardInput ? GetStdHandle(STD_INPUT_HANDLE) : opened.get();
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return PieceRead::cannotOpen;
  PieceRead result = PieceRead::complete;
  uint64_t left = UINT64_MAX;
  LARGE_INTEGER size{};
  if (GetFileType(file) == FILE_TYPE_DISK) {
    if (GetFileSizeEx(file, &size)) {
      left = static_cast<uint64_t>(size.QuadPart);
    } else {
      result = PieceRead::cannotOpen;  // a folder, among others
    }
  }
  const DWORD most = buffer.size() > 1u << 30 ? 1u << 30 : static_cast<DWORD>(buffer.size());
  while (result == PieceRead::complete && left > 0 && most > 0) {
    const DWORD want = left < most ? static_cast<DWORD>(left) : most;
    DWORD got = 0;
    if (!ReadFile(file, buffer.data(), want, &got, nullptr)) {
      // A pipe whose writer has gone has ended.
      if (GetLastError() != ERROR_BROKEN_PIPE) result = PieceRead::readFailed;
      break;
    }
    if (got == 0) break;
    left -= got;
    if (!piece(std::string_view(buffer.data(), got))) result = PieceRead::stopped;
  }
  return result;
}

std::optional<uint64_t> FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info)) return std::nullopt;
  return (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

std::optional<FileStatus> FileStatusOf(const std::wstring& path) {
  // No access asked for: the attributes only, so that nobody's reads, writes or renames wait.
  const UniqueFileHandle file = OpenDiskFile(path, 0, OPEN_EXISTING);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  FileStatus status;
  status.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  status.identity.volume = info.dwVolumeSerialNumber;
  status.identity.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return status;
}

}  // namespace vx::platform
