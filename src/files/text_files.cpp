#include "files/text_files.h"

#include <atomic>
#include <cstdint>

#include "common/decimal.h"
#include "files/file_encoding.h"
#include "files/file_lock.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace vx {

std::mutex FileLock;

namespace {

constexpr std::wstring_view kJournalFailed =
    L"Journal write failed: SNMP.txt could not be written.";
constexpr std::wstring_view kEventLogFailed =
    L"Event log write failed: log.txt could not be written.";

std::wstring eventLogPath;
std::atomic<FailureNotice> failureNotice{nullptr};
std::atomic<EventSink> eventSink{nullptr};

// A file's writes fail in runs (a full disk, a folder in its place); each run is told once,
// and the journal's end too, with the count of what it lost.
struct FailureRun {
  std::atomic<bool> failing{false};
  std::atomic<uint64_t> failed{0};  // writes that failed in the current run

  // What one write's result changes: a failure may start a run, a success may end one.
  struct Change {
    bool starts = false;
    uint64_t endedAfter = 0;  // the failed writes of the run a success ended; 0 for none
  };

  Change Note(bool written) {
    if (written) {
      if (!failing.exchange(false, std::memory_order_relaxed)) return {};
      return {false, failed.exchange(0, std::memory_order_relaxed)};
    }
    failed.fetch_add(1, std::memory_order_relaxed);
    return {!failing.exchange(true, std::memory_order_relaxed), 0};
  }
  bool Starts(bool written) { return Note(written).starts; }
};

FailureRun journalRun;
FailureRun eventLogRun;

void Notify(std::wstring_view message) {
  if (const FailureNotice notice = failureNotice.load()) notice(message);
}

std::wstring JournalResumedMessage(uint64_t lost) {
  std::wstring message = L"Journal writing resumed; ";
  AppendUnsignedDecimal(lost, message);
  message += L" entries could not be written.";
  return message;
}

// An event-log line as stored: timestamp, two spaces, the message, CR LF.
void AppendEventLineBytes(std::wstring_view timestamp,
                          std::initializer_list<std::wstring_view> message, std::string& bytes) {
  AppendFileBytes(timestamp, bytes);
  bytes += "  ";
  for (const std::wstring_view piece : message) AppendFileBytes(piece, bytes);
  bytes += "\r\r\n";
}

// One open-append-close under FileLock.
bool AppendBytes(const std::wstring& path, std::string_view bytes) {
  std::lock_guard<std::mutex> hold(FileLock);
  return platform::AppendToFile(path, bytes);
}

}  // namespace

void AppendTimestamp(std::wstring& text) {
  // "%04u-%02u-%02u %02u:%02u:%02u.%03u", written out: it is taken for every trap. The local
  // date and time of the second are worked out once per second and thread, the milliseconds
  // come from the clock.
  constexpr size_t kSecondLength = kTimestampLength - 3;  // "YYYY-MM-DD hh:mm:ss."
  struct SecondText {
    int64_t second = INT64_MIN;
    wchar_t text[kSecondLength] = {};
  };
  thread_local SecondText last;
  const platform::WallTime now = platform::WallTimeNow();
  if (now.second != last.second) {
    const platform::LocalTime local = platform::LocalTimeOf(now.second);
    std::wstring date;
    date.reserve(kSecondLength);
    AppendFixedWidthDecimal(local.year % 10000, 4, date);
    date.push_back(L'-');
    AppendFixedWidthDecimal(local.month, 2, date);
    date.push_back(L'-');
    AppendFixedWidthDecimal(local.day, 2, date);
    date.push_back(L' ');
    AppendFixedWidthDecimal(local.hour, 2, date);
    date.push_back(L':');
    AppendFixedWidthDecimal(local.minute, 2, date);
    date.push_back(L':');
    AppendFixedWidthDecimal(local.second, 2, date);
    date.push_back(L'.');
    date.copy(last.text, kSecondLength);
    last.second = now.second;
  }
  text.append(last.text, kSecondLength);
  AppendFixedWidthDecimal(now.milliseconds, 3, text);
}

