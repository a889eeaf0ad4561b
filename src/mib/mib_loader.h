// Rebuilds the OID name tables from the MIB files that lie directly in the MIB folder.
#pragma once
#include <string>
#include <vector>

namespace vx {

// True for paths whose extension (from the last "." of the last component, a "." followed
// later by a space starting none) is ".mib", ".txt" or ".my" in any letter case.
bool IsMibFile(const std::wstring& path);

// The folder whose MIB files LoadMibFolder and ListMibFiles read; set once at start-up.
void SetMibFolder(std::wstring path);

// Empties the tables and parses every MIB file of the MIB folder in enumeration order, then
// resolves the collected definitions; all under MibTableLock, which also covers the closing
// "MIBs loaded. OID mappings: " log line. Never throws.
void LoadMibFolder();

// Reads one MIB file and parses its bytes; a file that cannot be read adds nothing. The caller
// holds MibTableLock.
void LoadMibFile(const std::wstring& path);

// The MIB files' names (without folder), sorted by UTF-16 code unit on both builds. Never throws.
std::vector<std::wstring> ListMibFiles();

}  // namespace vx
