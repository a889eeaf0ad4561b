// The Status window's commands: import MIB files into the MIB folder, delete them all.
#pragma once

namespace vx {

// Asks for files, copies them into the MIB folder, reloads the MIB names.
void ImportMibFiles();
// After a confirmation, removes the MIB files of the MIB folder and reloads the MIB names.
void DeleteAllMibs();

}  // namespace vx
