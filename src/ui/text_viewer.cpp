#include "ui/text_viewer.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "files/file_view.h"
#include "files/text_files.h"
#include "ui/find_in_viewer.h"
#include "ui/ui_globals.h"
#include "ui/window_support.h"

namespace vx {
namespace {

constexpr UINT kPollPeriodMs = 400;
// An edit control's cost follows the characters it takes at once (under Wine about a second
// for a million), so long texts go in pieces, one per tick of a fast timer. Timer messages come
// last, after input and painting, and the window thread answers everything else in between.
constexpr UINT kPiecePeriodMs = 10;
constexpr size_t kPieceCharacters = 32 * 1024;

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
  const char* fileName;          // named where a long line is cut

  HWND viewerWindow = nullptr;
  HWND viewerEdit = nullptr;
  FileView view{};           // what of the file the edit control holds
  std::string readBuffer{};  // kept from step to step: a storm's steps read megabytes
  std::wstring pending{};    // text still to go into the edit control, from pendingStart
  size_t pendingStart = 0;
  // The first fill: it leaves the selection and the scroll position to the user, so the view
  // stays at the top until they search, click or move.
  bool firstFill = false;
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
    L"(Earlier entries are not shown here; they are in SNMP.txt.)",
    "SNMP.txt"};
TextViewer logViewer{{L"SNMP_LOG_WND", L"Log (log.txt)", kViewerStyle, 980, 560, LogWindowProc},
                     &ui::WindowPaths::logPath,
                     1002,
                     L"Clear Log",
                     400,
                     120,
                     L"log.txt cleared.",
                     L"(Earlier lines are not shown here; they are in log.txt.)",
                     "log.txt"};

const std::wstring& ViewedFile(const TextViewer& viewer) { return ui::windowPaths.*viewer.file; }

FileViewEdit FollowViewedFile(TextViewer& viewer) {
  return FollowFileView(viewer.view, ViewedFile(viewer), {viewer.earlierNotice, viewer.fileName},
                        viewer.readBuffer);
}

void ReplaceRange(HWND edit, size_t from, size_t to, const std::wstring& text) {
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(from), static_cast<LPARAM>(to));
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void AppendAtEnd(HWND edit, const std::wstring& text) {
  const auto length = static_cast<size_t>(GetWindowTextLengthW(edit));
  ReplaceRange(edit, length, length, text);
}

// Appends where the user does not look: the selection and the first visible line stay.
void AppendKeepingView(HWND edit, const std::wstring& text) {
  DWORD start = 0;
  DWORD end = 0;
  // The positions through the pointers: the result packs them into 16 bits each.
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const LRESULT top = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
  AppendAtEnd(edit, text);
  SendMessageW(edit, EM_SETSEL, start, end);
  SendMessageW(edit, EM_LINESCROLL, 0, top - SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
}

bool HasPending(const TextViewer& viewer) { return viewer.pendingStart < viewer.pending.size(); }

// For Find, which says so when it searched only what is in so far.
bool ViewerStillFills(HWND window) {
  for (const TextViewer* viewer : {&monitorViewer, &logViewer}) {
    if (viewer->viewerWindow == window) return HasPending(*viewer);
  }
  return false;
}

void SetStepPeriod(TextViewer& viewer, UINT periodMs) {
  SetTimer(viewer.viewerWindow, viewer.timerId, periodMs, nullptr);
}

// The next piece of the pending text, appended at the end (or as the whole text, after a
// replacement); the file is polled again once all of it is in.
void ShowNextPiece(TextViewer& viewer, bool asWholeText) {
  const size_t end = ViewPieceEnd(viewer.pending, viewer.pendingStart, kPieceCharacters);
  const std::wstring piece = viewer.pending.substr(viewer.pendingStart, end - viewer.pendingStart);
  viewer.pendingStart = end;
  if (asWholeText) {
    // From the top, the caret at the start.
    SetWindowTextW(viewer.viewerEdit, piece.c_str());
    SendMessageW(viewer.viewerEdit, EM_SETSEL, 0, 0);
    SendMessageW(viewer.viewerEdit, EM_SCROLLCARET, 0, 0);
  } else if (viewer.firstFill) {
    AppendKeepingView(viewer.viewerEdit, piece);
  } else {
    // Growth: the caret to the end, which is scrolled into view.
    AppendAtEnd(viewer.viewerEdit, piece);
  }
  if (HasPending(viewer)) return;
  viewer.pending.clear();
  viewer.pendingStart = 0;
  viewer.firstFill = false;
  SetStepPeriod(viewer, kPollPeriodMs);
}

// The control keeps what stays, so a step costs what changed, not what is shown.
void ApplyViewEdit(TextViewer& viewer, FileViewEdit change) {
  if (!change.replace && (change.removeTo > change.removeFrom || !change.insert.empty())) {
    ReplaceRange(viewer.viewerEdit, change.removeFrom, change.removeTo, change.insert);
  }
  if (!change.replace && change.text.empty()) return;
  viewer.pending = std::move(change.text);
  viewer.pendingStart = 0;
  ShowNextPiece(viewer, change.replace);
  if (HasPending(viewer)) SetStepPeriod(viewer, kPiecePeriodMs);
}

void Step(TextViewer& viewer) {
  if (viewer.viewerEdit == nullptr) return;
  if (HasPending(viewer)) {
    ShowNextPiece(viewer, false);
    return;
  }
  ApplyViewEdit(viewer, FollowViewedFile(viewer));
}

void ClearViewedFile(TextViewer& viewer) {
  ClearFile(ViewedFile(viewer));
  ResetFileView(viewer.view, 0);
  viewer.pending.clear();
  viewer.pendingStart = 0;
  viewer.firstFill = false;
  SetStepPeriod(viewer, kPollPeriodMs);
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
  ui::EnableFindIn(window, viewer.viewerEdit, ViewerStillFills);
  ui::CreateChildControl(window, L"BUTTON", viewer.clearText, 0, 0, 12, 482, viewer.clearWidth, 30,
                         viewer.clearId);
}

// The file as it is now (its last part when it is long), from the top; the timer then follows
// what it gains.
void ShowCurrentFile(TextViewer& viewer, HWND window) {
  viewer.view = FileView{};
  SetTimer(window, viewer.timerId, kPollPeriodMs, nullptr);
  FileViewEdit first = FollowViewedFile(viewer);
  first.replace = true;
  viewer.firstFill = true;
  ApplyViewEdit(viewer, std::move(first));
}

void OpenViewer(TextViewer& viewer) {
  ui::OpenToolWindow(
      viewer.viewerWindow, viewer.kind,
      [&viewer](HWND window) { CreateViewerControls(viewer, window); },
      [&viewer](HWND window) { ShowCurrentFile(viewer, window); });
}

LRESULT OnTimer(TextViewer& viewer, WPARAM timerId) {
  if (timerId == viewer.timerId) Step(viewer);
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
