// Numeric OID text: decimal arcs joined by single dots, as the tables show OIDs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

using OidArcs = std::vector<int32_t>;

// Each arc in signed decimal, joined by dots; no arcs give "".
std::wstring JoinOid(const OidArcs& arcs);
// Calls visit(arc) for each arc of text while it is written as JoinOid writes arcs (no empty
// component, no sign but a '-', no leading zero, no arc beyond 32 bits); false at the first
// component not so written. One pass over the characters: it runs for every lookup by text.
template <typename Visit>
bool ForEachJoinedArc(std::wstring_view text, Visit visit) {
  size_t i = 0;
  for (;;) {
    const bool negative = i < text.size() && text[i] == L'-';
    if (negative) ++i;
    const size_t first = i;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9' && i - first < 11; ++i) {
      magnitude = magnitude * 10 + (text[i] - L'0');
    }
    const size_t digits = i - first;
    if (digits == 0 || (digits > 1 && text[first] == L'0')) return false;
    if (negative && magnitude == 0) return false;  // "-0" is written "0"
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    visit(static_cast<int32_t>(value));
    if (i == text.size()) return true;
    if (text[i] != L'.') return false;
    ++i;
  }
}

// JoinOid of a stored OID's arcs.
std::wstring OidText(uint32_t oid);

}  // namespace vx
