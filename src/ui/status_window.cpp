#include "ui/status_window.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "config/forwarding_settings.h"
#include "mib/mib.h"
#include "platform/clock.h"
#include "server/server.h"
#include "ui/mib_commands.h"
#include "ui/ui_globals.h"
#include "ui/window_support.h"

namespace vx {
namespace {

constexpr const wchar_t* kClassName = L"SNMP_STATUS_WND";
constexpr int kImportId = 500;
constexpr int kDeleteId = 501;
constexpr UINT_PTR kRefreshTimerId = 1003;
constexpr UINT kRefreshPeriodMs = 700;

HWND statusWindow = nullptr;
HWND serverText = nullptr;
HWND listeningText = nullptr;
HWND forwardingText = nullptr;
HWND lastTrapText = nullptr;
HWND foldersText = nullptr;
HWND mibCountText = nullptr;
HWND mibList = nullptr;

// The label and the spaces after it, so that the values line up at the given column.
std::wstring Label(std::wstring_view label, size_t width) {
  std::wstring text(label);
  text.resize(width, L' ');
  return text;
}

std::wstring ServerLine() {
  return Label(L"Server:", 25) + (running.load() ? L"RUNNING" : L"STOPPED");
}

std::wstring ListeningLine() {
  std::wstring text = Label(L"Listening:", 24) + L"UDP 162 (traps)";
  if (AgentSocketValid() || running.load()) text += L"  |  UDP 161 (snmp)";
  return text;
}

std::wstring ForwardingLine() {
  return Label(L"Forwarding:", 21) + (forwardingEnabled.load() ? L"ON" : L"OFF") + L"  ->  " +
         forwardingIp + L":" + std::to_wstring(forwardingPort);
}

std::wstring FoldersText() {
  return Label(L"Data dir:", 23) + ui::windowPaths.dataDir + L"\r\n" + Label(L"MIB dir:", 23) +
         ui::windowPaths.mibDir;
}

std::wstring MibCountLine(const std::vector<std::wstring>& mibFiles) {
  return L"Loaded MIB files: " + std::to_wstring(static_cast<int32_t>(mibFiles.size())) +
         L"  |  OID mappings: " + std::to_wstring(OidMappingCount());
}

std::wstring LastTrapLine() {
  std::wstring text = Label(L"Last trap:", 23);
  const uint64_t tick = lastTrapTick.load();
  if (tick == 0) return text + L"(none)";
  const uint64_t ageSeconds = (platform::TickCount64() - tick) / 1000;
  return text + CopyLastTrapSource() + L"  (" + std::to_wstring(ageSeconds) + L"s ago)";
}

void FillMibList(const std::vector<std::wstring>& mibFiles) {
  SendMessageW(mibList, LB_RESETCONTENT, 0, 0);
  for (const std::wstring& name : mibFiles) {
    SendMessageW(mibList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
}

void CreateStatusControls(HWND window) {
  using ui::CreateChildControl;
  serverText = CreateChildControl(window, L"STATIC", L"", 0, 0, 12, 12, 680, 20, 0);
  listeningText = CreateChildControl(window, L"STATIC", L"", 0, 0, 12, 36, 680, 20, 0);
  forwardingText = CreateChildControl(window, L"STATIC", L"", 0, 0, 12, 60, 680, 20, 0);
  lastTrapText = CreateChildControl(window, L"STATIC", L"", 0, 0, 12, 84, 680, 20, 0);
  foldersText = CreateChildControl(window, L"STATIC", L"", 0, 0, 12, 112, 680, 44, 0);
  mibCountText = CreateChildControl(window, L"STATIC", L"", 0, 0, 12, 164, 680, 20, 0);
  CreateChildControl(window, L"STATIC", L"Imported MIB files:", 0, 0, 12, 190, 200, 20, 0);
  mibList = CreateChildControl(window, L"LISTBOX", L"", WS_VSCROLL | LBS_NOTIFY, WS_EX_CLIENTEDGE,
                               12, 212, 680, 240, 0);
  CreateChildControl(window, L"BUTTON", L"Import MIB Files", 0, 0, 12, 466, 150, 30, kImportId);
  CreateChildControl(window, L"BUTTON", L"Delete all MIBs", 0, 0, 172, 466, 150, 30, kDeleteId);
}

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kImportId:
      if (ImportMibFiles(window)) RefreshStatusWindow();
      return 0;
    case kDeleteId:
      if (DeleteAllMibs(window)) RefreshStatusWindow();
      return 0;
    default:
      return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
  }
}

LRESULT OnTimer(WPARAM timerId) {
  if (timerId == kRefreshTimerId) RefreshStatusWindow();
  return 0;
}

LRESULT OnDestroy(HWND window) {
  KillTimer(window, kRefreshTimerId);
  statusWindow = nullptr;
  return 0;
}

LRESULT CALLBACK StatusWindowProc(HWND window, UINT message, WPARAM wParam,
                                  LPARAM lParam) noexcept {
  switch (message) {
    case WM_COMMAND:
      return OnCommand(window, wParam, lParam);
    case WM_TIMER:
      return OnTimer(wParam);
    case WM_DESTROY:
      return OnDestroy(window);
    default:
      return ui::HandleCommonMessage(window, message, wParam, lParam);
  }
}

}  // namespace

void OpenStatusWindow() {
  ui::OpenToolWindow(
      statusWindow,
      {kClassName, L"Status", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 720, 560, StatusWindowProc},
      CreateStatusControls, [](HWND window) {
        RefreshStatusWindow();
        SetTimer(window, kRefreshTimerId, kRefreshPeriodMs, nullptr);
      });
}

void RefreshStatusWindow() {
  if (statusWindow == nullptr) return;
  SetWindowTextW(serverText, ServerLine().c_str());
  SetWindowTextW(listeningText, ListeningLine().c_str());
  SetWindowTextW(forwardingText, ForwardingLine().c_str());
  SetWindowTextW(foldersText, FoldersText().c_str());
  const std::vector<std::wstring> mibFiles = ListMibFiles();
  SetWindowTextW(mibCountText, MibCountLine(mibFiles).c_str());
  FillMibList(mibFiles);
  SetWindowTextW(lastTrapText, LastTrapLine().c_str());
}

}  // namespace vx
