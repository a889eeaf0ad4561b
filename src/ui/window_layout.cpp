#include "ui/window_layout.h"

#include <vector>

#include "ui/dpi_scaling.h"
#include "ui/ui_font.h"
#include "ui/ui_globals.h"

namespace vx::ui {
namespace {

struct LaidOutChild {
  HWND handle;
  RECT bounds96;  // left, top, width, height
};

struct LaidOutWindow {
  HWND window;
  UINT dpi;
  HFONT font;
  std::vector<LaidOutChild> children;
};

// The open windows of the program: a handful.
std::vector<LaidOutWindow> windows;

LaidOutWindow* Find(HWND window) {
  for (LaidOutWindow& laidOut : windows) {
    if (laidOut.window == window) return &laidOut;
  }
  return nullptr;
}

RECT ScaleBounds(const RECT& bounds96, UINT dpi) {
  return {ScaleToDpi(bounds96.left, dpi), ScaleToDpi(bounds96.top, dpi),
          ScaleToDpi(bounds96.right, dpi), ScaleToDpi(bounds96.bottom, dpi)};
}

bool IsMultiLineEdit(HWND control) {
  wchar_t className[8] = {};
  GetClassNameW(control, className, 8);
  return lstrcmpiW(className, L"Edit") == 0 &&
         (GetWindowLongPtrW(control, GWL_STYLE) & ES_MULTILINE) != 0;
}

// The first character shown of each multi-line edit control, in the order of the children.
std::vector<LRESULT> TopCharacters(const LaidOutWindow& laidOut) {
  std::vector<LRESULT> tops;
  for (const LaidOutChild& child : laidOut.children) {
    if (!IsMultiLineEdit(child.handle)) continue;
    const LRESULT line = SendMessageW(child.handle, EM_GETFIRSTVISIBLELINE, 0, 0);
    tops.push_back(SendMessageW(child.handle, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
  }
  return tops;
}

// Lines wrap anew at another width and font: the line that holds the former first character
// is scrolled back to the top.
void ScrollBackToTops(const LaidOutWindow& laidOut, const std::vector<LRESULT>& tops) {
  size_t next = 0;
  for (const LaidOutChild& child : laidOut.children) {
    if (!IsMultiLineEdit(child.handle) || next == tops.size()) continue;
    const LRESULT line =
        SendMessageW(child.handle, EM_LINEFROMCHAR, static_cast<WPARAM>(tops[next++]), 0);
    const LRESULT first = SendMessageW(child.handle, EM_GETFIRSTVISIBLELINE, 0, 0);
    if (line != first) {
      SendMessageW(child.handle, EM_LINESCROLL, 0, static_cast<LPARAM>(line - first));
    }
  }
}

void SendFont(HWND window, HFONT font) {
  if (font == nullptr) return;
  const auto fontParameter = reinterpret_cast<WPARAM>(font);
  SendMessageW(window, WM_SETFONT, fontParameter, TRUE);
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SETFONT, fontParameter, TRUE);
  }
}

void PlaceChildren(const LaidOutWindow& laidOut) {
  for (const LaidOutChild& child : laidOut.children) {
    const RECT bounds = ScaleBounds(child.bounds96, laidOut.dpi);
    SetWindowPos(child.handle, nullptr, bounds.left, bounds.top, bounds.right, bounds.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace

void BeginWindowLayout(HWND window, SIZE size96) {
  const UINT dpi = DpiOfWindow(window);
  windows.push_back({window, dpi, AcquireUiFont(dpi), {}});
  if (dpi == kBaseDpi) return;
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const auto extendedStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  const SIZE size = WindowSizeAtDpi(size96, style, extendedStyle, dpi);
  SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

UINT LayoutDpi(HWND window) {
  const LaidOutWindow* laidOut = Find(window);
  return laidOut != nullptr ? laidOut->dpi : SystemDpi();
}

HWND CreateScaledChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style,
                       DWORD extendedStyle, RECT bounds96, int controlId) {
  const LaidOutWindow* parentLayout = Find(parent);
  const RECT bounds = ScaleBounds(bounds96, parentLayout != nullptr ? parentLayout->dpi : kBaseDpi);
  const HWND child = CreateWindowExW(extendedStyle, className, text, WS_CHILD | WS_VISIBLE | style,
                                     bounds.left, bounds.top, bounds.right, bounds.bottom, parent,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                                     GetModuleHandleW(nullptr), nullptr);
  // Looked up again: the creation runs window procedures, which may open or close windows.
  LaidOutWindow* laidOut = Find(parent);
  if (child != nullptr && laidOut != nullptr) laidOut->children.push_back({child, bounds96});
  return child;
}

void SetLayoutFont(HWND window) {
  const LaidOutWindow* laidOut = Find(window);
  SendFont(window, laidOut != nullptr ? laidOut->font : uiFont);
  // A list box made before its font fits whole items of the system's font; placed again, it
  // fits those of its own. At 96 DPI the windows stay as they have always been made.
  if (laidOut != nullptr && laidOut->dpi != kBaseDpi) PlaceChildren(*laidOut);
}

void ChangeLayoutDpi(HWND window, UINT dpi, const RECT& suggested) {
  LaidOutWindow* laidOut = Find(window);
  if (laidOut == nullptr || dpi == 0) return;
  const std::vector<LRESULT> tops = TopCharacters(*laidOut);
  SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (dpi != laidOut->dpi) {
    // The new font is set before the old one is given back, which may then be deleted; without
    // a new one the controls keep the old.
    const HFONT font = AcquireUiFont(dpi);
    if (font != nullptr) {
      SendFont(window, font);
      ReleaseUiFont(laidOut->font);
      laidOut->font = font;
    }
    laidOut->dpi = dpi;
  }
  // After the font, as a list box fits whole items of the font it shows.
  PlaceChildren(*laidOut);
  ScrollBackToTops(*laidOut, tops);
  InvalidateRect(window, nullptr, TRUE);
}

void EndWindowLayout(HWND window) {
  for (auto it = windows.begin(); it != windows.end(); ++it) {
    if (it->window != window) continue;
    ReleaseUiFont(it->font);
    windows.erase(it);
    return;
  }
}

}  // namespace vx::ui
