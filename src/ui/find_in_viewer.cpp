#include "ui/find_in_viewer.h"

// After windows.h, which they need.
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/text_search.h"

namespace vx::ui {
namespace {

// What the accelerators send to the viewer window.
constexpr WORD kOpenFindCommand = 600;     // Ctrl+F
constexpr WORD kFindAgainCommand = 601;    // F3
constexpr WORD kFindReverseCommand = 602;  // Shift+F3
constexpr UINT_PTR kFindSubclassId = 1;

// The dialog writes the word and reads the request while it is open, so both live as long as the
// program. There is one dialog at a time, for one viewer.
wchar_t findWord[256] = {};
FINDREPLACEW findRequest{};
HWND findDialog = nullptr;
HWND findViewer = nullptr;
// The viewer windows whose keys search, while they exist.
struct FindViewer {
  HWND window;
  StillFills stillFills;
};
std::vector<FindViewer> findViewers;
// The direction and Match case that the user last chose; a new dialog starts with them.
DWORD chosenFlags = FR_DOWN;

UINT FindMessage() {
  static const UINT message = RegisterWindowMessageW(FINDMSGSTRINGW);
  return message;
}

std::wstring TextOf(HWND edit) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
  return text;
}

auto IsViewer(HWND window) {
  return [window](const FindViewer& viewer) { return viewer.window == window; };
}

const FindViewer* FindViewerOf(HWND window) {
  const auto found = std::find_if(findViewers.begin(), findViewers.end(), IsViewer(window));
  return found == findViewers.end() ? nullptr : &*found;
}

size_t LineCount(const std::wstring& text) {
  const auto ends = static_cast<size_t>(std::count(text.begin(), text.end(), L'\n'));
  return ends + (!text.empty() && text.back() != L'\n' ? 1 : 0);
}

void SayNotFound(HWND viewer, const std::wstring& searched) {
  wchar_t caption[128] = {};
  GetWindowTextW(viewer, caption, static_cast<int>(std::size(caption)));
  std::wstring message = L"Cannot find \"" + std::wstring(findWord) + L"\".";
  const FindViewer* target = FindViewerOf(viewer);
  if (target != nullptr && target->stillFills(viewer)) {
    message += L"\n\nStill loading: searched the first " + std::to_wstring(LineCount(searched)) +
               L" lines.";
  }
  // Over the dialog when it searches this viewer, as the answer to its Find Next.
  const HWND owner = findDialog != nullptr && findViewer == viewer ? findDialog : viewer;
  MessageBoxW(owner, message.c_str(), caption, MB_OK | MB_ICONINFORMATION);
}

// Down from the selection's end or up from its start, as often as the user asks, so each search
// passes the match before it.
void Search(HWND viewer, HWND edit, SearchDirection direction) {
  const std::wstring text = TextOf(edit);
  DWORD start = 0;
  DWORD end = 0;
  // The positions through the pointers: the result packs them into 16 bits each.
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const TextSearch search{findWord, (chosenFlags & FR_MATCHCASE) != 0, direction};
  const auto found = FindInText(text, direction == SearchDirection::down ? end : start, search);
  if (!found) {
    SayNotFound(viewer, text);
    return;
  }
  SendMessageW(edit, EM_SETSEL, *found, *found + search.needle.size());
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

SearchDirection ChosenDirection(bool reversed) {
  const bool down = (chosenFlags & FR_DOWN) != 0;
  return down != reversed ? SearchDirection::down : SearchDirection::up;
}

void CloseFindDialog() {
  const HWND dialog = findDialog;
  findDialog = nullptr;
  findViewer = nullptr;
  if (dialog != nullptr && IsWindow(dialog)) DestroyWindow(dialog);
}

void OpenFindDialogFor(HWND viewer) {
  if (findDialog != nullptr && findViewer == viewer) {
    SetActiveWindow(findDialog);
    return;
  }
  // Open for the other viewer: it is owned by that one, so a new one is made for this viewer.
  CloseFindDialog();
  findRequest = FINDREPLACEW{};
  findRequest.lStructSize = sizeof findRequest;
  findRequest.hwndOwner = viewer;
  findRequest.lpstrFindWhat = findWord;
  findRequest.wFindWhatLen = static_cast<WORD>(std::size(findWord));
  // No "Match whole word only": the search has no notion of words.
  findRequest.Flags = chosenFlags | FR_HIDEWHOLEWORD;
  findDialog = FindTextW(&findRequest);
  if (findDialog != nullptr) findViewer = viewer;
}

// What the dialog tells its owner: Find Next was pressed, or the dialog is closing.
LRESULT OnFindDialogMessage(HWND viewer, HWND edit) {
  if ((findRequest.Flags & FR_DIALOGTERM) != 0) {
    findDialog = nullptr;
    findViewer = nullptr;
  } else if ((findRequest.Flags & FR_FINDNEXT) != 0) {
    chosenFlags = findRequest.Flags & (FR_DOWN | FR_MATCHCASE);
    Search(viewer, edit, ChosenDirection(false));
  }
  return 0;
}

bool OnFindCommand(HWND viewer, HWND edit, WORD command) {
  switch (command) {
    case kOpenFindCommand:
      OpenFindDialogFor(viewer);
      return true;
    case kFindAgainCommand:
    case kFindReverseCommand:
      // Nothing to search for yet: the word is asked for first.
      if (findWord[0] == L'\0') {
        OpenFindDialogFor(viewer);
      } else {
        Search(viewer, edit, ChosenDirection(command == kFindReverseCommand));
      }
      return true;
    default:
      return false;
  }
}

// Placed in front of the viewer's own window procedure; the edit control rides along as the
// subclass's data.
LRESULT CALLBACK FindInViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR data) noexcept {
  const HWND edit = reinterpret_cast<HWND>(data);
  if (message == FindMessage()) return OnFindDialogMessage(window, edit);
  switch (message) {
    case WM_COMMAND:
      if (OnFindCommand(window, edit, LOWORD(wParam))) return 0;
      break;
    case WM_DESTROY:
      if (findViewer == window) CloseFindDialog();
      break;
    case WM_NCDESTROY:
      std::erase_if(findViewers, IsViewer(window));
      RemoveWindowSubclass(window, FindInViewerProc, kFindSubclassId);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void EnableFindIn(HWND viewerWindow, HWND edit, StillFills stillFills) {
  if (SetWindowSubclass(viewerWindow, FindInViewerProc, kFindSubclassId,
                        reinterpret_cast<DWORD_PTR>(edit))) {
    findViewers.push_back({viewerWindow, stillFills});
  }
}

HACCEL CreateFindAccelerators() {
  ACCEL keys[] = {
      {FVIRTKEY | FCONTROL, 'F', kOpenFindCommand},
      {FVIRTKEY, VK_F3, kFindAgainCommand},
      {FVIRTKEY | FSHIFT, VK_F3, kFindReverseCommand},
  };
  return CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
}

HWND FindKeysTarget(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return nullptr;
  if (message.hwnd == nullptr) return nullptr;
  const HWND root = GetAncestor(message.hwnd, GA_ROOT);
  if (findDialog != nullptr && root == findDialog) return findViewer;
  return FindViewerOf(root) != nullptr ? root : nullptr;
}

HWND OpenFindDialog() { return findDialog; }

}  // namespace vx::ui
