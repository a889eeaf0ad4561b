// Files as bytes: every call opens, works and closes. Opens never deny other processes access.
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

// Appends at the end of the file, creating it when missing. An empty write still creates it.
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
