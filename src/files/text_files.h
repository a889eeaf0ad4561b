// The program's only way to touch SNMP.txt, log.txt and config.xml. Every call is synchronous
// and silent on failure; each takes FileLock for its own open-transfer-close.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// "YYYY-MM-DD hh:mm:ss.mmm" of the local time: always 23 characters.
std::wstring FormatTimestamp();
// Appends text, and CR LF after it unless it is empty or already ends in LF.
void AppendLine(const std::wstring& path, std::wstring_view text);
// One event-log line: timestamp, two spaces, message, CR LF, to AppPaths.logPath.
void LogEvent(std::wstring_view message);
std::wstring ReadTextFile(const std::wstring& path);
std::wstring ReadFileTail(const std::wstring& path, uint64_t offset);
void ClearFile(const std::wstring& path);
// Replaces the file's content with text (write rule applied); false when it cannot be opened.
bool ReplaceTextFile(const std::wstring& path, std::wstring_view text);

}  // namespace vx
