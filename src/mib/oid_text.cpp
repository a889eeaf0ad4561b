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
  return ForEachJoinedArc(text, [&](int32_t arc) { arcs.push_back(arc); });
}

std::wstring OidText(uint32_t oid) {
  OidArcs arcs;
  AppendOidArcs(oid, arcs);
  return JoinOid(arcs);
}

}  // namespace vx
