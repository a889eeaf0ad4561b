#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>

#include "files/text_files.h"
#include "mib/mib.h"
#include "mib/mib_internal.h"
#include "mib/mib_store_internal.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace vx {

namespace {

std::wstring mibFolder;

// Reading passes over an entry that is gone or cannot be looked at, as not a MIB file.
bool ReadingPassesOver(platform::EntryType type) {
  return type == platform::EntryType::kGone || type == platform::EntryType::kUnreachable;
}

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Where a character sorts among UTF-16 code units. With 16-bit wchar_t that is the unit itself;
// with 32-bit wchar_t, a character past U+FFFF (a surrogate pair, D800..DBFF first) sorts
// after U+D7FF and before U+E000, as its first unit would.
uint32_t Utf16SortWeight(wchar_t c) {
  const auto value = static_cast<uint32_t>(c);
  if constexpr (sizeof(wchar_t) > 2) {
    if (value >= 0xE000 && value <= 0xFFFF) return value + 0x110000;
  }
  return value;
}

bool Utf16Less(const std::wstring& a, const std::wstring& b) {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](wchar_t x, wchar_t y) { return Utf16SortWeight(x) < Utf16SortWeight(y); });
}

}  // namespace

void SetMibFolder(std::wstring path) { mibFolder = std::move(path); }

bool ForEachMibFile(const std::wstring& folder, bool (*passOver)(platform::EntryType),
                    const MibFileVisit& visit) {
  return platform::ForEachFolderEntry(
      folder, [&](const std::wstring& name, platform::EntryType type) {
        if (type != platform::EntryType::kRegularFile) {
          return type == platform::EntryType::kOther || passOver(type);
        }
        const std::wstring fullPath = folder + platform::kPathSeparator + name;
        return !IsMibFile(fullPath) || visit(fullPath, name);
      });
}

bool IsMibFile(const std::wstring& path) {
  size_t extension = std::wstring::npos;
  for (size_t i = 0; i < path.size() && path[i] != L'\0'; ++i) {
    if (IsPathSeparator(path[i]) || path[i] == L' ') {
      extension = std::wstring::npos;
    } else if (path[i] == L'.') {
      extension = i;
    }
  }
  if (extension == std::wstring::npos) return false;
  std::wstring lowered;
  for (size_t i = extension; i < path.size() && path[i] != L'\0'; ++i) {
    const wchar_t c = path[i];
    lowered.push_back(c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c);
  }
  return lowered == L".mib" || lowered == L".txt" || lowered == L".my";
}

namespace {

// The size is asked first, so that a huge file is not read at all; the read is bounded as well,
// for a file that grew in between.
bool ReadMibFile(const std::wstring& path, std::string& bytes) {
  const std::optional<uint64_t> size = platform::FileSize(path);
  if (size && *size > kMaxMibFileBytes) {
    bytes.clear();
    return false;
  }
  return platform::ReadFileRange(path, 0, kMaxMibFileBytes + 1, bytes) &&
         bytes.size() <= kMaxMibFileBytes;
}

// bytes is the caller's buffer, so that one load reads every file into the same storage.
// False when the file could not be read.
bool LoadMibFileInto(const std::wstring& path, std::string& bytes, const MibFileRead& eachRead) {
  const bool read = ReadMibFile(path, bytes);
  if (read) ParseMibBytes(bytes);
  if (eachRead) eachRead(path, read ? &bytes : nullptr);
  return read;
}

}  // namespace

namespace {

// The load itself, of the files that walk passes to its visit, in that order.
UnreadableMibFiles LoadWalkedFiles(const std::function<bool(const MibFileVisit&)>& walk,
                                   const MibFileRead& eachRead) {
  UnreadableMibFiles unreadable;
  std::lock_guard<std::mutex> lock(MibTableLock);
  ClearMibTables();
  try {
    std::string bytes;
    const bool complete = walk([&](const std::wstring& fullPath, const std::wstring&) {
      if (!LoadMibFileInto(fullPath, bytes, eachRead)) unreadable.push_back(fullPath);
      return true;
    });
    if (complete) ResolvePendingDefinitions();
  } catch (...) {
    // The tables keep what was stored before the error; the count below says how much.
  }
  LogEvent(L"MIBs loaded. OID mappings: " +
           std::to_wstring(static_cast<int32_t>(Store().namedOids)));
  return unreadable;
}

}  // namespace

UnreadableMibFiles LoadMibFolder(const MibFileRead& eachRead) {
  return LoadWalkedFiles(
      [](const MibFileVisit& visit) { return ForEachMibFile(mibFolder, ReadingPassesOver, visit); },
      eachRead);
}

UnreadableMibFiles LoadMibFiles(const std::vector<std::wstring>& paths) {
  return LoadWalkedFiles(
      [&](const MibFileVisit& visit) {
        for (const std::wstring& path : paths) visit(path, path);
        return true;
      },
      {});
}

std::vector<std::wstring> ListMibFiles() {
  std::vector<std::wstring> names;
  try {
    ForEachMibFile(mibFolder, ReadingPassesOver,
                   [&](const std::wstring&, const std::wstring& fileName) {
                     names.push_back(platform::DisplayPath(fileName));
                     return true;
                   });
  } catch (...) {
    // The names gathered so far are still listed.
  }
  std::sort(names.begin(), names.end(), Utf16Less);
  return names;
}

}  // namespace vx
