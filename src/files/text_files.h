// How the running program writes and reads SNMP.txt, log.txt and config.xml (the export, which
// runs beside a receiver in a process of its own, reads the journal by itself). Every call is
// synchronous; each takes FileLock for its own open-transfer-close. An append is whole or not
// at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace vx {

// "YYYY-MM-DD hh:mm:ss.mmm" of the local time: always kTimestampLength characters.
inline constexpr size_t kTimestampLength = 23;
std::wstring FormatTimestamp();
// The same text appended to out.
void AppendTimestamp(std::wstring& out);
// Where LogEvent writes: the data folder's log.txt, set once at start-up before any thread.
void SetEventLogPath(std::wstring path);
// One event-log line: timestamp, two spaces, message, CR LF, to the event-log path; or only the
// message to the event sink, when one is set.
void LogEvent(std::wstring_view message);
// Where LogEvent's messages go instead of the event log, for a mode of the program that leaves
// the data folder untouched and shows what it did itself (a check of a MIB folder). The server's
// batched lines (AppendEventLines) never go there. None by default; nullptr ends it. Set it
// while no other thread logs.
using EventSink = void (*)(std::wstring_view message);
void SetEventSink(EventSink sink);
// Opens the file for appending and writes nothing: created when missing, kept as it is
// otherwise. Says why when it cannot be opened so.
platform::OpenFailure CreateTextFileIfMissing(const std::wstring& path);
std::wstring ReadTextFile(const std::wstring& path);
std::wstring ReadFileTail(const std::wstring& path, uint64_t offset);
// At most length of the file's bytes from offset, as stored, in out (its storage reused); false
// when the file cannot be opened. FileLock is held for this one read and nothing else.
bool ReadFileSlice(const std::wstring& path, uint64_t offset, uint64_t length, std::string& out);
void ClearFile(const std::wstring& path);
// Replaces the file's content with text (write rule applied); false unless it was opened and
// all of it written. SaveConfig logs "Config saved." only when this is true.
bool ReplaceTextFile(const std::wstring& path, std::wstring_view text);

// Texts gathered for one append to one file: their bytes as stored, where each ends, and, once
// appended, which of them are in the file. Cleared batches keep their storage, so one batch
// reused for every append stops allocating once it has grown.
struct AppendBatch {
  std::string bytes;
  std::vector<size_t> ends;  // the end of each text in bytes
  std::vector<char> stored;  // set by AppendBatchTo: non-zero for each text that is in the file
};
void ClearAppendBatch(AppendBatch& batch);
// Ends a text that the caller composed straight into batch.bytes by file_encoding.h's write
// rule, since the last text's end.
void EndAddedText(AppendBatch& batch);
// Adds one event-log line as LogEvent writes it, stamped with timestamp; the message is its
// pieces one after the other.
void AddEventLine(AppendBatch& batch, std::wstring_view timestamp,
                  std::initializer_list<std::wstring_view> message);
// Appends all texts of the batch with one open-append-close under FileLock (whole or not at
// all). When that fails (and leaves nothing) each text is appended once more on its own, so that
// each one ends up in the file exactly when an append of its own would have put it there.
void AppendBatchTo(const std::wstring& path, AppendBatch& batch);
// A batch of event-log lines appended to the event-log path; its failures are told as
// LogEvent's are (one notice per run).
void AppendEventLines(AppendBatch& lines);
// The result of one journal entry of an appended batch, taken in entry order. The first failure
// after a success (or since the start) adds the journal's failure line to lines, stamped with
// timestamp, where the entry's own lines go, and is told through the failure notice; the
// success that ends such a run adds the line that says how many entries the run lost
// ("Journal writing resumed; ...") there and tells it too.
void NoteJournalEntryResult(bool stored, AppendBatch& lines, std::wstring_view timestamp);

// Where a program with a console also shows the failures that the event log may be unable to
// hold: the journal's, and the event log's own (a run of them once, as for the journal). None
// is set by default; set it before any thread of the server runs.
using FailureNotice = void (*)(std::wstring_view message);
void SetFailureNotice(FailureNotice notice);

}  // namespace vx
