#include "shell/win32_service/service_control.h"

#include <windows.h>

#include <cstdio>

#include "platform/text_codec.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/unique_win32_handle.h"
#include "shell/app_paths.h"
#include "shell/win32_service/service_data_folder.h"
#include "shell/win32_service/service_event_log.h"

namespace vx::service {
namespace {

using platform::UniqueServiceHandle;

constexpr DWORD kRestartDelayMs = 10000;
constexpr DWORD kFailureCountResetSeconds = 24 * 60 * 60;
// Uninstalling waits this long for a running service to stop.
constexpr DWORD kStopWaitMs = 30000;

void Say(const std::wstring& line) { std::printf("%s\n", platform::ToUtf8(line).c_str()); }

void Complain(const std::wstring& line) {
  std::fprintf(stderr, "vextral-service: %s\n", platform::ToUtf8(line).c_str());
}

// The system's text for an error code, without its line end.
std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The service's command line: the program quoted, as a path with blanks needs to be.
std::wstring ServiceCommandLine(const std::optional<std::wstring>& dataDir) {
  std::wstring line = L"\"" + ProgramPath() + L"\" --service";
  if (dataDir) line += L" --data-dir \"" + *dataDir + L"\"";
  return line;
}

// The description and the failure actions: three restarts 10 s apart, counted afresh after a
// day; also after a stop that reports an error of its own (a port that was taken), not only
// after a crash.
void ConfigureRecovery(SC_HANDLE service) {
  SERVICE_DESCRIPTIONW description{};
  std::wstring text =
      L"Receives SNMP traps on UDP 162 and writes them to SNMP.txt in its data folder.";
  description.lpDescription = text.data();
  ChangeServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, &description);

  SC_ACTION actions[3];
  for (SC_ACTION& action : actions) action = {SC_ACTION_RESTART, kRestartDelayMs};
  SERVICE_FAILURE_ACTIONSW failure{};
  failure.dwResetPeriod = kFailureCountResetSeconds;
  failure.cActions = 3;
  failure.lpsaActions = actions;
  ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, &failure);
  SERVICE_FAILURE_ACTIONS_FLAG onErrorStops{TRUE};
  ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &onErrorStops);
}

// The service control manager with the rights asked for; says why not and holds none.
UniqueServiceHandle OpenManager(DWORD rights, const wchar_t* option) {
  UniqueServiceHandle manager(OpenSCManagerW(nullptr, nullptr, rights));
  if (!manager.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
      Complain(std::wstring(option) + L" needs an elevated prompt (Run as administrator)");
    } else {
      Complain(L"the service control manager cannot be reached: " +
               platform::SystemErrorText(error));
    }
  }
  return manager;
}

bool WaitUntilStopped(SC_HANDLE service) {
  SERVICE_STATUS status{};
  for (DWORD waited = 0; waited <= kStopWaitMs; waited += 250) {
    if (!QueryServiceStatus(service, &status)) return false;
    if (status.dwCurrentState == SERVICE_STOPPED) return true;
    Sleep(250);
  }
  return false;
}

}  // namespace

bool IsElevated() {
  HANDLE opened = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return false;
  const platform::UniqueKernelHandle token(opened);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  return GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}

int InstallService(const std::optional<std::wstring>& dataDir) {
  if (!IsElevated()) {
    Complain(L"--install-service needs an elevated prompt (Run as administrator)");
    return 1;
  }
  const std::wstring folder = dataDir ? *dataDir : ServiceDataDir();
  const bool fresh = GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
  if (!CreateServiceDataFolder(folder)) {
    Complain(L"cannot create the data folder " + folder);
    return 1;
  }
  // The default folder may be left from an earlier installation, or made by another program:
  // it gets the service's rights. A folder named by the administrator keeps its own.
  if (!fresh && !dataDir) SetServiceDataFolderRights(folder);

  const UniqueServiceHandle manager = OpenManager(SC_MANAGER_CREATE_SERVICE, L"--install-service");
  if (!manager.valid()) return 1;
  const std::wstring commandLine = ServiceCommandLine(dataDir);
  const UniqueServiceHandle service(CreateServiceW(
      manager.get(), kServiceName, L"Vextral SNMP trap receiver", SERVICE_ALL_ACCESS,
      SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, commandLine.c_str(),
      nullptr, nullptr, nullptr, L"NT AUTHORITY\\LocalService", nullptr));
  if (!service.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_SERVICE_EXISTS) {
      Complain(L"the Vextral service is already installed (--uninstall-service removes it)");
    } else {
      Complain(L"the service cannot be installed: " + platform::SystemErrorText(error));
    }
    return 1;
  }
  ConfigureRecovery(service.get());
  RegisterEventSource(ProgramPath());
  Say(L"The Vextral service is installed; it starts with Windows. Start it now with: net start "
      L"Vextral");
  Say(L"Its files are in " + folder);
  return 0;
}

int UninstallService() {
  if (!IsElevated()) {
    Complain(L"--uninstall-service needs an elevated prompt (Run as administrator)");
    return 1;
  }
  UniqueServiceHandle manager = OpenManager(SC_MANAGER_CONNECT, L"--uninstall-service");
  if (!manager.valid()) return 1;
  UniqueServiceHandle service(
      OpenServiceW(manager.get(), kServiceName, SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
  if (!service.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_SERVICE_DOES_NOT_EXIST) {
      Complain(L"the Vextral service is not installed");
    } else {
      Complain(L"the service cannot be opened: " + platform::SystemErrorText(error));
    }
    return 1;
  }
  SERVICE_STATUS status{};
  if (ControlService(service.get(), SERVICE_CONTROL_STOP, &status) &&
      !WaitUntilStopped(service.get())) {
    Complain(L"the Vextral service did not stop; it is removed once it has");
  }
  const bool deleted = DeleteService(service.get()) != 0;
  const DWORD error = GetLastError();
  // A service marked for deletion goes once its last handle is closed: before the report.
  service.reset();
  manager.reset();
  if (!deleted && error != ERROR_SERVICE_MARKED_FOR_DELETE) {
    Complain(L"the service cannot be removed: " + platform::SystemErrorText(error));
    return 1;
  }
  UnregisterEventSource();
  Say(L"The Vextral service is removed; its files stay in its data folder.");
  return 0;
}

}  // namespace vx::service
