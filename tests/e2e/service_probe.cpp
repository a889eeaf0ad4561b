// The Win32 side of the windows_service suite, for what only a Windows program can do:
//   service_probe events SOURCE        prints each Application log entry of SOURCE as
//                                      "event <id & 0xffff> <type>: <insertion strings>"
//   service_probe message EXE ID TEXT  prints EXE's message-table text for ID with TEXT as %1
//   service_probe ctrl-c COMMAND...    runs COMMAND in this console, sends Ctrl+C to the
//                                      console once COMMAND printed a line, prints
//                                      "exit <status>" when it has ended
//   service_probe elevated             prints "elevated 1" or "elevated 0" (TokenElevation)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

void PrintUtf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
  std::printf("%s\n", bytes.c_str());
}

int ListEvents(const wchar_t* source) {
  HANDLE log = OpenEventLogW(nullptr, L"Application");
  if (log == nullptr) {
    std::printf("open failed %lu\n", GetLastError());
    return 1;
  }
  std::vector<BYTE> buffer(0x10000);
  DWORD read = 0;
  DWORD needed = 0;
  int count = 0;
  while (ReadEventLogW(log, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_FORWARDS_READ, 0, buffer.data(),
                       static_cast<DWORD>(buffer.size()), &read, &needed)) {
    for (DWORD offset = 0; offset + sizeof(EVENTLOGRECORD) <= read;) {
      const auto* record = reinterpret_cast<const EVENTLOGRECORD*>(buffer.data() + offset);
      if (record->Length == 0) break;
      const auto* name = reinterpret_cast<const wchar_t*>(record + 1);
      if (std::wcscmp(name, source) == 0) {
        std::wstring line = L"event " + std::to_wstring(record->EventID & 0xFFFF) + L" " +
                            std::to_wstring(record->EventType) + L":";
        const auto* text = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) +
                                                            record->StringOffset);
        for (WORD i = 0; i < record->NumStrings; ++i) {
          line += L" ";
          line += text;
          text += std::wcslen(text) + 1;
        }
        PrintUtf8(line);
        ++count;
      }
      offset += record->Length;
    }
  }
  std::printf("end %lu, %d entries\n", GetLastError(), count);
  return 0;
}

int PrintMessage(const wchar_t* exe, const wchar_t* id, const wchar_t* text) {
  HMODULE module = LoadLibraryExW(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    std::printf("load failed %lu\n", GetLastError());
    return 1;
  }
  DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(text)};
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY,
      module, static_cast<DWORD>(std::wcstoul(id, nullptr, 0)), 0,
      reinterpret_cast<wchar_t*>(&message), 0, reinterpret_cast<va_list*>(arguments));
  if (length == 0) {
    std::printf("no message %lu\n", GetLastError());
    return 1;
  }
  std::wstring shown(message, length);
  while (!shown.empty() && (shown.back() == L'\n' || shown.back() == L'\r')) shown.pop_back();
  PrintUtf8(shown);
  LocalFree(message);
  return 0;
}

int RunWithCtrlC(int argc, wchar_t** argv) {
  std::wstring command;
  for (int i = 2; i < argc; ++i) {
    if (!command.empty()) command += L' ';
    command += L'"';
    command += argv[i];
    command += L'"';
  }
  // Started from a pipe there is no console to send the event in: one of its own, which the
  // child shares.
  FreeConsole();
  if (!AllocConsole()) std::printf("no console %lu\n", GetLastError());
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return 1;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::printf("start failed %lu\n", GetLastError());
    return 1;
  }
  CloseHandle(writeEnd);
  // The child's first line ("... running; ...") says its handler is in place.
  std::string line;
  char c = 0;
  DWORD got = 0;
  while (ReadFile(readEnd, &c, 1, &got, nullptr) && got == 1 && c != '\n') line.push_back(c);
  std::printf("child: %s\n", line.c_str());
  std::fflush(stdout);
  // This process shares the console; it must not end by the event itself.
  SetConsoleCtrlHandler(nullptr, TRUE);
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
    std::printf("ctrl-c failed %lu\n", GetLastError());
    TerminateProcess(process.hProcess, 99);
  }
  // The rest of the child's output, until it ends.
  std::string rest;
  while (ReadFile(readEnd, &c, 1, &got, nullptr) && got == 1) rest.push_back(c);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("%sexit %lu\n", rest.c_str(), status);
  return 0;
}

int PrintElevation() {
  HANDLE token = nullptr;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool known =
      OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
      GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  std::printf("elevated %d%s\n", known ? (elevation.TokenIsElevated ? 1 : 0) : -1,
              known ? "" : " (unknown)");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"events") == 0) return ListEvents(argv[2]);
  if (argc == 5 && std::wcscmp(argv[1], L"message") == 0) {
    return PrintMessage(argv[2], argv[3], argv[4]);
  }
  if (argc >= 3 && std::wcscmp(argv[1], L"ctrl-c") == 0) return RunWithCtrlC(argc, argv);
  if (argc == 2 && std::wcscmp(argv[1], L"elevated") == 0) return PrintElevation();
  std::fprintf(stderr,
               "usage: service_probe events SOURCE | message EXE ID TEXT | "
               "ctrl-c COMMAND... | elevated\n");
  return 2;
}
