// One running copy per data folder.
#pragma once
#include <string>

namespace vx::platform {

// Takes the data folder's instance guard for the life of the process; false when another
// process holds it.
bool AcquireInstanceGuard(const std::wstring& dataDir);

}  // namespace vx::platform
