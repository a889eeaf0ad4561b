// The one lock that serialises every open, read, write and truncation of the program's files.
// Innermost lock: nothing else is taken while it is held.
#pragma once
#include <mutex>

namespace vx {

extern std::mutex FileLock;

}  // namespace vx
