// What every window of the program shares: its class registration, the owned tool-window frame,
// child controls, the UI font and the black-on-white control colours.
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

// The answer to WM_CTLCOLOREDIT and WM_CTLCOLORSTATIC: black on opaque white.
LRESULT PaintControlWhite(WPARAM deviceContext);

// Brings an open singleton window to the front.
void BringToFront(HWND window);

}  // namespace vx::ui
