// The type label and value text of one variable binding's value element.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace vx {

// The type label and the value text, chosen by the tag alone, assigned into the caller's strings
// so that their storage is reused. Unnamed tags give "TAG 0x%02X" and the octet-string form:
// printable ASCII (0x20 to 0x7E, at least one octet) between double quotation marks; else "0x"
// and up to 24 octets in upper-case hex, then "..." when there were more. An IpAddress of four
// octets is a dotted quad, of any other count the octet-string form.
void RenderValueInto(uint8_t tag, std::span<const uint8_t> octets, std::wstring& type,
                     std::wstring& value);

}  // namespace vx
