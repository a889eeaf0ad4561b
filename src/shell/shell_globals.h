// Window-system globals, created and used only on the GUI thread (Windows build).
#pragma once
#include <windows.h>

namespace vx {

extern HFONT uiFont;
extern HBRUSH backgroundBrush;
extern HWND mainWindow;
extern HWND startButton;

}  // namespace vx
