// Turns one received SNMP v1/v2c datagram into its variable bindings (the journal composes the
// entry from them).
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

// Whether the datagram is an SNMP message whose PDU is an InformRequest, which its sender
// repeats until it is acknowledged. Never reads outside the datagram.
bool IsInformRequest(const uint8_t* data, size_t length);

// A records list for a caller that decodes one datagram after another: the first `count`
// records are the bindings of the last datagram; those after them are kept for their storage
// alone, which the next DecodeTrap reuses. So a datagram of many bindings that follows one of
// few allocates nothing, where a list cut to the few would allocate again.
struct VarbindList {
  std::vector<VarbindRecord> records;
  size_t count = 0;
};
// Replaces the list's bindings with those of the datagram in data[0, length); true exactly when
// count is at least 1. Never reads outside the datagram. The storage of the records that the list
// already holds is reused.
bool DecodeTrap(const uint8_t* data, size_t length, VarbindList& list);

}  // namespace vx
