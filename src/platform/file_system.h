// Files as bytes: every call opens, works and closes. Opens never deny other processes access,
// never wait (a FIFO or a device in a file's place is a file that cannot be opened) and use
// only regular files.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

extern const wchar_t kPathSeparator;

// The per-user local application-data folder ("" when it cannot be determined).
std::wstring LocalAppDataFolder();
// The machine's application-data folder, for a program that runs for every user (a service):
// %ProgramData% on Windows, /var/lib on POSIX.
std::wstring SharedAppDataFolder();

bool PathExists(const std::wstring& path);
bool IsDirectory(const std::wstring& path);
// Creates the folder and any missing parents.
bool CreateDirectories(const std::wstring& path);
// Whether this process may create and remove files in the folder.
bool CanWriteInFolder(const std::wstring& path);

// An entry of a folder listing by its type, a symbolic link counting by its target.
enum class EntryType {
  kRegularFile,
  kOther,        // a folder, a device, a socket ...
  kGone,         // no longer there since it was listed, or a link that leads nowhere
  kUnknownType,  // there, but of a type the system cannot report
  kUnreachable,  // not to be looked at: a link loop, a name too long, no right to look
  kUnreadable,   // its type could not be told for any other reason
};
using EntryVisit = std::function<bool(const std::wstring& name, EntryType type)>;

// Calls visit with the name and type of each entry directly in the folder, in the system's
// order, until visit returns false. False when the folder cannot be opened, the listing fails or
// visit stopped it (or threw: nothing thrown leaves).
bool ForEachFolderEntry(const std::wstring& folder, const EntryVisit& visit);

// Removes the file (a symbolic link itself, not its target). True when it is no longer there,
// also when it was gone already.
bool RemoveFile(const std::wstring& path);

// Why a file could not be opened for appending: kPassing for a condition that may pass by
// itself (a full disk, a quota, an I/O error, a resource busy for now), kLasting for any
// other (no permission, a folder or a device in its place ...).
enum class OpenFailure { kNone, kPassing, kLasting };
// Opens the file for appending, creating it when missing, and closes it again unchanged.
OpenFailure CreateFileForAppending(const std::wstring& path);

// Appends at the end of the file, creating it when missing; an empty write still creates it.
// Whole or not at all: after a failed or short write the file is cut back to its size before.
bool AppendToFile(const std::wstring& path, std::string_view bytes);
// Empties (or creates) the file, then writes the bytes.
bool WriteFileTruncated(const std::wstring& path, std::string_view bytes);
// The whole file; false when it cannot be opened.
bool ReadWholeFile(const std::wstring& path, std::string& out);
// The bytes from offset to the end, or from 0 when offset lies past the end; false when the
// file cannot be opened.
bool ReadFileFromOffset(const std::wstring& path, uint64_t offset, std::string& out);
// At most length bytes from offset (fewer where the file ends sooner, none when offset lies
// past the end); false when the file cannot be opened.
bool ReadFileRange(const std::wstring& path, uint64_t offset, uint64_t length, std::string& out);
std::optional<uint64_t> FileSize(const std::wstring& path);

// A file read once from its start, a piece at a time, for a reader that holds no more than that.
// Unlike the opens above it takes what the user names, a pipe or a device included (and waits
// for its bytes), or standard input. A regular file is read up to the size it had at the open,
// so that one that grows meanwhile still ends.
enum class PieceRead { complete, cannotOpen, readFailed, stopped };
// Each piece (at most buffer's size, at least one byte) handed to piece, in order, until the end
// or until piece returns false (stopped). buffer is the caller's storage for the pieces.
using PieceVisit = std::function<bool(std::string_view piece)>;
PieceRead ReadInPieces(const std::wstring& path, bool standardInput, std::string& buffer,
                       const PieceVisit& piece);

// What tells one file from another on the machine: a file renamed away and a new one put in its
// place differ, the same file emptied or grown does not.
struct FileIdentity {
  uint64_t volume = 0;  // the volume's serial number (the device on POSIX)
  uint64_t index = 0;   // the file's index on the volume (the inode)
  bool operator==(const FileIdentity&) const = default;
};
struct FileStatus {
  uint64_t size = 0;
  FileIdentity identity;
};
// Size and identity together, of one and the same file; nullopt when it cannot be opened.
std::optional<FileStatus> FileStatusOf(const std::wstring& path);

// The ways of using a path whose failure a message explains.
enum class PathUse {
  kList,           // list the folder
  kRead,           // open the file for reading
  kAppend,         // open the file for appending, creating it when missing
  kCreateFolder,   // create the folder and its missing parents
  kWriteInFolder,  // create and remove files in the folder
};
// Why that use of the path fails, in the system's words ("Permission denied"); empty when it
// now succeeds. It tries the use again, so it makes what that use would have made.
std::wstring WhyPathFails(const std::wstring& path, PathUse use);
// The message, then ": " and WhyPathFails(path, use) when that says anything.
std::wstring WithReason(std::wstring message, const std::wstring& path, PathUse use);

// True when this process runs as root (Windows: never) and the folder belongs to another
// user: files that root makes there would be out of that user's reach.
bool IsRootInAnotherUsersFolder(const std::wstring& folder);

}  // namespace vx::platform
