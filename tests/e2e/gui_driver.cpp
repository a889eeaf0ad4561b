// Drives Vextral's windows from outside as a user would: finds them by class or caption, clicks
// buttons, types into fields, presses keys, reads texts, selections and pixels, answers the file
// dialog and message boxes.
// One command per line on stdin, fields separated by tabs; one answer line per command on
// stdout. Texts travel as UTF-8 with backslash escapes for \, CR, LF and tab.
// The DPI calls of Windows 10, which the build's Windows 7 target leaves out; Wine has them.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#undef WINVER
#define WINVER 0x0A00
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../unit/wait_until.h"

namespace {

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'r' ? '\r' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
  }
  return out;
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// A top-level window: "#32770:caption" names a dialog by its caption, anything else a class.
HWND FindTop(const std::string& name) {
  if (name.rfind("#32770:", 0) == 0) return FindWindowW(L"#32770", Widen(name.substr(7)).c_str());
  return FindWindowW(Widen(name).c_str(), nullptr);
}

std::vector<HWND> Children(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

HWND ChildAt(HWND window, const std::string& index) {
  const std::vector<HWND> children = Children(window);
  const size_t position = static_cast<size_t>(std::atoi(index.c_str()));
  return position < children.size() ? children[position] : nullptr;
}

std::wstring WindowText(HWND window) {
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  text.resize(copied);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 255);
  return name;
}

struct CountRequest {
  std::wstring className;
  int count = 0;
};

BOOL CALLBACK CountWindow(HWND window, LPARAM context) {
  auto* request = reinterpret_cast<CountRequest*>(context);
  if (ClassOf(window) == request->className) ++request->count;
  return TRUE;
}

struct MessageBoxRequest {
  std::wstring caption;
  HWND found = nullptr;
};

// A message box is a dialog whose text sits in a static control with id 0xFFFF.
BOOL CALLBACK FindMessageBox(HWND window, LPARAM context) {
  auto* request = reinterpret_cast<MessageBoxRequest*>(context);
  if (ClassOf(window) != L"#32770" || WindowText(window) != request->caption) return TRUE;
  if (GetDlgItem(window, 0xFFFF) == nullptr) return TRUE;
  request->found = window;
  return FALSE;
}

HWND FindMessageBoxNamed(const std::string& caption) {
  MessageBoxRequest request{Widen(caption)};
  EnumWindows(FindMessageBox, reinterpret_cast<LPARAM>(&request));
  return request.found;
}

// Makes the window the foreground one, so that key input goes to it (or to its focused child).
bool BringToFront(HWND window) {
  return vx::test::WaitUntil(
      [&] {
        if (GetForegroundWindow() == window) return true;
        SetForegroundWindow(window);
        return false;
      },
      vx::test::kWaitBoundMs, 50);
}

INPUT KeyInput(WORD virtualKey, WCHAR unit, DWORD flags) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = unit;
  input.ki.dwFlags = flags;
  return input;
}

// A key by name: a letter or digit, f1 to f12, return, escape, tab, space; 0 for none.
WORD VirtualKey(const std::string& name) {
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    return static_cast<WORD>(std::toupper(static_cast<unsigned char>(name[0])));
  }
  if (name.size() >= 2 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    const int number = std::atoi(name.c_str() + 1);
    return number >= 1 && number <= 12 ? static_cast<WORD>(VK_F1 + number - 1) : 0;
  }
  if (name == "return") return VK_RETURN;
  if (name == "escape") return VK_ESCAPE;
  if (name == "tab") return VK_TAB;
  if (name == "space") return VK_SPACE;
  return 0;
}

// Chords separated by spaces, each modifiers and a key joined by '+': "ctrl+f", "shift+f3", as
// real key strokes (SendInput), so that the program's message loop sees them as a user's keys.
std::string PressKeys(const std::string& chords) {
  std::vector<INPUT> inputs;
  size_t start = 0;
  while (start < chords.size()) {
    size_t end = chords.find(' ', start);
    if (end == std::string::npos) end = chords.size();
    std::vector<WORD> held;
    size_t part = start;
    for (;;) {
      const size_t plus = chords.find('+', part);
      const std::string name = chords.substr(part, (plus < end ? plus : end) - part);
      if (plus >= end) {
        const WORD key = VirtualKey(name);
        if (key == 0) return "error unknown key " + name;
        for (WORD modifier : held) inputs.push_back(KeyInput(modifier, 0, 0));
        inputs.push_back(KeyInput(key, 0, 0));
        inputs.push_back(KeyInput(key, 0, KEYEVENTF_KEYUP));
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
          inputs.push_back(KeyInput(*it, 0, KEYEVENTF_KEYUP));
        }
        break;
      }
      held.push_back(name == "ctrl" ? VK_CONTROL : name == "shift" ? VK_SHIFT : VK_MENU);
      part = plus + 1;
    }
    start = end + 1;
  }
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  return sent == inputs.size() ? "ok" : "error SendInput";
}

