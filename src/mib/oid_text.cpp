#include "mib/oid_text_internal.h"

#include "common/decimal.h"
#include "mib/mib_store_internal.h"

namespace vx {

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

std::wstring OidText(uint32_t oid) {
  OidArcs arcs;
  AppendOidArcs(oid, arcs);
  return JoinOid(arcs);
}

}  // namespace vx
