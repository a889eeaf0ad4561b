// Fuzz target: any datagram through DecodeTrap and FormatVarbindBlock, and the block as the
// trap receiver stores it, which must be the write rule's bytes of the block's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../unit/mib_text_loads.h"
#include "files/file_encoding.h"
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

  std::vector<vx::VarbindRecord> records;
  const bool decoded = vx::DecodeTrap(data, size, records);
  if (decoded == records.empty()) std::abort();
  const std::wstring block = vx::FormatVarbindBlock(records, decoded);
  // One CR LF ended line per record, or the single "not decoded" line.
  size_t lines = 0;
  for (size_t i = 0; i + 1 < block.size(); ++i) {
    if (block[i] == L'\r' && block[i + 1] == L'\n') ++lines;
  }
  const bool linesAgree = lines == (decoded ? records.size() : 1);
  if (!linesAgree || block.size() < 2 || block.compare(block.size() - 2, 2, L"\r\n") != 0) {
    std::abort();
  }
  std::string stored;
  vx::AppendStoredVarbindBlock(records, decoded, stored);
  if (stored != vx::EncodeFileText(block)) std::abort();
  return 0;
}