// Text typed character by character, as key strokes that carry the character itself.
std::string TypeText(const std::wstring& text) {
  std::vector<INPUT> inputs;
  for (wchar_t unit : text) {
    inputs.push_back(KeyInput(0, unit, KEYEVENTF_UNICODE));
    inputs.push_back(KeyInput(0, unit, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
  }
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  return sent == inputs.size() ? "ok" : "error SendInput";
}

std::string Answer(const std::vector<std::string>& f) {
  const std::string& command = f[0];
  auto arg = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
  if (command == "find") {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(FindTop(arg(1)))));
    return buffer;
  }
  if (command == "count") {
    CountRequest request{Widen(arg(1))};
    EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&request));
    return std::to_string(request.count);
  }
  if (command == "fontheight") {
    // The cell height of the program's UI font (Segoe UI, or what stands in for it) at the
    // given character height: what its edit controls and list boxes space their lines by.
    const HFONT font = CreateFontW(std::atoi(arg(1).c_str()), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                   FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return std::to_string(metrics.tmHeight);
  }
  if (command == "foreground") {
    const HWND window = GetForegroundWindow();
    return window == nullptr ? "" : Escape(Narrow(ClassOf(window)));
  }
  if (command == "msgbox") {  // the text of the message box with this caption, or nothing
    const HWND box = FindMessageBoxNamed(arg(1));
    return box == nullptr ? "" : Escape(Narrow(WindowText(GetDlgItem(box, 0xFFFF))));
  }
  if (command == "answer") {  // presses a message box's button (IDOK 1, IDYES 6, IDNO 7)
    const HWND box = FindMessageBoxNamed(arg(1));
    if (box == nullptr) return "error no message box " + arg(1);
    const HWND button = GetDlgItem(box, std::atoi(arg(2).c_str()));
    if (button == nullptr) return "error no button " + arg(2);
    PostMessageW(button, BM_CLICK, 0, 0);
    return "ok";
  }
  HWND top = FindTop(arg(1));
  if (top == nullptr) return "error no window " + arg(1);
  if (command == "answers") {
    // How long the window takes to answer a message from another process: count round trips of
    // WM_NULL, interval milliseconds apart, each given at most 60 s. The answer is each round
    // trip in milliseconds, or "-" for one that timed out.
    const int count = std::atoi(arg(2).c_str());
    const int interval = std::atoi(arg(3).c_str());
    if (count < 1 || count > 10000 || interval < 0 || interval > 10000) return "error bounds";
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    std::string out;
    for (int i = 0; i < count; ++i) {
      if (i > 0) Sleep(static_cast<DWORD>(interval));
      LARGE_INTEGER before{}, after{};
      QueryPerformanceCounter(&before);
      DWORD_PTR ignored = 0;
      const LRESULT answered =
          SendMessageTimeoutW(top, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored);
      QueryPerformanceCounter(&after);
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.3f",
                    static_cast<double>(after.QuadPart - before.QuadPart) * 1000.0 /
                        static_cast<double>(frequency.QuadPart));
      if (!out.empty()) out += ' ';
      out += answered ? buffer : "-";
    }
    return out;
  }
  if (command == "dpi") {  // the window's DPI and DPI awareness, as the system reports them
    const auto awareness = GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(top));
    return std::to_string(GetDpiForWindow(top)) + " " + std::to_string(static_cast<int>(awareness));
  }
  if (command == "dpichanged") {
    // WM_DPICHANGED as Windows sends it: the new DPI in both halves of wParam, lParam the
    // suggested outer rectangle in the receiver's memory.
    const UINT dpi = static_cast<UINT>(std::atoi(arg(2).c_str()));
    const RECT suggested{std::atoi(arg(3).c_str()), std::atoi(arg(4).c_str()),
                         std::atoi(arg(5).c_str()), std::atoi(arg(6).c_str())};
    DWORD processId = 0;
    GetWindowThreadProcessId(top, &processId);
    const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr) return "error cannot open the process";
    void* remote = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE,
                                  PAGE_READWRITE);
    std::string out = "error cannot write the rectangle";
    if (remote != nullptr &&
        WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr)) {
      DWORD_PTR result = 0;
      out = SendMessageTimeoutW(top, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                                reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 20000, &result)
                ? "ok"
                : "error WM_DPICHANGED timed out";
    }
    if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return out;
  }
  if (command == "visible") return IsWindowVisible(top) ? "1" : "0";
  if (command == "caption") return Escape(Narrow(WindowText(top)));
  if (command == "rect") {
    RECT outer{}, client{};
    GetWindowRect(top, &outer);
    GetClientRect(top, &client);
    return std::to_string(outer.left) + " " + std::to_string(outer.top) + " " +
           std::to_string(outer.right - outer.left) + " " +
           std::to_string(outer.bottom - outer.top) + " " + std::to_string(client.right) + " " +
           std::to_string(client.bottom);
  }
  if (command == "style") {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%08lx %08lx",
                  static_cast<unsigned long>(GetWindowLongPtrW(top, GWL_STYLE)),
                  static_cast<unsigned long>(GetWindowLongPtrW(top, GWL_EXSTYLE)));
    return buffer;
  }
  if (command == "owner") {
    const HWND owner = GetWindow(top, GW_OWNER);
    return owner == nullptr ? "" : Escape(Narrow(ClassOf(owner)));
  }
  if (command == "tree") {
    std::string out;
    size_t index = 0;
    for (HWND child : Children(top)) {
      RECT r{};
      GetWindowRect(child, &r);
      POINT p{r.left, r.top};
      ScreenToClient(top, &p);
      char buffer[160];
      std::snprintf(buffer, sizeof buffer, "%zu|%s|%d|%08lx|%ld,%ld,%ld,%ld|", index++,
                    Narrow(ClassOf(child)).c_str(), GetDlgCtrlID(child),
                    static_cast<unsigned long>(GetWindowLongPtrW(child, GWL_STYLE)), p.x, p.y,
                    r.right - r.left, r.bottom - r.top);
      out += buffer + Escape(Narrow(WindowText(child))) + "\x1e";  // one record per child
    }
    return out;
  }
  if (command == "close") {
    PostMessageW(top, WM_CLOSE, 0, 0);
    return "ok";
  }
  if (command == "move") {  // the window's top left corner to x, y of the screen
    SetWindowPos(top, nullptr, std::atoi(arg(2).c_str()), std::atoi(arg(3).c_str()), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return "ok";
  }
  if (command == "front") {
    SetForegroundWindow(top);
    return "ok";
  }
  if (command == "keys") {  // key strokes to the window, made the foreground one first
    if (!BringToFront(top)) return "error not in front " + arg(1);
    return PressKeys(arg(2));
  }
  if (command == "type") {  // text typed into the window's focused control
    if (!BringToFront(top)) return "error not in front " + arg(1);
    return TypeText(Widen(Unescape(arg(3))));
  }
  if (command == "pixel") {
    const HDC dc = GetDC(top);
    const COLORREF colour = GetPixel(dc, std::atoi(arg(2).c_str()), std::atoi(arg(3).c_str()));
    ReleaseDC(top, dc);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    return buffer;
  }
  // Controls: addressed by their place among the window's children (several have id 0) or,
  // with a leading '#', by control id.
  const HWND control = arg(2).rfind('#', 0) == 0 ? GetDlgItem(top, std::atoi(arg(2).c_str() + 1))
                                                 : ChildAt(top, arg(2));
  if (control == nullptr) return "error no control " + arg(2);
  DWORD_PTR result = 0;
  if (command == "click") {
    // Synchronous: the program has handled the click when the answer comes.
    if (!SendMessageTimeoutW(control, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 20000, &result)) {
      return "error click timed out";
    }
    return "ok";
  }
  if (command == "postclick") {
    // For buttons that open something modal: the answer comes at once.
    PostMessageW(control, BM_CLICK, 0, 0);
    return "ok";
  }
  if (command == "text") return Escape(Narrow(WindowText(control)));
  if (command == "settext") {
    const std::wstring text = Widen(Unescape(arg(3)));
    SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                        SMTO_ABORTIFHUNG, 5000, &result);
    return "ok";
  }
  if (command == "getcheck") {
    SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    return std::to_string(result);
  }
  if (command == "setcheck") {
    SendMessageTimeoutW(control, BM_SETCHECK, std::atoi(arg(3).c_str()), 0, SMTO_ABORTIFHUNG, 5000,
                        &result);
    return "ok";
  }
  if (command == "items") {
    SendMessageTimeoutW(control, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    std::string out;
    for (DWORD_PTR i = 0; i < result; ++i) {
      DWORD_PTR length = 0;
      SendMessageTimeoutW(control, LB_GETTEXTLEN, i, 0, SMTO_ABORTIFHUNG, 5000, &length);
      std::wstring item(length + 1, L'\0');
      SendMessageTimeoutW(control, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()),
                          SMTO_ABORTIFHUNG, 5000, &length);
      item.resize(length);
      if (i > 0) out += "\\t";
      out += Escape(Narrow(item));
    }
    return out;
  }
  if (command == "selection") {  // an edit control's selection: "start end"
    DWORD start = 0;
    DWORD end = 0;
    SendMessageTimeoutW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                        reinterpret_cast<LPARAM>(&end), SMTO_ABORTIFHUNG, 5000, &result);
    return std::to_string(start) + " " + std::to_string(end);
  }
  if (command == "select") {  // selects characters start to end of an edit control, scrolled to
    SendMessageTimeoutW(control, EM_SETSEL, std::atoi(arg(3).c_str()), std::atoi(arg(4).c_str()),
                        SMTO_ABORTIFHUNG, 5000, &result);
    SendMessageTimeoutW(control, EM_SCROLLCARET, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    return "ok";
  }
  if (command == "charshown") {  // 1 when the character at the position is in the visible part
    SendMessageTimeoutW(control, EM_POSFROMCHAR, std::atoi(arg(3).c_str()), 0, SMTO_ABORTIFHUNG,
                        5000, &result);
    if (result == static_cast<DWORD_PTR>(-1)) return "0";
    RECT client{};
    GetClientRect(control, &client);
    const POINT at{static_cast<short>(LOWORD(result)), static_cast<short>(HIWORD(result))};
    return PtInRect(&client, at) ? "1" : "0";
  }
  if (command == "charpixel") {  // the colour inside the character's cell at the position
    SendMessageTimeoutW(control, EM_POSFROMCHAR, std::atoi(arg(3).c_str()), 0, SMTO_ABORTIFHUNG,
                        5000, &result);
    if (result == static_cast<DWORD_PTR>(-1)) return "error no such character";
    POINT at{static_cast<short>(LOWORD(result)) + 1, static_cast<short>(HIWORD(result)) + 5};
    // Read on the top window, as the lamp is: another process's child draws into its surface.
    MapWindowPoints(control, top, &at, 1);
    const HDC dc = GetDC(top);
    const COLORREF colour = GetPixel(dc, at.x, at.y);
    ReleaseDC(top, dc);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    return buffer;
  }
  if (command == "lineheight") {  // an edit control's line spacing: line 1's top less line 0's
    DWORD_PTR first = 0;
    DWORD_PTR second = 0;
    DWORD_PTR start = 0;
    SendMessageTimeoutW(control, EM_LINEINDEX, 1, 0, SMTO_ABORTIFHUNG, 5000, &start);
    if (start == static_cast<DWORD_PTR>(-1)) return "error fewer than two lines";
    SendMessageTimeoutW(control, EM_POSFROMCHAR, 0, 0, SMTO_ABORTIFHUNG, 5000, &first);
    SendMessageTimeoutW(control, EM_POSFROMCHAR, start, 0, SMTO_ABORTIFHUNG, 5000, &second);
    return std::to_string(static_cast<short>(HIWORD(second)) - static_cast<short>(HIWORD(first)));
  }
  if (command == "itemheight") {
    SendMessageTimeoutW(control, LB_GETITEMHEIGHT, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    return std::to_string(result);
  }
  if (command == "length") {
    SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    return std::to_string(result);
  }
  if (command == "savetext") {
    // A text too long for one answer line (megabytes of a viewer): its UTF-16 code units go to
    // the file named, the answer is their count.
    const std::wstring text = WindowText(control);
    const HANDLE file = CreateFileW(Widen(Unescape(arg(3))).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "error cannot write " + arg(3);
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)),
                              &written, nullptr);
    CloseHandle(file);
    return ok ? std::to_string(text.size()) : "error cannot write " + arg(3);
  }
  if (command == "firstvisibleline") {
    SendMessageTimeoutW(control, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    return std::to_string(result);
  }
  return "error unknown command " + command;
}

}  // namespace

int main() {
  // Window rectangles and pixels in the screen's own pixels, whatever the display scale.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  char line[65536];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) continue;
    if (text == "quit") break;
    const std::string answer = Answer(SplitFields(text));
    std::fputs(answer.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  return 0;
}
