// Copying a file over another of the same name, as the MIB import does.
#pragma once
#include <string>

namespace vx::platform {

// Copies the source file's bytes to the target path, replacing a file that already has that
// name. False when the source is not a regular file, when source and target are one and the
// same file (whatever the paths look like: the file's identity is compared), or when the
// system refuses the copy (a folder in the target's place, no room, no right to write).
bool CopyFileReplacing(const std::wstring& source, const std::wstring& target);

}  // namespace vx::platform
