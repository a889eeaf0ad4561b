// vextral-service.exe: the receiver without windows for Windows. In a console it runs until
// Ctrl+C, Ctrl+Break or the console's closing; started by the service control manager
// (--service) it is the Vextral service; --install-service and --uninstall-service register and
// remove that service.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_codec.h"
#include "shell/app_paths.h"
#include "shell/command_line.h"
#include "shell/headless_program.h"
#include "shell/win32_service/service_control.h"
#include "shell/win32_service/service_data_folder.h"
#include "shell/win32_service/service_event_log.h"

namespace {

constexpr const char* kUsage =
    "Usage: vextral-service [--data-dir DIR]\n"
    "       vextral-service [--data-dir DIR] --check-mibs [MIBDIR]\n"
    "       vextral-service [--data-dir DIR] --export csv|jsonl [--mibs MIBDIR] [FILE | -]\n"
    "       vextral-service [--data-dir DIR] --install-service\n"
    "       vextral-service --uninstall-service\n"
    "       vextral-service --help | --version\n"
    "\n"
    "Receives SNMP v1 and v2c traps on UDP 162, writes each one to SNMP.txt and a line to\n"
    "log.txt in the data folder, forwards them when config.xml says so, and logs datagrams that\n"
    "arrive on UDP 161. In a console it runs until Ctrl+C or Ctrl+Break.\n"
    "\n"
    "  --data-dir DIR          the data folder itself (default: %ProgramData%\\Vextral)\n"
    "  --check-mibs [MIBDIR]   load MIBDIR (default: DIR\\mibs), print the count of names, exit\n"
    "                          (status 1 when MIBDIR or a file in it could not be read)\n"
    "  --export csv|jsonl      write FILE (default: DIR\\SNMP.txt; -: stdin) to stdout, a record\n"
    "                          a binding\n"
    "  --mibs MIBDIR           with --export: name and label bindings from MIBDIR (DIR\\mibs)\n"
    "  --install-service       register the Vextral service (elevated prompt): automatic start,\n"
    "                          LocalService account, restarted after a failure\n"
    "  --uninstall-service     stop and remove the Vextral service (elevated prompt)\n"
    "  --service               run as the service (the service control manager's option)\n"
    "  --help                  print this text and exit\n"
    "  --version               print the version and exit\n";

constexpr DWORD kStartWaitHintMs = 30000;
constexpr DWORD kStopWaitHintMs = 15000;
// How long a closing console (or a logoff, a shutdown) waits for the receiver to finish.
constexpr DWORD kCloseWaitMs = 10000;

// Set when the program is asked to stop; manual reset, made before anything can ask.
HANDLE stopEvent = nullptr;
// Set once the receiver has stopped and saved what it had.
HANDLE stoppedEvent = nullptr;
std::wstring dataDir;

void WaitForStopEvent() { WaitForSingleObject(stopEvent, INFINITE); }

// The folder's rights are set where it is made: the default one only.
void PrepareDefaultFolder(const vx::CommandLine& line) {
  if (!line.dataDir) vx::service::CreateServiceDataFolder(dataDir);
}

vx::HeadlessEntry ConsoleEntry() {
  vx::HeadlessEntry entry;
  entry.programName = "vextral-service";
  entry.usage = kUsage;
  entry.defaultDataDir = vx::ServiceDataDir;
  entry.portInUseHint = "netstat -abno -p UDP | findstr :162 shows which";
  entry.portNotAllowedReason =
      "UDP 162 is refused to this program (another program holds it for its own use)";
  entry.waitForStop = WaitForStopEvent;
  return entry;
}

// Ctrl+C and Ctrl+Break ask for the stop. A closing console, a logoff and a shutdown end the
// process once the handler returns: it waits for the receiver to have stopped first.
BOOL WINAPI OnConsoleControl(DWORD type) {
  SetEvent(stopEvent);
  if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) {
    WaitForSingleObject(stoppedEvent, kCloseWaitMs);
  }
  return TRUE;
}

int RunInConsole(const vx::CommandLine& line, const vx::HeadlessEntry& entry) {
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  PrepareDefaultFolder(line);
  const int status = vx::RunReceiver(dataDir, entry);
  SetEvent(stoppedEvent);
  return status;
}

// --- the service ---

