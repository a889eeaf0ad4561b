// The Status window: server state, forwarding, last trap, folders and the MIB files.
#pragma once

namespace vx {

// Opens the window, or brings the open one to the front.
void OpenStatusWindow();
// Rebuilds every text and the file list; nothing when the window is closed.
void RefreshStatusWindow();

}  // namespace vx
