#include "files/text_files.h"

#include <atomic>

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

// A file's writes fail in runs (a full disk, a folder in its place); each run is told once.
struct FailureRun {
  std::atomic<bool> failing{false};

  // True for the first failure of a run; a success ends the run.
  bool Starts(bool written) {
    if (written) {
      failing.store(false, std::memory_order_relaxed);
      return false;
    }
    return !failing.exchange(true, std::memory_order_relaxed);
  }
};

FailureRun journalRun;
FailureRun eventLogRun;

void Notify(std::wstring_view message) {
  if (const FailureNotice notice = failureNotice.load()) notice(message);
}

}  // namespace

std::wstring FormatTimestamp() {
  // "%04u-%02u-%02u %02u:%02u:%02u.%03u", written out: it is taken twice per trap.
  const platform::LocalTime now = platform::LocalTimeNow();
  std::wstring text;
  text.reserve(23);
  AppendFixedWidthDecimal(now.year % 10000, 4, text);
  text.push_back(L'-');
  AppendFixedWidthDecimal(now.month, 2, text);
  text.push_back(L'-');
  AppendFixedWidthDecimal(now.day, 2, text);
  text.push_back(L' ');
  AppendFixedWidthDecimal(now.hour, 2, text);
  text.push_back(L':');
  AppendFixedWidthDecimal(now.minute, 2, text);
  text.push_back(L':');
  AppendFixedWidthDecimal(now.second, 2, text);
  text.push_back(L'.');
  AppendFixedWidthDecimal(now.milliseconds, 3, text);
  return text;
}

bool AppendLine(const std::wstring& path, std::wstring_view text) {
  std::string bytes = EncodeFileText(text);
  if (!text.empty() && text.back() != L'\n') bytes += "\r\r\n";
  std::lock_guard<std::mutex> hold(FileLock);
  return platform::AppendToFile(path, bytes);
}

void SetEventLogPath(std::wstring path) { eventLogPath = std::move(path); }

void LogEvent(std::wstring_view message) {
  std::wstring line = FormatTimestamp();
  line.reserve(line.size() + 2 + message.size() + 2);
  line += L"  ";
  line += message;
  line += L"\r\n";
  if (eventLogRun.Starts(AppendLine(eventLogPath, line))) Notify(kEventLogFailed);
}

void AppendJournalEntry(const std::wstring& journalPath, std::wstring_view entry) {
  if (!journalRun.Starts(AppendLine(journalPath, entry))) return;
  LogEvent(kJournalFailed);
  Notify(kJournalFailed);
}

bool CreateTextFileIfMissing(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(FileLock);
  return platform::AppendToFile(path, {});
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
