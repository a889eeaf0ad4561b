// The MIB tables as text, and the two ways of scanning a file's bytes side by side: in place,
// and as their decoded text. Shared by the unit tests and the parser's fuzz target.
#pragma once
#include <map>
#include <string>
#include <string_view>

#include "mib/mib_parser.h"
#include "mib/oid_name_table.h"
#include "platform/text_codec.h"

namespace vx::test {

using MibTablesText = std::map<std::wstring, std::wstring>;

// Every pending definition and every recorded name, as text.
inline MibTablesText MibTablesAsText() {
  MibTablesText tables;
  for (const auto& [name, definition] : PendingDefinitions) {
    tables[L"pending " + name] = definition.parent + L" " + std::to_wstring(definition.arc);
  }
  for (const auto& [name, oid] : NameOidTable) tables[L"name " + name] = oid;
  return tables;
}

struct BothScans {
  MibTablesText decoded;
  MibTablesText inPlace;
};

// Scans the bytes as decoded text, then in place; the tables are left as the in-place scan
// fills them. The caller holds MibTableLock.
inline BothScans ScanBothWays(std::string_view bytes) {
  BothScans scans;
  ClearMibTables();
  ParseMibText(platform::DecodeUtf8OrAnsi(bytes));
  scans.decoded = MibTablesAsText();
  ClearMibTables();
  ParseMibBytes(bytes);
  scans.inPlace = MibTablesAsText();
  return scans;
}

}  // namespace vx::test
