// Turns one received SNMP v1/v2c datagram into its variable bindings and renders them as the
// varbind block of a trap journal entry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// One decoded variable binding.
struct VarbindRecord {
  std::wstring oid;    // dotted decimal; empty when the name has no content octets
  std::wstring name;   // from the OID name table, exact match of oid; empty when unknown
  std::wstring type;   // value type label, or "(no value)"
  std::wstring value;  // value text; empty with "(no value)"
};

// Replaces records with the bindings of the datagram in data[0, length). True exactly when at
// least one record results. Never reads outside the datagram. The storage of the records that
// the list already holds is reused, so a caller that keeps one list saves allocations.
bool DecodeTrap(const uint8_t* data, size_t length, std::vector<VarbindRecord>& records);

// The varbind block: one "---> [N] ..." line per record when decoded, else the single line
// "DECODED VARBINDS: (not decoded)"; each line ends in CR LF.
std::wstring FormatVarbindBlock(const std::vector<VarbindRecord>& records, bool decoded);

// The same block appended to out.
void FormatVarbindBlock(const std::vector<VarbindRecord>& records, bool decoded, std::wstring& out);

}  // namespace vx
