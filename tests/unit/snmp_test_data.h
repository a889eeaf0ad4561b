// Test helpers for the SNMP decoding tests: a small BER encoder for building messages (hex text
// and the captured real datagrams come from test_support.h).
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "snmp/ber_tags.h"
#include "test_support.h"

namespace vx::test {

// One element: identifier octet, definite length in its shortest form, content.
inline Octets Tlv(uint8_t tag, const Octets& content) {
  Octets out{tag};
  const size_t n = content.size();
  if (n < 0x80) {
    out.push_back(static_cast<uint8_t>(n));
  } else if (n <= 0xFF) {
    out.insert(out.end(), {0x81, static_cast<uint8_t>(n)});
  } else if (n <= 0xFFFF) {
    out.insert(out.end(), {0x82, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
  } else {
    throw std::length_error("test element too long");
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

inline Octets Concat(std::initializer_list<Octets> parts) {
  Octets out;
  for (const Octets& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A v2c message around the given binding-list content: version 1, community "public",
// SNMPv2-Trap-PDU (or pduTag) with request-id, error-status, error-index and the list.
inline Octets V2cMessage(const Octets& bindingListContent, uint8_t pduTag = kTrapV2PduTag,
                         const Octets& version = {0x02, 0x01, 0x01}) {
  const Octets pdu =
      Tlv(pduTag,
          Concat({FromHex("02 01 07 02 01 00 02 01 00"), Tlv(kSequenceTag, bindingListContent)}));
  return Tlv(kSequenceTag,
             Concat({version, Tlv(kOctetStringTag, FromHex("70 75 62 6C 69 63")), pdu}));
}

}  // namespace vx::test
