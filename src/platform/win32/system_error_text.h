// The system's text for a Win32 error code, as the program's messages quote it.
#pragma once

#include <windows.h>

#include <string>

namespace vx::platform {

// FormatMessageW's text for the code without its closing line end and full stop, or "error N"
// when the system has none.
std::wstring SystemErrorText(DWORD code);

}  // namespace vx::platform
