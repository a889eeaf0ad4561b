// What every window of the program shares: its class registration, the owned tool-window frame,
// child controls, the UI font and the messages that all windows answer alike.
#pragma once
#include <windows.h>

namespace vx::ui {

// Resource id of the program icon (vextral.rc).
inline constexpr int kProgramIconId = 1;

// Registers a window class with the white background brush, the arrow cursor and the program
// icon. A repeated registration fails because the class exists; that is harmless and ignored.
void RegisterWindowClass(const wchar_t* className, WNDPROC windowProc);

// A hidden pop-up owned by the main window, placed by the system.
HWND CreateToolWindow(const wchar_t* className, const wchar_t* title, DWORD style, int width,
                      int height);

// A visible child control; extraStyle is added to WS_CHILD | WS_VISIBLE.
HWND CreateChildControl(HWND parent, const wchar_t* className, const wchar_t* text,
                        DWORD extraStyle, DWORD extendedStyle, int x, int y, int width, int height,
                        int controlId);

// Sets uiFont (when it exists) on the window and then on each of its children.
void ApplyUiFont(HWND window);

// What every window of the program answers alike, for the end of its window procedure:
// WM_CTLCOLOREDIT and WM_CTLCOLORSTATIC paint the control black on opaque white, WM_CLOSE
// destroys the window, any other message goes to DefWindowProcW.
LRESULT HandleCommonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// Brings an open singleton window to the front.
void BringToFront(HWND window);

}  // namespace vx::ui
