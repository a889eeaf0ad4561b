// The UI font, one per DPI that a window (or the entry) uses: made on the first request for a
// DPI and deleted when the last user gives it back. GUI thread only.
#pragma once
#include <windows.h>

namespace vx::ui {

// The UI font at dpi (null when it cannot be made); every call is matched by one ReleaseUiFont.
HFONT AcquireUiFont(UINT dpi);
// Gives back one use of the font; a null or unknown handle is ignored.
void ReleaseUiFont(HFONT font);

}  // namespace vx::ui
