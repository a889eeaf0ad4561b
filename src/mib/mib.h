// The MIB subsystem as the rest of the program sees it: the MIB folder and its load into the OID
// name tables, the lookups of names by OID, the syntaxes that label named numbers, and a copy of
// the tables for tests and benchmarks. Everything else in mib/ is private to the folder.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"

namespace vx {

// ---- The MIB folder and its load.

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
// resolves the collected definitions; all under the tables' lock, which also covers the
// closing "MIBs loaded. OID mappings: " log line. Tells eachRead, when given, of every file it
// read or could not read, so that a caller needs no second read, and returns those it could
// not read. Never throws.
UnreadableMibFiles LoadMibFolder(const MibFileRead& eachRead = {});

// The same load of these files in this order, for a test that needs one fixed order: a folder's
// is the system's.
UnreadableMibFiles LoadMibFiles(const std::vector<std::wstring>& paths);

// The MIB files' names (without folder), sorted by UTF-16 code unit on both builds. Never throws.
std::vector<std::wstring> ListMibFiles();

// ---- Lookups in the tables; each takes the tables' lock.

// The name of the whole OID, exact match, by its numeric text as the tables write it; "" when
// it has none.
std::wstring LookupOidName(const std::wstring& oidText);
// The same by the arcs of a received OID, the name written into name (its storage reused);
// false, with name emptied, when the OID has none.
bool LookupOidName(std::span<const uint64_t> arcs, std::wstring& name);
// The deepest OID along these arcs that has a name: its name into name, and its count of arcs;
// 0, with name emptied, when no prefix has one. The arcs are walked down the OID tree once, one
// step each, however long the OID.
size_t LookupNamedPrefix(std::span<const uint64_t> arcs, std::wstring& name);
// The OIDs that have a name (OidNameTable's size).
int32_t OidMappingCount();

// ---- Counts of work, for tests that compare inputs of different sizes.

// The arcs that the lookups above have read since the process started.
uint64_t OidLookupSteps();
// The characters the MIB file scans have looked through since the process started.
uint64_t ScanSteps();
// The steps resolution has taken since the last load emptied the tables.
uint64_t ResolutionSteps();

// ---- What the tables hold, copied, for tests and benchmarks.

struct MibNameEntry {
  std::wstring oid;      // NameOidTable: the name's numeric OID, "" when it has none
  bool pending = false;  // PendingDefinitions: a definition placed it under parent at arc
  std::wstring parent;
  int32_t arc = -1;
  bool operator==(const MibNameEntry&) const = default;
};

struct MibTables {
  std::map<std::wstring, std::wstring> oidNames;  // OidNameTable: numeric OID -> name
  // Every name that has an OID or a pending definition; a name met only as a parent has none.
  std::map<std::wstring, MibNameEntry> names;
};

// Takes the tables' lock for the copy.
MibTables SnapshotMibTables();

// ---- The named numbers of INTEGER syntaxes, for labels such as "up(1)": a scanner of the
// SYNTAX clauses of OBJECT-TYPEs and of the types that TEXTUAL-CONVENTIONs and type assignments
// define. It is separate from the name load and records nothing into the OID name tables.

struct NamedNumber {
  std::wstring label;
  int64_t number = 0;
};

// What a SYNTAX clause (or a type assignment) says: the type it names, and the numbers that it
// lists in braces after an INTEGER or a type name ("INTEGER { up(1), down(2) }").
struct SyntaxClause {
  std::wstring base;  // "INTEGER", "OCTET STRING", "TruthValue" ...
  std::vector<NamedNumber> numbers;
};

// Object and type names -> their syntax; the first definition of a name stays.
using SyntaxTable = std::unordered_map<std::wstring, SyntaxClause>;

// Adds the syntaxes that one MIB module's bytes define. Comments ("--" to the end of the line)
// and quoted texts count for nothing; MACRO definitions are passed over. Opens no file.
void ScanMibSyntax(std::string_view bytes, SyntaxTable& table);

// The syntax tables of several MIB files, each scanned alone, by the file's path.
using FileSyntaxTables = std::map<std::wstring, SyntaxTable>;
// One table of them all. A name that several files define takes its syntax from the file first
// in path order, as a fixed rule: the result never depends on the order in which the files were
// listed or read (with the usual modules, IF-MIB and IP-MIB come before the older RFC1158-MIB
// and RFC1213-MIB, whose enumerations they replace).
SyntaxTable MergeSyntaxTables(FileSyntaxTables&& files);

// "label(n)" when the syntax of the object (directly, or through the types that it names, at
// most 16 deep) lists value; "" otherwise.
std::wstring NamedNumberLabel(const SyntaxTable& table, const std::wstring& objectName,
                              int64_t value);

}  // namespace vx
