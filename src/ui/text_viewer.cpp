#include "ui/text_viewer.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "files/file_view.h"
#include "files/text_files.h"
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
  const wchar_t* earlierNotice;  // the first line while earlier bytes of the file are left out

  HWND viewerWindow = nullptr;
  HWND viewerEdit = nullptr;
  FileView view{};           // what of the file the edit control holds
  std::string readBuffer{};  // kept from step to step: a storm's steps read megabytes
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
    L"SNMP.txt cleared.",
    L"(Earlier entries are not shown here; they are in SNMP.txt.)"};
TextViewer logViewer{{L"SNMP_LOG_WND", L"Log (log.txt)", kViewerStyle, 980, 560, LogWindowProc},
                     &ui::WindowPaths::logPath,
                     1002,
                     L"Clear Log",
                     400,
                     120,
                     L"log.txt cleared.",
                     L"(Earlier lines are not shown here; they are in log.txt.)"};

const std::wstring& ViewedFile(const TextViewer& viewer) { return ui::windowPaths.*viewer.file; }

FileViewEdit FollowViewedFile(TextViewer& viewer) {
  return FollowFileView(viewer.view, ViewedFile(viewer), viewer.earlierNotice, viewer.readBuffer);
}

void ReplaceRange(HWND edit, size_t from, size_t to, const std::wstring& text) {
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(from), static_cast<LPARAM>(to));
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

// In pieces: the control keeps what stays, so a step costs what changed, not what is shown.
void ApplyViewEdit(HWND edit, const FileViewEdit& change) {
  if (change.replace) {
    SetWindowTextW(edit, change.text.c_str());
    return;
  }
  if (change.removeTo > change.removeFrom || !change.insert.empty()) {
    ReplaceRange(edit, change.removeFrom, change.removeTo, change.insert);
  }
  if (change.text.empty()) return;
  const auto end = static_cast<size_t>(GetWindowTextLengthW(edit));
  ReplaceRange(edit, end, end, change.text);
}

void FollowFile(TextViewer& viewer) {
  const FileViewEdit change = FollowViewedFile(viewer);
  if (viewer.viewerEdit != nullptr) ApplyViewEdit(viewer.viewerEdit, change);
}

void ClearViewedFile(TextViewer& viewer) {
  ClearFile(ViewedFile(viewer));
  ResetFileView(viewer.view, 0);
  SetWindowTextW(viewer.viewerEdit, L"");
  LogEvent(viewer.clearedMessage);
}

void CreateViewerControls(TextViewer& viewer, HWND window) {
  viewer.viewerEdit = ui::CreateChildControl(
      window, L"EDIT", L"", WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY,
      WS_EX_CLIENTEDGE, 12, 12, 940, 460, 0);
  // Without this the control stops taking text at about 32K characters and the view would
  // stop following a long journal.
  SendMessageW(viewer.viewerEdit, EM_SETLIMITTEXT, 0, 0);
  ui::CreateChildControl(window, L"BUTTON", viewer.clearText, 0, 0, 12, 482, viewer.clearWidth, 30,
                         viewer.clearId);
}

// The file as it is now (its last part when it is long), from the top; the timer then follows
// what it gains.
void ShowCurrentFile(TextViewer& viewer, HWND window) {
  ResetFileView(viewer.view, 0);
  SetWindowTextW(viewer.viewerEdit, FollowViewedFile(viewer).text.c_str());
  SetTimer(window, viewer.timerId, kPollPeriodMs, nullptr);
}

void OpenViewer(TextViewer& viewer) {
  ui::OpenToolWindow(
      viewer.viewerWindow, viewer.kind,
      [&viewer](HWND window) { CreateViewerControls(viewer, window); },
      [&viewer](HWND window) { ShowCurrentFile(viewer, window); });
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
