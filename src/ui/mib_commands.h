// The Status window's commands: import MIB files into the MIB folder, delete them all.
#pragma once
#include <windows.h>

namespace vx {

// Each asks in a dialog that the given window owns, and answers true when it reloaded the MIB
// names, so that the window can show the folder as it is now.

// Asks for files, copies them into the MIB folder, reloads the MIB names.
bool ImportMibFiles(HWND owner);
// After a confirmation, removes the MIB files of the MIB folder and reloads the MIB names.
bool DeleteAllMibs(HWND owner);

}  // namespace vx
