// The service's data folder under %ProgramData%: made with rights of its own, since the
// machine's folder lets every user add files but the service's journal is not theirs to change.
#pragma once
#include <string>

namespace vx::service {

// Creates the folder when missing, with full control for SYSTEM and Administrators, change
// (not ownership or rights) for LocalService, the service's account, and reading for Users, who
// may look at the journal. True when it exists afterwards.
bool CreateServiceDataFolder(const std::wstring& folder);
// The same rights set on a folder that exists (the default one, at installation); false when
// denied.
bool SetServiceDataFolderRights(const std::wstring& folder);

}  // namespace vx::service
