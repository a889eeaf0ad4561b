// The Forwarding window: forwarding on or off, target address and port.
#pragma once

namespace vx {

// Opens the window filled with the current settings, or brings the open one to the front.
void OpenForwardingWindow();
// Shows the current settings in the window's controls; nothing when the window is closed.
void FillForwardingControls();

}  // namespace vx
