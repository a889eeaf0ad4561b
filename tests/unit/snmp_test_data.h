// Test helpers for the SNMP decoding tests: hex text to octets, the captured real datagrams, and
// a small BER encoder for building messages.
#pragma once
#include <cstdint>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "snmp/ber_tags.h"
#include "test_support.h"

namespace vx::test {

using Octets = std::vector<uint8_t>;

// "30 0A ff" or "300aff": white space between the digits is ignored.
inline Octets FromHex(const std::string& hex) {
  Octets octets;
  int high = -1;
  for (const char c : hex) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      continue;
    if (high < 0) {
      high = digit;
    } else {
      octets.push_back(static_cast<uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  return octets;
}

// The captured datagrams, label -> octets, from traps/datagrams.tsv ("label<TAB>hex" lines).
inline std::map<std::string, Octets> LoadRealDatagrams() {
  std::map<std::string, Octets> datagrams;
  std::ifstream in(TestDataPath("traps/datagrams.tsv"));
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    datagrams[line.substr(0, tab)] = FromHex(line.substr(tab + 1));
  }
  return datagrams;
}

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
