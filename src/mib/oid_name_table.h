// The OID name tables, their lock and name resolution.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vx {

// A name placed as one arc under a named parent; usable when valid and arc >= 0.
struct MibDefinition {
  std::wstring parent;
  int32_t arc = -1;
  bool valid = false;
};

using OidArcs = std::vector<int32_t>;

// Guards the tables below. Held by a MIB reload for the whole reload, by each lookup.
extern std::mutex MibTableLock;
extern std::unordered_map<std::wstring, std::wstring>& OidNameTable;  // numeric OID -> name
extern std::unordered_map<std::wstring, std::wstring>& NameOidTable;  // name -> numeric OID
extern std::unordered_map<std::wstring, MibDefinition>& PendingDefinitions;
// The names of PendingDefinitions (its keys, which stay in place) in the order they were first
// stored: file order, then line order. The resolution pass follows it rather than the hash
// map's order, which is not the same on the two builds (16- and 32-bit wchar_t hash
// differently). The two are emptied together, by ClearMibTables.
extern std::vector<const std::wstring*>& PendingOrder;

// The caller holds MibTableLock for these two.
// Empties PendingDefinitions (with PendingOrder), then NameOidTable, then OidNameTable.
void ClearMibTables();
// Stores name's definition, replacing an earlier one; a new name joins the end of PendingOrder.
void StorePendingDefinition(const std::wstring& name, MibDefinition definition);

OidArcs SplitOid(const std::wstring& oidText);
std::wstring JoinOid(const OidArcs& arcs);
// The caller holds MibTableLock for these four.
bool ResolveName(const std::wstring& name, OidArcs& arcs, int depth);
std::wstring ResolveNameToOid(const std::wstring& name);
void RecordResolvedName(const std::wstring& name, const std::wstring& oidText);
// The resolution pass: records every pending definition that resolves, in the order the
// definitions were first stored (PendingOrder).
void ResolvePendingDefinitions();

// Take MibTableLock themselves.
std::wstring LookupOidName(const std::wstring& oidText);
int32_t OidMappingCount();

}  // namespace vx
