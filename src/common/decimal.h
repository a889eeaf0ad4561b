// The one number reader for everything the user or a file supplies (ports, MIB arcs): the C
// runtime's _wtoi rules, written out so both builds agree.
#pragma once
#include <cstdint>
#include <string_view>

namespace vx {

// Leading white space, one optional sign, decimal digits up to the first other character;
// no digits give 0; a value past the signed 32-bit range gives the nearest bound.
int32_t WtoiRules(std::wstring_view text);

// White space as iswspace classes it in the "C" locale, the same on both builds.
constexpr bool IsWideSpace(wchar_t c) {
  return c == L' ' || (c >= L'\t' && c <= L'\r');
}

}  // namespace vx
