// Every window of the program is laid out in 96-DPI pixels and drawn at its monitor's DPI. Its
// size, its children's rectangles and its font are scaled here, from the 96-DPI values its code
// gives, when it opens and again when it moves to a monitor of another DPI. GUI thread only.
#pragma once
#include <windows.h>

namespace vx::ui {

// Takes on a new window before its children exist: sizes it for its DPI from its outer size at
// 96 DPI and takes the UI font of that DPI.
void BeginWindowLayout(HWND window, SIZE size96);

// The DPI the window is laid out for; the system DPI for a window not taken on.
UINT LayoutDpi(HWND window);

// A visible child at its 96-DPI rectangle scaled to the parent's DPI, remembered for a later
// change of DPI.
HWND CreateScaledChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style,
                       DWORD extendedStyle, RECT bounds96, int controlId);

// Sets the font of the window's DPI (when it exists) on the window and then on each child.
void SetLayoutFont(HWND window);

// WM_DPICHANGED: the window takes the suggested rectangle, its children their rectangles at the
// new DPI and the font of that DPI. Multi-line edit controls keep their text, selection and
// the line shown at the top.
void ChangeLayoutDpi(HWND window, UINT dpi, const RECT& suggested);

// WM_NCDESTROY: forgets the window and gives back its font.
void EndWindowLayout(HWND window);

}  // namespace vx::ui
