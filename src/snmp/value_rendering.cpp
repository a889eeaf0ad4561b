#include "snmp/value_rendering.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "common/decimal.h"
#include "snmp/ber_reader.h"
#include "snmp/ber_tags.h"

namespace vx {

namespace {

using namespace std::string_view_literals;  // fixed texts, without a length scan

constexpr size_t kMaxHexOctets = 24;

// Two upper-case hex digits, a leading zero included.
void AppendHexOctet(uint8_t octet, std::wstring& out) {
  static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
  out.push_back(kHex[octet >> 4]);
  out.push_back(kHex[octet & 0x0F]);
}

void AppendOctetString(std::span<const uint8_t> octets, std::wstring& out) {
  const bool printable =
      !octets.empty() &&
      std::all_of(octets.begin(), octets.end(), [](uint8_t o) { return o >= 0x20 && o <= 0x7E; });
  if (printable) {
    out.push_back(L'"');
    for (const uint8_t octet : octets) out.push_back(static_cast<wchar_t>(octet));
    out.push_back(L'"');
    return;
  }
  out.append(L"0x"sv);
  const size_t shown = std::min(octets.size(), kMaxHexOctets);
  for (size_t i = 0; i < shown; ++i) AppendHexOctet(octets[i], out);
  if (octets.size() > kMaxHexOctets) out.append(L"..."sv);
}

void AppendIpAddress(std::span<const uint8_t> octets, std::wstring& out) {
  if (octets.size() != 4) {
    AppendOctetString(octets, out);
    return;
  }
  for (size_t i = 0; i < 4; ++i) {
    if (i != 0) out.push_back(L'.');
    AppendUnsignedDecimal(octets[i], out);
  }
}

// A 32-bit unsigned type's content. Some encoders leave out the leading zero octet that keeps
// a value with its top bit set positive (4294967295 as FF): a content that reads as negative
// is taken modulo 2^32, which the low 32 bits of the sign-extended pattern are. A positive
// content stays whole, also when it is longer than four octets.
uint64_t DecodeUnsigned32(std::span<const uint8_t> octets) {
  const uint64_t value = DecodeInteger(octets);
  const bool negative = !octets.empty() && octets[0] >= 0x80;
  return negative ? value & 0xFFFFFFFFu : value;
}

// How a named type's value is written.
enum class ValueForm { kSigned, kUnsigned32, kUnsigned64, kOctetString, kNull, kOid, kIpAddress };

struct NamedType {
  uint8_t tag;
  std::wstring_view label;
  ValueForm form;
};

// The types that have a label; every other tag is shown as "TAG 0x.." with its octets.
constexpr NamedType kNamedTypes[] = {
    {kIntegerTag, L"INTEGER"sv, ValueForm::kSigned},
    {kOctetStringTag, L"OCTET STRING"sv, ValueForm::kOctetString},
    {kNullTag, L"NULL"sv, ValueForm::kNull},
    {kObjectIdentifierTag, L"OID"sv, ValueForm::kOid},
    {kIpAddressTag, L"IpAddress"sv, ValueForm::kIpAddress},
    {kCounter32Tag, L"Counter32"sv, ValueForm::kUnsigned32},
    {kGauge32Tag, L"Gauge32"sv, ValueForm::kUnsigned32},
    {kTimeTicksTag, L"TimeTicks"sv, ValueForm::kUnsigned32},
    {kCounter64Tag, L"Counter64"sv, ValueForm::kUnsigned64},
};

// Tag octet -> its row of kNamedTypes, or -1: one load per value instead of a search.
constexpr std::array<int8_t, 256> kNamedTypeIndex = [] {
  std::array<int8_t, 256> index{};
  index.fill(-1);
  for (size_t row = 0; row < std::size(kNamedTypes); ++row) {
    index[kNamedTypes[row].tag] = static_cast<int8_t>(row);
  }
  return index;
}();

}  // namespace

void RenderValueInto(uint8_t tag, std::span<const uint8_t> octets, std::wstring& type,
                     std::wstring& value) {
  value.clear();
  const int8_t index = kNamedTypeIndex[tag];
  if (index < 0) {
    type.assign(L"TAG 0x"sv);
    AppendHexOctet(tag, type);
    AppendOctetString(octets, value);
    return;
  }
  const NamedType& named = kNamedTypes[static_cast<size_t>(index)];
  type.assign(named.label);
  switch (named.form) {
    case ValueForm::kSigned:
      // The 64-bit pattern read as two's complement.
      AppendSignedDecimal(static_cast<int64_t>(DecodeInteger(octets)), value);
      return;
    case ValueForm::kUnsigned32:
      AppendUnsignedDecimal(DecodeUnsigned32(octets), value);
      return;
    case ValueForm::kUnsigned64:
      // The 64-bit pattern as it was decoded.
      AppendUnsignedDecimal(DecodeInteger(octets), value);
      return;
    case ValueForm::kOctetString:
      AppendOctetString(octets, value);
      return;
    case ValueForm::kNull:
      value.assign(L"NULL"sv);
      return;
    case ValueForm::kOid:
      AppendOidText(octets, value);
      return;
    case ValueForm::kIpAddress:
      AppendIpAddress(octets, value);
      return;
  }
}

}  // namespace vx
