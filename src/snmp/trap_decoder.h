// Turns one received SNMP v1/v2c datagram into its variable bindings and renders them as the
// varbind block of a trap journal entry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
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
// DecodeTrap into the list; true exactly when count is at least 1.
bool DecodeTrap(const uint8_t* data, size_t length, VarbindList& list);

// The varbind block: one "---> [N] ..." line per record when decoded, else the single line
// "DECODED VARBINDS: (not decoded)"; each line ends in CR LF.
std::wstring FormatVarbindBlock(const std::vector<VarbindRecord>& records, bool decoded);

// The same block appended to out.
void FormatVarbindBlock(const std::vector<VarbindRecord>& records, bool decoded, std::wstring& out);
// The block of the list's first `count` records appended to out.
void FormatVarbindBlock(const VarbindList& list, bool decoded, std::wstring& out);

// The block as the journal stores it, appended to out: the same bytes as the file's write rule
// gives for FormatVarbindBlock's text, without that text in between.
void AppendStoredVarbindBlock(std::span<const VarbindRecord> records, bool decoded,
                              std::string& out);
void AppendStoredVarbindBlock(const VarbindList& list, bool decoded, std::string& out);

}  // namespace vx
