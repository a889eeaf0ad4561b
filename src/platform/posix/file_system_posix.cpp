#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/file_system.h"
#include "platform/fs_path.h"
#include "platform/posix/unique_fd.h"
#include "platform/text_codec.h"

namespace vx::platform {

const wchar_t kPathSeparator = L'/';

namespace {

// Opens without waiting (a FIFO would block until its other end opens) and keeps the
// descriptor only for a regular file; none otherwise. info holds the file's state at the open.
UniqueFd OpenRegularFile(const std::wstring& path, int flags, struct stat& info) {
  UniqueFd fd(::open(PathBytes(path).c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Appends at most limit bytes from the descriptor's position to out, stopping early at the end:
// straight into out for the size the file had when opened (one copy fewer than through a chunk,
// and no regrowth), then on in chunks for whatever it gained since.
bool ReadRest(int fd, uint64_t expected, uint64_t limit, std::string& out) {
  const uint64_t direct = expected < limit ? expected : limit;
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(direct));
  size_t have = start;
  while (have < out.size()) {
    const ssize_t got = ::read(fd, out.data() + have, out.size() - have);
    if (got < 0) {
      if (errno == EINTR) continue;
      out.resize(have);
      return false;
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  const bool shorter = have < out.size();
  out.resize(have);
  if (shorter) return true;
  limit -= direct;
  char chunk[65536];
  while (limit > 0) {
    const size_t want = limit < sizeof chunk ? static_cast<size_t>(limit) : sizeof chunk;
    const ssize_t got = ::read(fd, chunk, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    out.append(chunk, static_cast<size_t>(got));
    limit -= static_cast<uint64_t>(got);
  }
  return true;
}

// The bytes from start (as the file's size at the open says: from 0 past the end when
// wrapToStart, nothing otherwise), at most limit of them.
bool ReadFrom(const std::wstring& path, uint64_t start, uint64_t limit, bool wrapToStart,
              std::string& out) {
  out.clear();
  struct stat info {};
  const UniqueFd fd = OpenRegularFile(path, O_RDONLY, info);
  if (!fd.valid()) return false;
  const auto size = static_cast<uint64_t>(info.st_size);
  if (start > size) start = wrapToStart ? 0 : size;
  return ::lseek(fd.get(), static_cast<off_t>(start), SEEK_SET) >= 0 &&
         ReadRest(fd.get(), size - start, limit, out);
}

}  // namespace

std::filesystem::path FsPath(const std::wstring& path) { return {PathBytes(path)}; }

std::wstring FromFsPath(const std::filesystem::path& path) { return PathFromBytes(path.native()); }

std::wstring LocalAppDataFolder() {
  // The XDG data folder stands in for Windows' local application data.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return PathFromBytes(xdg);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return PathFromBytes(home) + L"/.local/share";
  return L"";
}

std::wstring SharedAppDataFolder() { return L"/var/lib"; }

bool CanWriteInFolder(const std::wstring& path) {
  // Asks the system rather than trusting the mode bits: this also answers for a read-only
  // mount and for a process whose rights override the bits.
  return IsDirectory(path) &&
         ::faccessat(AT_FDCWD, PathBytes(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

OpenFailure CreateFileForAppending(const std::wstring& path) {
  struct stat info {};
  if (OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, info).valid()) return OpenFailure::kNone;
  switch (errno) {
    case ENOSPC:
    case EDQUOT:
    case EIO:
    case EAGAIN:
      return OpenFailure::kPassing;
    default:
      return OpenFailure::kLasting;
  }
}

namespace {

// The system's text for an error number; strerror's texts are ASCII.
std::wstring ErrorText(int error) {
  const char* text = std::strerror(error);
  return std::wstring(text, text + std::strlen(text));
}

// Why a file of this path cannot be opened with the flags: as OpenRegularFile opens it.
std::wstring WhyOpenFails(const std::string& path, int flags) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return ErrorText(EISDIR);
    if (!S_ISREG(info.st_mode)) return L"not a regular file";
  }
  const UniqueFd fd(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666));
  return fd.valid() ? std::wstring() : ErrorText(errno);
}

}  // namespace

std::wstring WhyPathFails(const std::wstring& path, PathUse use) {
  const std::string bytes = PathBytes(path);
  switch (use) {
    case PathUse::kList: {
      const UniqueFd fd(::open(bytes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      return fd.valid() ? std::wstring() : ErrorText(errno);
    }
    case PathUse::kRead:
      return WhyOpenFails(bytes, O_RDONLY);
    case PathUse::kAppend:
      return WhyOpenFails(bytes, O_WRONLY | O_APPEND | O_CREAT);
    case PathUse::kCreateFolder: {
      std::error_code error;
      std::filesystem::create_directories(FsPath(path), error);
      return error ? ErrorText(error.value()) : std::wstring();
    }
    case PathUse::kWriteInFolder:
      return ::faccessat(AT_FDCWD, bytes.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? std::wstring()
                                                                                : ErrorText(errno);
  }
  return {};
}

bool IsRootInAnotherUsersFolder(const std::wstring& folder) {
  struct stat info {};
  return ::geteuid() == 0 && ::stat(PathBytes(folder).c_str(), &info) == 0 && info.st_uid != 0;
}

bool AppendToFile(const std::wstring& path, std::string_view bytes) {
  struct stat info {};
  const UniqueFd fd = OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, info);
  if (!fd.valid()) return false;
  const bool ok = WriteAll(fd.get(), bytes);
  // FileLock keeps the program's other writers out, so the size at the open is the size before.
  // Should the cut itself fail there is nothing left to try; the result says "not written".
  if (!ok && ::ftruncate(fd.get(), info.st_size) != 0) {
  }
  return ok;
}

bool WriteFileTruncated(const std::wstring& path, std::string_view bytes) {
  struct stat info {};
  const UniqueFd fd = OpenRegularFile(path, O_WRONLY | O_TRUNC | O_CREAT, info);
  return fd.valid() && WriteAll(fd.get(), bytes);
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
  UniqueFd opened;
  if (!standardInput) opened.reset(::open(PathBytes(path).c_str(), O_RDONLY | O_CLOEXEC));
  const int fd = standardInput ? STDIN_FILENO : opened.get();
  if (fd < 0) return PieceRead::cannotOpen;
  struct stat info {};
  PieceRead result = PieceRead::complete;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) result = PieceRead::cannotOpen;
  uint64_t left = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : UINT64_MAX;
  while (result == PieceRead::complete && left > 0 && !buffer.empty()) {
    const size_t want = left < buffer.size() ? static_cast<size_t>(left) : buffer.size();
    const ssize_t got = ::read(fd, buffer.data(), want);
    if (got < 0) {
      if (errno != EINTR) result = PieceRead::readFailed;
      continue;
    }
    if (got == 0) break;
    left -= static_cast<uint64_t>(got);
    if (!piece(std::string_view(buffer.data(), static_cast<size_t>(got)))) {
      result = PieceRead::stopped;
    }
  }
  return result;
}

std::optional<uint64_t> FileSize(const std::wstring& path) {
  struct stat info {};
  if (::stat(PathBytes(path).c_str(), &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

std::optional<FileStatus> FileStatusOf(const std::wstring& path) {
  struct stat info {};
  if (::stat(PathBytes(path).c_str(), &info) != 0) return std::nullopt;
  FileStatus status;
  status.size = static_cast<uint64_t>(info.st_size);
  status.identity.volume = static_cast<uint64_t>(info.st_dev);
  status.identity.index = static_cast<uint64_t>(info.st_ino);
  return status;
}

}  // namespace vx::platform
