// The windows are laid out in 96-DPI pixels; these scale such a value to the DPI a window is
// drawn at. The newer system calls are looked up at run time, so the program still starts on a
// Windows that lacks them, at its system DPI.
#pragma once
#include <windows.h>

namespace vx::ui {

inline constexpr UINT kBaseDpi = 96;

// value (96-DPI pixels) at dpi, rounded as MulDiv rounds: half away from zero.
int ScaleToDpi(int value, UINT dpi);

// The DPI of the screen the whole session is set to.
UINT SystemDpi();

// The DPI the window is drawn at: its monitor's where the system tells it, else the system DPI.
UINT DpiOfWindow(HWND window);

// The outer size at dpi of a window whose outer size at 96 DPI is size96: the client area
// scaled, the frame (for style and extendedStyle, without a menu) as the system draws it at
// that DPI. At 96 DPI it is size96 itself.
SIZE WindowSizeAtDpi(SIZE size96, DWORD style, DWORD extendedStyle, UINT dpi);

}  // namespace vx::ui
