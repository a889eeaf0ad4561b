#include "ui/text_viewer.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "files/text_files.h"
#include "platform/file_system.h"
#include "ui/find_in_viewer.h"
#include "ui/ui_globals.h"
#include "ui/window_support.h"

namespace vx {
namespace {

constexpr UINT kPollPeriodMs = 400;

// One viewer: what differs between the two windows, and each window's own state.
struct TextViewer {
  ui::ToolWindowKind kind;
  std::wstring ui::WindowPaths::*file;
  UINT_PTR timerId;
  const wchar_t* clearText;
  int clearId;
  int clearWidth;
  const wchar_t* clearedMessage;

  HWND viewerWindow = nullptr;
  HWND viewerEdit = nullptr;
  uint64_t shownSize = 0;  // the file's bytes up to here are in the edit control
};

LRESULT CALLBACK MonitorWindowProc(HWND, UINT, WPARAM, LPARAM) noexcept;
LRESULT CALLBACK LogWindowProc(HWND, UINT, WPARAM, LPARAM) noexcept;

constexpr DWORD kViewerStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

TextViewer monitorViewer{
    {L"SNMP_MON_WND", L"Monitor (SNMP.txt)", kViewerStyle, 980, 560, MonitorWindowProc},
    &ui::WindowPaths::journalPath,
    1001,
    L"Clear SNMP Traps",
    300,
    160,
    L"SNMP.txt cleared."};
TextViewer logViewer{{L"SNMP_LOG_WND", L"Log (log.txt)", kViewerStyle, 980, 560, LogWindowProc},
                     &ui::WindowPaths::logPath,
                     1002,
                     L"Clear Log",
                     400,
                     120,
                     L"log.txt cleared."};

const std::wstring& ViewedFile(const TextViewer& viewer) { return ui::windowPaths.*viewer.file; }

uint64_t ViewedFileSize(const TextViewer& viewer) {
  return platform::FileSize(ViewedFile(viewer)).value_or(0);
}

void AppendToView(HWND edit, const std::wstring& text) {
  const int end = GetWindowTextLengthW(edit);
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void FollowFile(TextViewer& viewer) {
  const uint64_t size = ViewedFileSize(viewer);
  if (size == viewer.shownSize) return;
  if (size < viewer.shownSize) {
    // Emptied or replaced by something shorter: only what it gains from now on is shown.
    viewer.shownSize = size;
    SetWindowTextW(viewer.viewerEdit, L"");
    return;
  }
  const std::wstring added = ReadFileTail(ViewedFile(viewer), viewer.shownSize);
  viewer.shownSize = size;
  if (!added.empty() && viewer.viewerEdit != nullptr) AppendToView(viewer.viewerEdit, added);
}

void ClearViewedFile(TextViewer& viewer) {
  ClearFile(ViewedFile(viewer));
  viewer.shownSize = 0;
  SetWindowTextW(viewer.viewerEdit, L"");
  LogEvent(viewer.clearedMessage);
}

void CreateViewerControls(TextViewer& viewer, HWND window) {
  viewer.viewerEdit = ui::CreateChildControl(
      window, L"EDIT", L"", WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_NOHIDESEL,
      WS_EX_CLIENTEDGE, 12, 12, 940, 460, 0);
  // Without this the control stops taking text at about 32K characters and the view would
  // stop following a long journal.
  SendMessageW(viewer.viewerEdit, EM_SETLIMITTEXT, 0, 0);
  // Ctrl+F and F3 search the view; ES_NOHIDESEL keeps a match marked while the Find dialog has
  // the focus.
  ui::EnableFindIn(window, viewer.viewerEdit);
  ui::CreateChildControl(window, L"BUTTON", viewer.clearText, 0, 0, 12, 482, viewer.clearWidth, 30,
                         viewer.clearId);
}

// The whole file as it is now; the timer then follows what it gains.
void ShowWholeFile(TextViewer& viewer, HWND window) {
  viewer.shownSize = ViewedFileSize(viewer);
  SetWindowTextW(viewer.viewerEdit, ReadTextFile(ViewedFile(viewer)).c_str());
  SetTimer(window, viewer.timerId, kPollPeriodMs, nullptr);
}

void OpenViewer(TextViewer& viewer) {
  ui::OpenToolWindow(
      viewer.viewerWindow, viewer.kind,
      [&viewer](HWND window) { CreateViewerControls(viewer, window); },
      [&viewer](HWND window) { ShowWholeFile(viewer, window); });
}

LRESULT OnTimer(TextViewer& viewer, WPARAM timerId) {
  if (timerId == viewer.timerId) FollowFile(viewer);
  return 0;
}

LRESULT OnCommand(TextViewer& viewer, HWND window, WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) != viewer.clearId) return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
  ClearViewedFile(viewer);
  return 0;
}

LRESULT OnDestroy(TextViewer& viewer, HWND window) {
  KillTimer(window, viewer.timerId);
  viewer.viewerWindow = nullptr;
  return 0;
}

LRESULT ViewerWindowProc(TextViewer& viewer, HWND window, UINT message, WPARAM wParam,
                         LPARAM lParam) noexcept {
  switch (message) {
    case WM_TIMER:
      return OnTimer(viewer, wParam);
    case WM_COMMAND:
      return OnCommand(viewer, window, wParam, lParam);
    case WM_DESTROY:
      return OnDestroy(viewer, window);
    default:
      return ui::HandleCommonMessage(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK MonitorWindowProc(HWND window, UINT message, WPARAM wParam,
                                   LPARAM lParam) noexcept {
  return ViewerWindowProc(monitorViewer, window, message, wParam, lParam);
}

LRESULT CALLBACK LogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  return ViewerWindowProc(logViewer, window, message, wParam, lParam);
}

}  // namespace

void OpenMonitorWindow() { OpenViewer(monitorViewer); }
void OpenLogWindow() { OpenViewer(logViewer); }

}  // namespace vx
