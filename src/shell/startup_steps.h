// The start-up and shutdown steps that the Windows entry and the headless entry share.
#pragma once

namespace vx {

// Sockets library, configuration, MIB names, in that order. False when the sockets library
// cannot be started: the program then ends at once.
bool StartProgramCore();
// The entry's last steps: the final server stop (nothing to do when the server is already
// stopped) and the release of the sockets library.
void StopProgramCore();

}  // namespace vx