SERVICE_STATUS_HANDLE statusHandle = nullptr;
std::atomic<DWORD> checkPoint{0};
std::optional<vx::CommandLine> serviceLine;

void ReportStatus(DWORD state, DWORD exitCode = NO_ERROR, DWORD specificCode = 0) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted =
      state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  status.dwWin32ExitCode = exitCode;
  status.dwServiceSpecificExitCode = specificCode;
  const bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
  status.dwCheckPoint = pending ? checkPoint.fetch_add(1) + 1 : 0;
  status.dwWaitHint = state == SERVICE_START_PENDING  ? kStartWaitHintMs
                      : state == SERVICE_STOP_PENDING ? kStopWaitHintMs
                                                      : 0;
  SetServiceStatus(statusHandle, &status);
}

DWORD WINAPI OnServiceControl(DWORD control, DWORD, void*, void*) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
      ReportStatus(SERVICE_STOP_PENDING);
      SetEvent(stopEvent);
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

void OnServerStarted() {
  ReportStatus(SERVICE_RUNNING);
  vx::service::ReportServiceEvent(vx::service::ServiceEvent::started, dataDir);
}

void OnServerStopped() {
  vx::service::ReportServiceEvent(vx::service::ServiceEvent::stopped, dataDir);
}

void OnStartFailed(std::wstring_view reason) {
  vx::service::ReportServiceEvent(vx::service::ServiceEvent::startFailed, reason);
}

// Only the first failure of a run of the service: the Application log is not a second journal.
void OnWriteFailure(std::wstring_view message) {
  static std::atomic<bool> told{false};
  if (told.exchange(true)) return;
  vx::service::ReportServiceEvent(vx::service::ServiceEvent::writeFailed, message);
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
  statusHandle =
      RegisterServiceCtrlHandlerExW(vx::service::kServiceName, OnServiceControl, nullptr);
  if (statusHandle == nullptr) return;
  ReportStatus(SERVICE_START_PENDING);
  vx::HeadlessEntry entry = ConsoleEntry();
  entry.serverStarted = OnServerStarted;
  entry.serverStopped = OnServerStopped;
  entry.startFailed = OnStartFailed;
  entry.failureNotice = OnWriteFailure;
  PrepareDefaultFolder(*serviceLine);
  const int status = vx::RunReceiver(dataDir, entry);
  // A status of its own, so that the failure actions (restart after 10 s) take it for a failure.
  if (status == 0) {
    ReportStatus(SERVICE_STOPPED);
  } else {
    ReportStatus(SERVICE_STOPPED, ERROR_SERVICE_SPECIFIC_ERROR, static_cast<DWORD>(status));
  }
}

int RunAsService(const vx::CommandLine& line) {
  serviceLine = line;
  wchar_t name[] = L"Vextral";
  const SERVICE_TABLE_ENTRYW table[] = {{name, ServiceMain}, {nullptr, nullptr}};
  if (StartServiceCtrlDispatcherW(table)) return 0;
  if (GetLastError() == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) {
    std::fputs(
        "vextral-service: --service is the service control manager's option; in a "
        "console, run without it\n",
        stderr);
  } else {
    std::fprintf(stderr, "vextral-service: the service could not start (error %lu)\n",
                 GetLastError());
  }
  return vx::kExitUnusable;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  stoppedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The arguments as UTF-8, the bytes that the portable command line reads.
  std::vector<std::string> bytes;
  for (int i = 1; i < argc; ++i) bytes.push_back(vx::platform::ToUtf8(argv[i]));
  const std::vector<std::string_view> arguments(bytes.begin(), bytes.end());
  const vx::CommandLine line =
      vx::ParseCommandLine(arguments, vx::CommandLineRules{"vextral-service", true});
  const vx::HeadlessEntry entry = ConsoleEntry();
  if (!line.error.empty()) return vx::RunHeadlessMode(line, entry);
  dataDir = vx::DataDirOf(line, entry);
  switch (line.mode) {
    case vx::ProgramMode::installService:
      return vx::service::InstallService(line.dataDir ? std::optional<std::wstring>(dataDir)
                                                      : std::nullopt);
    case vx::ProgramMode::uninstallService:
      return vx::service::UninstallService();
    case vx::ProgramMode::service:
      return RunAsService(line);
    case vx::ProgramMode::receive:
      return RunInConsole(line, entry);
    default:
      return vx::RunHeadlessMode(line, entry);
  }
}
