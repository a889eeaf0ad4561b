// `vextral --check-mibs`: a MIB folder loaded as start-up loads it, with the result shown instead
// of logged, so that an administrator can try a folder before putting it in place.
#pragma once
#include <string>
#include <string_view>

namespace vx {

using CheckOutput = void (*)(std::wstring_view line);

// Shows, through show, a line for each MIB file of the folder that does not open for reading,
// then loads the folder into the name tables and shows the loader's "MIBs loaded. OID mappings: "
// line, which goes to no event log. Creates and writes nothing. False, having loaded nothing,
// when the folder cannot be listed.
bool CheckMibFolder(const std::wstring& folder, CheckOutput show);

}  // namespace vx
