// Scans one MIB module and records the object identifiers it assigns to names. A line scanner,
// not an SMI compiler: it looks for a few definition keywords and "::=" with a braced value.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "mib/oid_name_table.h"

namespace vx {

// Scans a MIB file's bytes (or its already decoded text) and records its definitions into
// PendingDefinitions and, for values that are numeric at once, through RecordResolvedName.
// The bytes are decoded by platform::DecodeUtf8OrAnsi, a byte-order mark staying as U+FEFF;
// pure ASCII is scanned as it is. Opens no file. The caller holds MibTableLock.
void ParseMibBytes(std::string_view bytes);
void ParseMibText(std::wstring_view text);

// Characters the scans so far have looked through: a count of their work, for tests.
uint64_t ScanSteps();

// The braced value's last two words as parent name and arc; false unless both are usable.
bool ParseBraceReference(std::wstring_view text, std::wstring& parent, int32_t& arc);
// The braced value as numeric OID text, or "" (needs at least two arcs).
std::wstring ParseBraceOid(std::wstring_view text);
// One word of a braced value: "name(n)" gives n, digits give their number, a leading name that
// resolves gives its arcs; anything else is ignored.
void AppendBraceWord(std::wstring_view word, OidArcs& arcs);

}  // namespace vx
