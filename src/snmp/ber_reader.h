// Bounded reading of BER (X.690) data inside one received datagram: one identifier-and-length
// header at a time, and the contents of INTEGER-like and OBJECT IDENTIFIER values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vx {

// One identifier-and-length header. valueEnd never lies past the bound it was read within.
struct BerHeader {
  uint8_t tag = 0;        // the identifier octet as found (class and constructed bits kept)
  size_t valueStart = 0;  // first content octet
  uint32_t length = 0;    // number of content octets
  size_t valueEnd = 0;    // just past the content
};

// Reads the header at position within [0, bound). Never reads at or past bound and never
// allocates. Fails when fewer than two octets remain, for the indefinite form or more than four
// length octets, when the length octets run past bound, or when the value would end past bound.
std::optional<BerHeader> ReadHeader(const uint8_t* buffer, size_t position, size_t bound);

// The content octets of a value that ReadHeader delimited.
inline std::span<const uint8_t> ValueOctets(const uint8_t* buffer, const BerHeader& header) {
  return {buffer + header.valueStart, header.length};
}

// Big-endian two's complement; more than 8 octets keep the last 8; 1 to 7 octets are sign
// extended from their first octet; no octets give 0.
uint64_t DecodeInteger(std::span<const uint8_t> octets);

// The dotted text of an OBJECT IDENTIFIER's content, appended to out: base-128 subidentifiers,
// each reduced to its low 64 bits; the first one gives the first two arcs (below 80: value / 40
// and value % 40; from 80 on: 2 and value - 80); an unfinished last one is dropped. Nothing
// before the first arc or after the last; no arcs give "".
void AppendOidText(std::span<const uint8_t> octets, std::wstring& out);

// The arcs that AppendOidText met, for a lookup by arcs: the first kCapacity of them; count
// counts them all.
struct OidArcBuffer {
  static constexpr size_t kCapacity = 128;
  uint64_t arcs[kCapacity];
  size_t count = 0;
};
// AppendOidText, which also gathers the arcs.
void AppendOidText(std::span<const uint8_t> octets, std::wstring& out, OidArcBuffer& arcs);

}  // namespace vx
