// Numeric OID text: decimal arcs joined by single dots, as the tables show OIDs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

using OidArcs = std::vector<int32_t>;

// Each component between dots read as a decimal arc (_wtoi rules); empty components skipped.
OidArcs SplitOid(const std::wstring& oidText);
// Each arc in signed decimal, joined by dots; no arcs give "".
std::wstring JoinOid(const OidArcs& arcs);
// The arcs of text when it is exactly what JoinOid gives for some arcs (no empty component, no
// sign but a '-', no leading zero, no arc beyond 32 bits); false otherwise.
bool ReadJoinedOid(std::wstring_view text, OidArcs& arcs);
// JoinOid of a stored OID's arcs.
std::wstring OidText(uint32_t oid);

}  // namespace vx
