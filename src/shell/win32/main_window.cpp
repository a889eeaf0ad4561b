#include "shell/win32/main_window.h"

#include "config/forwarding_settings.h"
#include "server/server.h"
#include "ui/dpi_scaling.h"
#include "ui/forwarding_window.h"
#include "ui/gdi_objects.h"
#include "ui/status_window.h"
#include "ui/text_viewer.h"
#include "ui/ui_globals.h"
#include "ui/window_layout.h"
#include "ui/window_support.h"

namespace vx {
namespace {

constexpr const wchar_t* kMainClassName = L"SNMP_MAIN_WND";
constexpr const wchar_t* kMainCaption = L"Vextral PRO v1.0 (SNMP v1 and v2c)";
constexpr DWORD kMainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr SIZE kMainSize = {694, 90};  // at 96 DPI, frame included

constexpr int kStartStopId = 100;
constexpr int kForwardingId = 101;
constexpr int kMonitorId = 102;
constexpr int kLogId = 103;
constexpr int kStatusId = 104;

struct ButtonSpec {
  int id;
  const wchar_t* caption;
  int x;
  int width;
};

constexpr ButtonSpec kButtons[] = {
    {kStartStopId, L"Start server", 44, 140}, {kForwardingId, L"Forwarding", 194, 140},
    {kMonitorId, L"Monitor", 342, 140},       {kLogId, L"Log", 494, 82},
    {kStatusId, L"Status", 584, 80},
};
constexpr int kButtonTop = 10;
constexpr int kButtonHeight = 32;

// The Start/Stop button, whose caption follows the server.
HWND startButton = nullptr;

constexpr RECT kLampBounds = {16, 18, 34, 36};
constexpr COLORREF kLampRunning = RGB(0, 180, 0);
constexpr COLORREF kLampStopped = RGB(200, 0, 0);

// The server's report after each start and stop: new caption, lamp repainted.
void ShowServerStateInWindow(const wchar_t* caption) {
  if (startButton != nullptr) SetWindowTextW(startButton, caption);
  if (ui::mainWindow != nullptr) InvalidateRect(ui::mainWindow, nullptr, TRUE);
}

LRESULT OnCreate(HWND window) {
  ui::BeginWindowLayout(window, kMainSize);
  for (const ButtonSpec& button : kButtons) {
    const HWND control = ui::CreateChildControl(window, L"BUTTON", button.caption, 0, 0, button.x,
                                                kButtonTop, button.width, kButtonHeight, button.id);
    if (button.id == kStartStopId) startButton = control;
  }
  ui::ApplyUiFont(window);
  ServerStateChanged = &ShowServerStateInWindow;
  // Handled once the message loop runs: the server starts without the user's click.
  PostMessageW(window, WM_COMMAND, kStartStopId, 0);
  return 0;
}

void ToggleServer() {
  if (running.load()) {
    StopServer();
  } else {
    StartServer();
  }
}

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kStartStopId:
      ToggleServer();
      return 0;
    case kForwardingId:
      OpenForwardingWindow();
      return 0;
    case kMonitorId:
      OpenMonitorWindow();
      return 0;
    case kLogId:
      OpenLogWindow();
      return 0;
    case kStatusId:
      OpenStatusWindow();
      return 0;
    default:
      return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
  }
}

LRESULT OnPaint(HWND window) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(window, &paint);
  const ui::UniqueGdiObject<HBRUSH> lampBrush(
      CreateSolidBrush(running.load() ? kLampRunning : kLampStopped));
  const HGDIOBJ previous = SelectObject(dc, lampBrush.get());
  const UINT dpi = ui::LayoutDpi(window);
  Ellipse(dc, ui::ScaleToDpi(kLampBounds.left, dpi), ui::ScaleToDpi(kLampBounds.top, dpi),
          ui::ScaleToDpi(kLampBounds.right, dpi), ui::ScaleToDpi(kLampBounds.bottom, dpi));
  SelectObject(dc, previous);  // the brush is deselected before it is deleted
  EndPaint(window, &paint);
  return 0;
}

LRESULT OnDestroy() {
  StopServer();
  ServerStateChanged = nullptr;
  SaveConfig();
  PostQuitMessage(0);
  return 0;
}

}  // namespace

void RegisterMainWindowClass() { ui::RegisterWindowClass(kMainClassName, MainWindowProc); }

HWND CreateMainWindow(HINSTANCE instance) {
  return CreateWindowExW(0, kMainClassName, kMainCaption, kMainStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                         kMainSize.cx, kMainSize.cy, nullptr, nullptr, instance, nullptr);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  switch (message) {
    case WM_CREATE:
      return OnCreate(window);
    case WM_COMMAND:
      return OnCommand(window, wParam, lParam);
    case WM_PAINT:
      return OnPaint(window);
    case WM_DESTROY:
      return OnDestroy();
    default:
      return ui::HandleCommonMessage(window, message, wParam, lParam);
  }
}

}  // namespace vx
