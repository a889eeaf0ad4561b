// The identifier octets that SNMP v1/v2c messages carry, by name (X.690, RFC 2578, RFC 3416).
// A tag octet holds its class and constructed bit as found on the wire.
#pragma once
#include <cstdint>

namespace vx {

// Universal types.
inline constexpr uint8_t kIntegerTag = 0x02;
inline constexpr uint8_t kOctetStringTag = 0x04;
inline constexpr uint8_t kNullTag = 0x05;
inline constexpr uint8_t kObjectIdentifierTag = 0x06;
inline constexpr uint8_t kSequenceTag = 0x30;  // constructed: SEQUENCE and SEQUENCE OF

// SNMP's application types.
inline constexpr uint8_t kIpAddressTag = 0x40;
inline constexpr uint8_t kCounter32Tag = 0x41;
inline constexpr uint8_t kGauge32Tag = 0x42;
inline constexpr uint8_t kTimeTicksTag = 0x43;
inline constexpr uint8_t kOpaqueTag = 0x44;  // rendered as an unnamed tag
inline constexpr uint8_t kCounter64Tag = 0x46;

// The SNMPv2 exceptions that stand in a binding's value (rendered as unnamed tags).
inline constexpr uint8_t kNoSuchObjectTag = 0x80;
inline constexpr uint8_t kNoSuchInstanceTag = 0x81;
inline constexpr uint8_t kEndOfMibViewTag = 0x82;

// The PDUs (context-specific, constructed). The decoder does not compare them: every PDU whose
// last element is the binding list decodes alike.
inline constexpr uint8_t kGetRequestPduTag = 0xA0;
inline constexpr uint8_t kGetNextRequestPduTag = 0xA1;
inline constexpr uint8_t kResponsePduTag = 0xA2;
inline constexpr uint8_t kSetRequestPduTag = 0xA3;
inline constexpr uint8_t kTrapV1PduTag = 0xA4;
inline constexpr uint8_t kGetBulkRequestPduTag = 0xA5;
inline constexpr uint8_t kInformRequestPduTag = 0xA6;
inline constexpr uint8_t kTrapV2PduTag = 0xA7;
inline constexpr uint8_t kReportPduTag = 0xA8;

}  // namespace vx
