#include "snmp/value_rendering.h"

#include <algorithm>
#include <string_view>

#include "common/decimal.h"
#include "snmp/ber_reader.h"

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

}  // namespace

void RenderValueInto(uint8_t tag, std::span<const uint8_t> octets, std::wstring& type,
                     std::wstring& value) {
  value.clear();
  switch (tag) {
    case 0x02:
      type.assign(L"INTEGER"sv);
      // The 64-bit pattern read as two's complement.
      AppendSignedDecimal(static_cast<int64_t>(DecodeInteger(octets)), value);
      return;
    case 0x04:
      type.assign(L"OCTET STRING"sv);
      AppendOctetString(octets, value);
      return;
    case 0x05:
      type.assign(L"NULL"sv);
      value.assign(L"NULL"sv);
      return;
    case 0x06:
      type.assign(L"OID"sv);
      AppendOidText(octets, value);
      return;
    case 0x40:
      type.assign(L"IpAddress"sv);
      AppendIpAddress(octets, value);
      return;
    case 0x41:
      type.assign(L"Counter32"sv);
      break;
    case 0x42:
      type.assign(L"Gauge32"sv);
      break;
    case 0x43:
      type.assign(L"TimeTicks"sv);
      break;
    case 0x46:
      type.assign(L"Counter64"sv);
      break;
    default: {
      type.assign(L"TAG 0x"sv);
      AppendHexOctet(tag, type);
      AppendOctetString(octets, value);
      return;
    }
  }
  // The unsigned types show the 64-bit pattern as it was decoded.
  AppendUnsignedDecimal(DecodeInteger(octets), value);
}

RenderedValue RenderValue(uint8_t tag, std::span<const uint8_t> octets) {
  RenderedValue rendered;
  RenderValueInto(tag, octets, rendered.type, rendered.value);
  return rendered;
}

std::wstring RenderOctetString(std::span<const uint8_t> octets) {
  std::wstring text;
  AppendOctetString(octets, text);
  return text;
}

std::wstring RenderIpAddress(std::span<const uint8_t> octets) {
  std::wstring text;
  AppendIpAddress(octets, text);
  return text;
}

}  // namespace vx
