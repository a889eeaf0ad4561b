// The OID name tables, their lock and name resolution.
//
// The tables are one compact store (mib_store.h): OIDs are held as arcs in a tree, names once
// in an arena, both found through flat hash indexes. OidNameTable, NameOidTable and
// PendingDefinitions are views of that store that read and write like maps of text, for
// whoever needs the text form; the loader and the lookup use the store directly.
#pragma once
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mib/oid_text.h"
#include "mib/table_views.h"

namespace vx {

// Guards the tables below. Held by a MIB reload for the whole reload, by each lookup.
extern std::mutex MibTableLock;
extern OidNameView& OidNameTable;  // numeric OID -> name
extern NameOidView& NameOidTable;  // name -> numeric OID
extern PendingDefinitionView& PendingDefinitions;
// The names of PendingDefinitions in the order they were first stored: file order, then line
// order. The resolution pass follows it. Emptied with PendingDefinitions.
extern PendingOrderView& PendingOrder;

// The caller holds MibTableLock for these two.
// Empties PendingDefinitions (with PendingOrder), then NameOidTable, then OidNameTable.
void ClearMibTables();
// Stores name's definition, replacing an earlier one; a new name joins the end of PendingOrder.
void StorePendingDefinition(const std::wstring& name, MibDefinition definition);

// SplitOid and JoinOid: oid_text.h. The caller holds MibTableLock for these four.
bool ResolveName(const std::wstring& name, OidArcs& arcs, int depth);
std::wstring ResolveNameToOid(const std::wstring& name);
void RecordResolvedName(const std::wstring& name, const std::wstring& oidText);
// The resolution pass: records every pending definition that resolves, in the order the
// definitions were first stored (PendingOrder).
void ResolvePendingDefinitions();

// Take MibTableLock themselves. A lookup is by the whole OID, exact match.
std::wstring LookupOidName(const std::wstring& oidText);
// The same by the arcs of a received OID, the name written into name (its storage reused);
// false, with name emptied, when the OID has none.
bool LookupOidName(std::span<const uint64_t> arcs, std::wstring& name);
int32_t OidMappingCount();
// The deepest OID along these arcs that has a name: its name into name, and its count of arcs;
// 0, with name emptied, when no prefix has one. The arcs are walked down the OID tree once, one
// step each, however long the OID.
size_t LookupNamedPrefix(std::span<const uint64_t> arcs, std::wstring& name);
// The arcs that the lookups above have read since the process started: a measure of their work
// for tests.
uint64_t OidLookupSteps();

// The steps resolution has taken since the tables were last cleared: a measure of its work
// for tests that compare inputs of different sizes.
uint64_t ResolutionSteps();

// ---- For the parser, which holds MibTableLock. Names in bytes are ASCII.

void StorePendingDefinition(std::wstring_view name, std::wstring_view parent, int32_t arc);
void StorePendingDefinition(std::string_view name, std::string_view parent, int32_t arc);
void RecordResolvedName(std::wstring_view name, std::span<const int32_t> arcs);
// The arcs of name appended to arcs; false, arcs untouched, when it does not resolve.
bool AppendResolvedArcs(std::wstring_view name, OidArcs& arcs);
bool AppendResolvedArcs(std::string_view name, OidArcs& arcs);

}  // namespace vx
