#include "ui/forwarding_window.h"

#include <windows.h>

#include <array>
#include <string>

#include "config/forwarding_settings.h"
#include "files/text_files.h"
#include "ui/window_support.h"

namespace vx {
namespace {

constexpr const wchar_t* kClassName = L"SNMP_FWD_WND";
constexpr int kSaveId = 200;
constexpr int kCancelId = 201;

HWND forwardingWindow = nullptr;
HWND enabledCheck = nullptr;
HWND ipEdit = nullptr;
HWND portEdit = nullptr;

// The field's text, cut to what fits a zeroed buffer of Size characters when Size - 1 is
// passed as its size (so at most Size - 2 characters).
template <size_t Size>
std::wstring ReadField(HWND edit) {
  std::array<wchar_t, Size> buffer{};
  GetWindowTextW(edit, buffer.data(), static_cast<int>(Size - 1));
  return std::wstring(buffer.data());
}

void SaveForwardingSettings() {
  forwardingEnabled.store(SendMessageW(enabledCheck, BM_GETCHECK, 0, 0) == BST_CHECKED);
  std::wstring ip = ReadField<256>(ipEdit);
  if (ip.empty()) ip = kDefaultForwardingIp;
  const int32_t port = PortOrDefault(ReadField<64>(portEdit));
  SetForwardingTarget(std::move(ip), port);
  SaveConfig();
  LogEvent(L"Forwarding updated.");
}

void CreateForwardingControls(HWND window) {
  using ui::CreateChildControl;
  CreateChildControl(window, L"STATIC", L"Forwarding enabled:", 0, 0, 20, 20, 150, 20, 0);
  enabledCheck =
      CreateChildControl(window, L"BUTTON", L"On/Off", BS_AUTOCHECKBOX, 0, 180, 18, 100, 22, 0);
  CreateChildControl(window, L"STATIC", L"Forward IP:", 0, 0, 20, 60, 150, 20, 0);
  ipEdit = CreateChildControl(window, L"EDIT", L"", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 180, 58, 200,
                              24, 0);
  CreateChildControl(window, L"STATIC", L"Forward Port:", 0, 0, 20, 95, 150, 20, 0);
  portEdit = CreateChildControl(window, L"EDIT", L"", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 180, 93, 80,
                                24, 0);
  CreateChildControl(window, L"BUTTON", L"Save", 0, 0, 180, 135, 90, 28, kSaveId);
  CreateChildControl(window, L"BUTTON", L"Cancel", 0, 0, 290, 135, 90, 28, kCancelId);
}

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kSaveId:
      SaveForwardingSettings();
      DestroyWindow(window);
      return 0;
    case kCancelId:
      DestroyWindow(window);
      return 0;
    default:
      return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
  }
}

LRESULT CALLBACK ForwardingWindowProc(HWND window, UINT message, WPARAM wParam,
                                      LPARAM lParam) noexcept {
  switch (message) {
    case WM_COMMAND:
      return OnCommand(window, wParam, lParam);
    case WM_DESTROY:
      forwardingWindow = nullptr;
      return 0;
    default:
      return ui::HandleCommonMessage(window, message, wParam, lParam);
  }
}

}  // namespace

void OpenForwardingWindow() {
  ui::OpenToolWindow(
      forwardingWindow,
      {kClassName, L"Forwarding", WS_CAPTION | WS_SYSMENU, 420, 210, ForwardingWindowProc},
      CreateForwardingControls, [](HWND) { FillForwardingControls(); });
}

void FillForwardingControls() {
  if (forwardingWindow == nullptr) return;
  SendMessageW(enabledCheck, BM_SETCHECK, forwardingEnabled.load() ? BST_CHECKED : BST_UNCHECKED,
               0);
  SetWindowTextW(ipEdit, forwardingIp.c_str());
  SetWindowTextW(portEdit, std::to_wstring(forwardingPort).c_str());
}

}  // namespace vx
