// The program's only way to touch SNMP.txt, log.txt and config.xml. Every call is synchronous;
// each takes FileLock for its own open-transfer-close. An append is whole or not at all.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// "YYYY-MM-DD hh:mm:ss.mmm" of the local time: always 23 characters.
std::wstring FormatTimestamp();
// Appends text, and CR LF after it unless it is empty or already ends in LF; false (and the
// file as it was) when it cannot be opened or written whole.
bool AppendLine(const std::wstring& path, std::wstring_view text);
// Where LogEvent writes: the data folder's log.txt, set once at start-up before any thread.
void SetEventLogPath(std::wstring path);
// One event-log line: timestamp, two spaces, message, CR LF, to the event-log path.
void LogEvent(std::wstring_view message);
// One entry appended to the journal at journalPath. The first failure after a success (or
// since the start) is reported once, through LogEvent and the failure notice.
void AppendJournalEntry(const std::wstring& journalPath, std::wstring_view entry);
// Opens the file for appending and writes nothing: created when missing, kept as it is
// otherwise. False when it cannot be opened so.
bool CreateTextFileIfMissing(const std::wstring& path);
std::wstring ReadTextFile(const std::wstring& path);
std::wstring ReadFileTail(const std::wstring& path, uint64_t offset);
void ClearFile(const std::wstring& path);
// Replaces the file's content with text (write rule applied); false unless it was opened and
// all of it written. SaveConfig logs "Config saved." only when this is true.
bool ReplaceTextFile(const std::wstring& path, std::wstring_view text);

// Where a program with a console also shows the failures that the event log may be unable to
// hold: the journal's, and the event log's own (a run of them once, as for the journal). None
// is set by default; set it before any thread of the server runs.
using FailureNotice = void (*)(std::wstring_view message);
void SetFailureNotice(FailureNotice notice);

}  // namespace vx
