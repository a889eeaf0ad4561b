// The journal's fixed texts, each spelled once for the writer and the reader of SNMP.txt. All are
// ASCII without a line feed, so each is its own stored bytes: the writer appends those, the
// reader compares a line read back as text with the same characters widened.
//
// An entry:
//   <timestamp>       FROM: <sender>                     the header line
//   ---> [1] <oid> (<name>)  <type> = <value>            one line per binding, " (<name>)" only
//   ...                                                  when the name is known
//   DECODED VARBINDS: (not decoded)                      instead of the bindings, when none
//   <empty line>
// Each line ends in CR LF, which the write rule stores as CR CR LF.
#pragma once
#include <cstddef>
#include <string_view>

namespace vx {

template <size_t N>
struct JournalText {
  char bytes[N - 1] = {};
  wchar_t text[N - 1] = {};

  consteval JournalText(const char (&ascii)[N]) {
    for (size_t i = 0; i + 1 < N; ++i) {
      bytes[i] = ascii[i];
      text[i] = static_cast<wchar_t>(ascii[i]);
    }
  }
  constexpr std::string_view Bytes() const { return {bytes, N - 1}; }
  constexpr std::wstring_view Text() const { return {text, N - 1}; }
};

inline constexpr JournalText kFromMark("       FROM: ");
inline constexpr JournalText kNotDecodedLine("DECODED VARBINDS: (not decoded)");
inline constexpr JournalText kBindingMark("---> [");
inline constexpr JournalText kIndexEnd("] ");
inline constexpr JournalText kNameStart(" (");
inline constexpr JournalText kNameEnd(")");
inline constexpr JournalText kTypeMark("  ");
inline constexpr JournalText kValueMark(" = ");

// A line's end as stored: CR LF under the write rule.
inline constexpr std::string_view kStoredLineEnd = "\r\r\n";

}  // namespace vx
