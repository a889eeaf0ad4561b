#include "ui/window_support.h"

#include "ui/ui_globals.h"
#include "ui/window_layout.h"

namespace vx::ui {
namespace {

// The answer to WM_CTLCOLOREDIT and WM_CTLCOLORSTATIC: black on opaque white.
LRESULT PaintControlWhite(WPARAM deviceContext) {
  const auto dc = reinterpret_cast<HDC>(deviceContext);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 255, 255));
  SetTextColor(dc, RGB(0, 0, 0));
  return reinterpret_cast<LRESULT>(backgroundBrush);
}

// The new DPI is the same across and down; the suggested rectangle is the system's.
LRESULT OnDpiChanged(HWND window, WPARAM wParam, LPARAM lParam) {
  const auto* suggested = reinterpret_cast<const RECT*>(lParam);
  if (suggested != nullptr) ChangeLayoutDpi(window, LOWORD(wParam), *suggested);
  return 0;
}

// A hidden pop-up owned by the main window, placed by the system.
HWND CreateToolWindow(const ToolWindowKind& kind) {
  return CreateWindowExW(WS_EX_DLGMODALFRAME, kind.className, kind.title, kind.style, CW_USEDEFAULT,
                         CW_USEDEFAULT, kind.width, kind.height, mainWindow, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

void RegisterWindowClass(const wchar_t* className, WNDPROC windowProc) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.style = 0;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kProgramIconId));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = backgroundBrush;
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
}

HWND CreateChildControl(HWND parent, const wchar_t* className, const wchar_t* text,
                        DWORD extraStyle, DWORD extendedStyle, int x, int y, int width, int height,
                        int controlId) {
  return CreateScaledChild(parent, className, text, extraStyle, extendedStyle,
                           {x, y, width, height}, controlId);
}

void ApplyUiFont(HWND window) { SetLayoutFont(window); }

LRESULT HandleCommonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return PaintControlWhite(wParam);
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DPICHANGED:
      return OnDpiChanged(window, wParam, lParam);
    case WM_NCDESTROY:
      EndWindowLayout(window);
      return DefWindowProcW(window, message, wParam, lParam);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void OpenToolWindow(HWND& window, const ToolWindowKind& kind,
                    const std::function<void(HWND)>& createChildren,
                    const std::function<void(HWND)>& fill) {
  if (window != nullptr) {
    SetForegroundWindow(window);
    return;
  }
  RegisterWindowClass(kind.className, kind.windowProc);
  window = CreateToolWindow(kind);
  if (window == nullptr) return;
  BeginWindowLayout(window, {kind.width, kind.height});
  createChildren(window);
  ApplyUiFont(window);
  fill(window);
  ShowWindow(window, SW_SHOW);
}

}  // namespace vx::ui
