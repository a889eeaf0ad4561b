// Decimal numbers in text. The one number reader for everything the user or a file supplies
// (ports, MIB arcs): the C runtime's _wtoi rules, written out so both builds agree. And the one
// writer, digit by digit without the C runtime: it runs for every arc and value of every trap and
// for every OID of a MIB load.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// Leading white space, one optional sign, decimal digits up to the first other character;
// no digits give 0; a value past the signed 32-bit range gives the nearest bound.
int32_t WtoiRules(std::wstring_view text);
// The same for text in bytes, whose bytes from 0x80 up count as neither space nor digit.
int32_t WtoiRules(std::string_view text);

// An optional '-' and decimal digits, nothing else, within the signed 64-bit range; no value
// otherwise. Strict, unlike WtoiRules: for numbers in a form the program writes itself.
template <typename Char>
std::optional<int64_t> ReadStrictDecimal(std::basic_string_view<Char> text) {
  const bool negative = !text.empty() && text[0] == static_cast<Char>('-');
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  const uint64_t limit =
      static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
  uint64_t magnitude = 0;
  for (const Char c : text) {
    if (c < static_cast<Char>('0') || c > static_cast<Char>('9')) return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - static_cast<Char>('0'));
    if (magnitude > (limit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  // The magnitude negated in unsigned arithmetic, which is also right for the most negative.
  return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}

// The most digits a 64-bit value takes: 18446744073709551615.
inline constexpr size_t kMaxDecimalDigits = 20;

// Writes the decimal digits of value, without a sign, at out (room for kMaxDecimalDigits) and
// returns their count. A single digit, the most frequent OID arc, is written inline; longer
// numbers are written out of line, which keeps the callers' loops small.
size_t WriteLongDecimal(uint64_t value, wchar_t* out);
inline size_t WriteDecimal(uint64_t value, wchar_t* out) {
  if (value >= 10) return WriteLongDecimal(value, out);
  out[0] = static_cast<wchar_t>(L'0' + value);
  return 1;
}

// Decimal digits of value appended to out, without a sign.
inline void AppendUnsignedDecimal(uint64_t value, std::wstring& out) {
  wchar_t digits[kMaxDecimalDigits];
  out.append(digits, WriteDecimal(value, digits));
}

// A '-' for a negative value, then the digits of its magnitude (the most negative one included).
inline void AppendSignedDecimal(int64_t value, std::wstring& out) {
  if (value < 0) out.push_back(L'-');
  // The magnitude taken in unsigned arithmetic, which is also right for the most negative value.
  const auto pattern = static_cast<uint64_t>(value);
  AppendUnsignedDecimal(value < 0 ? 0 - pattern : pattern, out);
}

// The last `width` (at most 10) digits of value, with leading zeros: 7 in width 3 gives "007".
void AppendFixedWidthDecimal(uint32_t value, size_t width, std::wstring& out);

// White space as Windows classes it for the C runtime's iswspace: the character type class
// C1_SPACE (GetStringTypeW), the same 25 characters as Unicode's White_Space. (Wine's msvcrt
// answers from a table of its own that leaves out U+0085; the class holds it.) Listed here so
// that both builds skip the same characters.
// clang-format off
inline constexpr std::array<char32_t, 25> kWideSpaces = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D,  // tab, line feed, vertical tab, form feed, CR
    0x0020, 0x0085, 0x00A0, 0x1680,          // space, next line, no-break space, Ogham mark
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004,  // en quad ... hair space
    0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
    0x2028, 0x2029,                          // line and paragraph separators
    0x202F, 0x205F, 0x3000,                  // narrow no-break, mathematical, ideographic
};
// clang-format on

constexpr bool IsWideSpace(wchar_t c) {
  const auto code = static_cast<uint32_t>(c);
  // Nearly every character met is ASCII: answered without the list.
  if (code < 0x80) return code == 0x20 || (code >= 0x09 && code <= 0x0D);
  for (const char32_t space : kWideSpaces) {
    if (space == code) return true;
  }
  return false;
}

}  // namespace vx
