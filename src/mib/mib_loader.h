// Rebuilds the OID name tables from the MIB files that lie directly in the MIB folder.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vx {

// True for paths whose extension (from the last "." of the last component, a "." followed
// later by a space starting none) is ".mib", ".txt" or ".my" in any letter case.
bool IsMibFile(const std::wstring& path);

// The folder whose MIB files LoadMibFolder and ListMibFiles read; set once at start-up.
void SetMibFolder(std::wstring path);

// Calls visit(fullPath, fileName) for each MIB file directly in the folder (a regular file, a
// symbolic link counting by its target, whose path IsMibFile accepts), in the system's order,
// until visit returns false. The name stays as the folder gave it (on POSIX its bytes, held
// losslessly), so the file opens by that name whatever its encoding. An entry whose type could
// not be told, whatever its name, is passed over when passOver says so and stops the walk
// otherwise. True when the walk reached the end of the folder.
using MibFileVisit =
    std::function<bool(const std::wstring& fullPath, const std::wstring& fileName)>;
bool ForEachMibFile(const std::wstring& folder, bool (*passOver)(platform::EntryType),
                    const MibFileVisit& visit);

// The largest MIB file that is read. The largest real module is a few MB; a larger file (a
// sparse one of many GB costs no disk) is refused by its size, unread, as one file that could
// not be read, rather than taking the memory that the whole load needs.
inline constexpr uint64_t kMaxMibFileBytes = uint64_t{64} << 20;

// What a load read of a MIB file, told right after it was parsed: its bytes, or null when the
// file could not be read (it does not open, or it is larger than kMaxMibFileBytes).
using MibFileRead = std::function<void(const std::wstring& fullPath, const std::string* bytes)>;

// The full paths of the MIB files that a load could not read, in the order met.
using UnreadableMibFiles = std::vector<std::wstring>;

// Empties the tables and parses every MIB file of the MIB folder in enumeration order, then
// resolves the collected definitions; all under MibTableLock, which also covers the closing
// "MIBs loaded. OID mappings: " log line. Tells eachRead, when given, of every file it read or
// could not read, so that a caller needs no second read, and returns those it could not read.
// Never throws.
UnreadableMibFiles LoadMibFolder(const MibFileRead& eachRead = {});

// Reads one MIB file and parses its bytes; a file that cannot be read adds nothing. The caller
// holds MibTableLock.
void LoadMibFile(const std::wstring& path);

// The MIB files' names (without folder), sorted by UTF-16 code unit on both builds. Never throws.
std::vector<std::wstring> ListMibFiles();

}  // namespace vx
