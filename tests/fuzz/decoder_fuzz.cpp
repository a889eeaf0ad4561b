// Fuzz target: any datagram through DecodeTrap and the journal entry the trap receiver stores
// for it, which must read back as one entry of the same bindings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "../unit/mib_text_loads.h"
#include "journal/journal_entry.h"
#include "journal/journal_reader.h"
#include "mib/mib.h"
#include "snmp/trap_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Names for two common identifiers, so that lookups that find a name are exercised too.
  static const bool named = [] {
    vx::test::LoadMibText(
        "sysUpTimeInstance OBJECT IDENTIFIER ::= { 1 3 6 1 2 1 1 3 0 -1 }\n"
        "snmpTrapOID OBJECT IDENTIFIER ::= { 1 3 6 1 6 3 1 1 4 1 0 -1 }\n");
    return true;
  }();
  (void)named;

  vx::VarbindList list;
  const bool decoded = vx::DecodeTrap(data, size, list);
  if (decoded == (list.count == 0)) std::abort();
  std::string entry;
  vx::AppendStoredEntry(L"2026-03-05 07:08:09.045", L"127.0.0.1", list, decoded, entry);
  // One stored line per record, or the single "not decoded" line, between header and end.
  size_t lines = 0;
  for (size_t at = entry.find("\r\r\n"); at != std::string::npos;
       at = entry.find("\r\r\n", at + 3)) {
    ++lines;
  }
  if (lines != (decoded ? list.count : 1) + 2) std::abort();

  size_t entries = 0;
  const std::span<const vx::VarbindRecord> records = std::span(list.records).first(list.count);
  vx::ReadJournal(
      entry,
      [&](const vx::StoredEntry& stored) {
        ++entries;
        if (stored.decoded != decoded || stored.bindings.size() != records.size()) std::abort();
        for (size_t i = 0; i < records.size(); ++i) {
          const vx::JournalBinding& binding = stored.bindings[i];
          if (binding.oid != records[i].oid || binding.name != records[i].name ||
              binding.type != records[i].type || binding.value != records[i].value) {
            std::abort();
          }
        }
      },
      [](size_t, vx::JournalFault) { std::abort(); });
  if (entries != 1) std::abort();
  return 0;
}
