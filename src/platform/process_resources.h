// What the process holds right now, for the checks that starting and stopping leaks nothing.
#pragma once
#include <cstddef>
#include <optional>

namespace vx::platform {

// Open file descriptors (Linux) or kernel handles (Windows); empty when unknown (as under
// Wine, which does not count handles).
std::optional<size_t> OpenHandleCount();
// Threads of this process; empty when unknown.
std::optional<size_t> ThreadCount();

}  // namespace vx::platform
