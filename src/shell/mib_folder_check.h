// A MIB folder loaded beside the receiver's own files: `vextral --check-mibs`, which shows the
// result instead of logging it, so that an administrator can try a folder before putting it in
// place, and the export, which names bindings from a folder of its choice.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "mib/mib.h"

namespace vx {

using CheckOutput = void (*)(std::wstring_view line);

// Loads the folder into the name tables as start-up loads it, telling each of every MIB file it
// read (see LoadMibFolder), the loader's "MIBs loaded. OID mappings: " line handed to show and
// to no event log. Creates and writes nothing. The MIB files that could not be read; nothing,
// having loaded nothing, when the folder cannot be listed.
std::optional<UnreadableMibFiles> LoadMibFolderAside(const std::wstring& folder,
                                                     const MibFileRead& each, CheckOutput show);

// Says through show "MIB file could not be read: PATH" for each file of a load that could not
// be read (it does not open, or it is too large): the check prints the line, the receiver logs
// it at start-up.
MibFileRead NameUnreadableMibFiles(CheckOutput show);

// The check: through show, a line for each MIB file of the folder that could not be read, then
// the loader's line. Its result as LoadMibFolderAside's.
std::optional<UnreadableMibFiles> CheckMibFolder(const std::wstring& folder, CheckOutput show);

}  // namespace vx
