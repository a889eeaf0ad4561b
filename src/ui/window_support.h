// What every window of the program shares: its class registration, the owned tool-window frame,
// child controls, the UI font and the messages that all windows answer alike.
#pragma once
#include <windows.h>

#include <functional>

namespace vx::ui {

// Resource id of the program icon (vextral.rc).
inline constexpr int kProgramIconId = 1;

// Registers a window class with the white background brush, the arrow cursor and the program
// icon. A repeated registration fails because the class exists; that is harmless and ignored.
void RegisterWindowClass(const wchar_t* className, WNDPROC windowProc);

// A visible child control; extraStyle is added to WS_CHILD | WS_VISIBLE. The rectangle is in
// 96-DPI pixels and scaled to the parent's DPI.
HWND CreateChildControl(HWND parent, const wchar_t* className, const wchar_t* text,
                        DWORD extraStyle, DWORD extendedStyle, int x, int y, int width, int height,
                        int controlId);

// Sets the UI font of the window's DPI (when it exists) on the window and then on each child.
void ApplyUiFont(HWND window);

// What every window of the program answers alike, for the end of its window procedure:
// WM_CTLCOLOREDIT and WM_CTLCOLORSTATIC paint the control black on opaque white, WM_CLOSE
// destroys the window, WM_DPICHANGED lays it out for the new DPI, WM_NCDESTROY gives back its
// font, any other message goes to DefWindowProcW.
LRESULT HandleCommonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// A tool window of which at most one is open: its class, caption, frame style and size (at
// 96 DPI).
struct ToolWindowKind {
  const wchar_t* className;
  const wchar_t* title;
  DWORD style;
  int width;
  int height;
  WNDPROC windowProc;
};

// Opens the one window of its kind, whose handle `window` holds (null while it is closed):
// brings it to the front when it is open. Otherwise registers the class, creates the window
// hidden and sized for its DPI, lets createChildren make its controls, sets the UI font on them,
// lets fill give them their content (and start timers), and shows it.
void OpenToolWindow(HWND& window, const ToolWindowKind& kind,
                    const std::function<void(HWND)>& createChildren,
                    const std::function<void(HWND)>& fill);

}  // namespace vx::ui
