// The signals that ask a program without windows to stop (SIGINT, SIGTERM); POSIX build only.
#pragma once

namespace vx::platform {

// Holds the stop signals back from every thread: called before any thread starts, so that
// each inherits the mask and only WaitForStopSignal receives them.
void BlockStopSignals();
// Returns once a stop signal has come.
void WaitForStopSignal();

}  // namespace vx::platform