std::wstring FormatTimestamp() {
  std::wstring text;
  text.reserve(kTimestampLength);
  AppendTimestamp(text);
  return text;
}

void SetEventLogPath(std::wstring path) { eventLogPath = std::move(path); }

void SetEventSink(EventSink sink) { eventSink.store(sink); }

void LogEvent(std::wstring_view message) {
  if (const EventSink sink = eventSink.load()) {
    sink(message);
    return;
  }
  std::string bytes;
  AppendEventLineBytes(FormatTimestamp(), {message}, bytes);
  if (eventLogRun.Starts(AppendBytes(eventLogPath, bytes))) Notify(kEventLogFailed);
}

void ClearAppendBatch(AppendBatch& batch) {
  batch.bytes.clear();
  batch.ends.clear();
  batch.stored.clear();
}

void EndAddedText(AppendBatch& batch) { batch.ends.push_back(batch.bytes.size()); }

void AddEventLine(AppendBatch& batch, std::wstring_view timestamp,
                  std::initializer_list<std::wstring_view> message) {
  AppendEventLineBytes(timestamp, message, batch.bytes);
  batch.ends.push_back(batch.bytes.size());
}

void AppendBatchTo(const std::wstring& path, AppendBatch& batch) {
  const bool whole = AppendBytes(path, batch.bytes);
  batch.stored.assign(batch.ends.size(), whole ? 1 : 0);
  if (whole) return;
  // The failed append was cut back; one append per text, as they would have come one by one,
  // keeps each that fits (a disk that fills up) and only those.
  const std::string_view bytes(batch.bytes);
  size_t start = 0;
  for (size_t i = 0; i < batch.ends.size(); ++i) {
    batch.stored[i] = AppendBytes(path, bytes.substr(start, batch.ends[i] - start)) ? 1 : 0;
    start = batch.ends[i];
  }
}

void AppendEventLines(AppendBatch& lines) {
  AppendBatchTo(eventLogPath, lines);
  for (const char stored : lines.stored) {
    if (eventLogRun.Starts(stored != 0)) Notify(kEventLogFailed);
  }
}

void NoteJournalEntryResult(bool stored, AppendBatch& lines, std::wstring_view timestamp) {
  const FailureRun::Change change = journalRun.Note(stored);
  if (change.endedAfter != 0) {
    const std::wstring resumed = JournalResumedMessage(change.endedAfter);
    AddEventLine(lines, timestamp, {resumed});
    Notify(resumed);
  }
  if (!change.starts) return;
  AddEventLine(lines, timestamp, {kJournalFailed});
  Notify(kJournalFailed);
}

platform::OpenFailure CreateTextFileIfMissing(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(FileLock);
  return platform::CreateFileForAppending(path);
}

void SetFailureNotice(FailureNotice notice) { failureNotice.store(notice); }

std::wstring ReadTextFile(const std::wstring& path) {
  std::string bytes;
  {
    std::lock_guard<std::mutex> hold(FileLock);
    if (!platform::ReadWholeFile(path, bytes)) return {};
  }
  return DecodeFileText(bytes);
}

std::wstring ReadFileTail(const std::wstring& path, uint64_t offset) {
  std::string bytes;
  {
    std::lock_guard<std::mutex> hold(FileLock);
    if (!platform::ReadFileFromOffset(path, offset, bytes)) return {};
  }
  return DecodeTailBytes(bytes);
}

bool ReadFileSlice(const std::wstring& path, uint64_t offset, uint64_t length, std::string& out) {
  std::lock_guard<std::mutex> hold(FileLock);
  return platform::ReadFileRange(path, offset, length, out);
}

void ClearFile(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(FileLock);
  platform::WriteFileTruncated(path, {});
}

bool ReplaceTextFile(const std::wstring& path, std::wstring_view text) {
  const std::string bytes = EncodeFileText(text);
  std::lock_guard<std::mutex> hold(FileLock);
  return platform::WriteFileTruncated(path, bytes);
}

}  // namespace vx
