// Between the loader, the parser and the tables: private to mib/. The tables themselves are one
// compact store (mib_store_internal.h); resolution is in resolve_id.cpp.
#pragma once
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>

#include "mib/oid_text_internal.h"

namespace vx {

// Guards the tables. Held by a MIB reload for the whole reload, by each lookup.
extern std::mutex MibTableLock;

// The caller holds MibTableLock for all of the following.

// Empties PendingDefinitions (with its order), NameOidTable and OidNameTable.
void ClearMibTables();

// Scans a MIB file's bytes and records its definitions into PendingDefinitions and, for values
// that are numeric at once, through RecordResolvedName. The bytes are decoded by
// platform::DecodeUtf8OrAnsi, a byte-order mark staying as U+FEFF; pure ASCII is scanned as it
// is. Opens no file.
void ParseMibBytes(std::string_view bytes);

// Stores name's definition, replacing an earlier one; a new name joins the end of the order
// that the resolution pass follows (file order, then line order). Names in bytes are ASCII.
void StorePendingDefinition(std::wstring_view name, std::wstring_view parent, int32_t arc);
void StorePendingDefinition(std::string_view name, std::string_view parent, int32_t arc);
// NameOidTable gets name -> arcs; OidNameTable gets arcs -> name unless the OID has a name.
void RecordResolvedName(std::wstring_view name, std::span<const int32_t> arcs);
// The arcs of name appended to arcs; false, arcs untouched, when it does not resolve.
bool AppendResolvedArcs(std::wstring_view name, OidArcs& arcs);
bool AppendResolvedArcs(std::string_view name, OidArcs& arcs);
// The resolution pass: records every pending definition that resolves, in the order the
// definitions were first stored.
void ResolvePendingDefinitions();

}  // namespace vx
