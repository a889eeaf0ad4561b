// Files as bytes: every call opens, works and closes. Opens never deny other processes access,
// never wait (a FIFO or a device in a file's place is a file that cannot be opened) and use
// only regular files.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

extern const wchar_t kPathSeparator;

// The per-user local application-data folder ("" when it cannot be determined).
std::wstring LocalAppDataFolder();

bool PathExists(const std::wstring& path);
bool IsDirectory(const std::wstring& path);
// Creates the folder and any missing parents.
bool CreateDirectories(const std::wstring& path);
// Whether this process may create and remove files in the folder.
bool CanWriteInFolder(const std::wstring& path);
// The names of the regular files (symbolic links count by their target) directly in the
// folder, in the system's order. An entry whose type cannot be told for a reason of its own
// (gone since it was listed, a dangling link or a link loop, a name too long) is passed over;
// false only when the folder cannot be opened or the listing itself fails, with the names found
// until then in names.
bool ListRegularFiles(const std::wstring& folder, std::vector<std::wstring>& names);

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
std::optional<uint64_t> FileSize(const std::wstring& path);

}  // namespace vx::platform
