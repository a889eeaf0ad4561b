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

// Guards the three tables below. Held by a MIB reload for the whole reload, by each lookup.
extern std::mutex MibTableLock;
extern std::unordered_map<std::wstring, std::wstring>& OidNameTable;  // numeric OID -> name
extern std::unordered_map<std::wstring, std::wstring>& NameOidTable;  // name -> numeric OID
extern std::unordered_map<std::wstring, MibDefinition>& PendingDefinitions;

OidArcs SplitOid(const std::wstring& oidText);
std::wstring JoinOid(const OidArcs& arcs);
// The caller holds MibTableLock for these three.
bool ResolveName(const std::wstring& name, OidArcs& arcs, int depth);
std::wstring ResolveNameToOid(const std::wstring& name);
void RecordResolvedName(const std::wstring& name, const std::wstring& oidText);

// Take MibTableLock themselves.
std::wstring LookupOidName(const std::wstring& oidText);
int32_t OidMappingCount();

}  // namespace vx
