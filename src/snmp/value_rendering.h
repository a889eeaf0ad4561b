// The type label and value text of one variable binding's value element.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace vx {

struct RenderedValue {
  std::wstring type;
  std::wstring value;
};

// Chooses by the tag alone. Unnamed tags give "TAG 0x%02X" and the octet-string form.
RenderedValue RenderValue(uint8_t tag, std::span<const uint8_t> octets);

// The same, assigned into the caller's strings so that their storage is reused.
void RenderValueInto(uint8_t tag, std::span<const uint8_t> octets, std::wstring& type,
                     std::wstring& value);

// Printable ASCII (0x20 to 0x7E, at least one octet) between double quotation marks; else "0x"
// and up to 24 octets in upper-case hex, then "..." when there were more.
std::wstring RenderOctetString(std::span<const uint8_t> octets);

// Four octets as a dotted quad; any other count as RenderOctetString.
std::wstring RenderIpAddress(std::span<const uint8_t> octets);

}  // namespace vx
