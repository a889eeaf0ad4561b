// One running copy per data folder.
#pragma once
#include <string>

namespace vx::platform {

enum class InstanceGuard {
  acquired,       // held by this process until it ends
  heldElsewhere,  // another process holds it
  unavailable,    // it could not be taken at all; a copy must not start blind to the others
};

// Takes the data folder's instance guard for the life of the process.
InstanceGuard AcquireInstanceGuard(const std::wstring& dataDir);

}  // namespace vx::platform
