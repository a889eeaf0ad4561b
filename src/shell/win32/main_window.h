// The main window: five buttons and the server lamp.
#pragma once
#include <windows.h>

namespace vx {

void RegisterMainWindowClass();
// Creates the (hidden) main window; its creation queues the command that starts the server.
HWND CreateMainWindow(HINSTANCE instance);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

}  // namespace vx
