#include "mib/oid_text.h"

#include "common/decimal.h"
#include "mib/mib_store.h"

namespace vx {

OidArcs SplitOid(const std::wstring& oidText) {
  OidArcs arcs;
  size_t start = 0;
  while (start <= oidText.size()) {
    size_t dot = oidText.find(L'.', start);
    if (dot == std::wstring::npos) dot = oidText.size();
    if (dot > start)
      arcs.push_back(WtoiRules(std::wstring_view(oidText).substr(start, dot - start)));
    start = dot + 1;
  }
  return arcs;
}

std::wstring JoinOid(const OidArcs& arcs) {
  // One buffer for the whole text: a reload joins tens of thousands of OIDs.
  std::wstring text;
  text.reserve(arcs.size() * 4);
  for (size_t i = 0; i < arcs.size(); ++i) {
    if (i > 0) text.push_back(L'.');
    AppendSignedDecimal(arcs[i], text);
  }
  return text;
}

bool ReadJoinedOid(std::wstring_view text, OidArcs& arcs) {
  arcs.clear();
  size_t i = 0;
  for (;;) {
    const bool negative = i < text.size() && text[i] == L'-';
    if (negative) ++i;
    const size_t digits = i;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
      magnitude = magnitude * 10 + (text[i] - L'0');
      if (magnitude > int64_t{INT32_MAX} + 1) return false;
    }
    const size_t count = i - digits;
    if (count == 0 || (count > 1 && text[digits] == L'0')) return false;
    if (negative && magnitude == 0) return false;  // "-0" is written "0"
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) return false;
    arcs.push_back(static_cast<int32_t>(value));
    if (i == text.size()) return true;
    if (text[i] != L'.') return false;
    ++i;
  }
}

std::wstring OidText(uint32_t oid) {
  OidArcs arcs;
  AppendOidArcs(oid, arcs);
  return JoinOid(arcs);
}

}  // namespace vx
