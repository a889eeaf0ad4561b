#include "shell/app_paths.h"

#include "config/forwarding_settings.h"
#include "files/text_files.h"
#include "mib/mib.h"
#include "platform/file_system.h"
#include "server/port_holder_report.h"
#include "server/server.h"

namespace vx {

AppPathSet AppPaths;

AppPathSet PathsForDataDir(const std::wstring& dataDir) {
  const std::wstring sep(1, platform::kPathSeparator);
  AppPathSet paths;
  paths.dataDir = dataDir;
  paths.mibDir = dataDir + sep + L"mibs";
  paths.configPath = dataDir + sep + L"config.xml";
  paths.journalPath = dataDir + sep + L"SNMP.txt";
  paths.logPath = dataDir + sep + L"log.txt";
  return paths;
}

std::wstring DefaultDataDir() {
  return platform::LocalAppDataFolder() + platform::kPathSeparator + L"Vextral";
}

std::wstring ServiceDataDir() {
  return platform::SharedAppDataFolder() + platform::kPathSeparator + L"Vextral";
}

DataFolderFault PrepareDataFolder(const std::wstring& dataDir) {
  if (!platform::PathExists(dataDir)) platform::CreateDirectories(dataDir);
  if (!platform::PathExists(dataDir)) return DataFolderFault::cannotCreate;
  if (!platform::IsDirectory(dataDir)) return DataFolderFault::notAFolder;
  if (!platform::CanWriteInFolder(dataDir)) return DataFolderFault::notWritable;
  return DataFolderFault::none;
}

bool FaultMayPass(DataFolderFault fault) {
  return fault == DataFolderFault::journalNow || fault == DataFolderFault::eventLogNow;
}

void InitAppPaths() { InitAppPathsAt(DefaultDataDir()); }

DataFolderFault InitAppPathsAt(const std::wstring& dataDir) {
  AppPaths = PathsForDataDir(dataDir);
  // Each subsystem is handed the paths it uses.
  SetEventLogPath(AppPaths.logPath);
  SetConfigPath(AppPaths.configPath);
  SetMibFolder(AppPaths.mibDir);
  SetJournalPath(AppPaths.journalPath);
  // Named when the service holds the trap port that this copy wanted.
  SetServiceJournalPath(PathsForDataDir(ServiceDataDir()).journalPath);
  if (!platform::PathExists(AppPaths.dataDir)) platform::CreateDirectories(AppPaths.dataDir);
  if (!platform::PathExists(AppPaths.mibDir)) platform::CreateDirectories(AppPaths.mibDir);
  using platform::OpenFailure;
  const OpenFailure journal = CreateTextFileIfMissing(AppPaths.journalPath);
  const OpenFailure eventLog = CreateTextFileIfMissing(AppPaths.logPath);
  if (journal != OpenFailure::kNone) {
    return journal == OpenFailure::kPassing ? DataFolderFault::journalNow
                                            : DataFolderFault::journal;
  }
  if (eventLog != OpenFailure::kNone) {
    return eventLog == OpenFailure::kPassing ? DataFolderFault::eventLogNow
                                             : DataFolderFault::eventLog;
  }
  return DataFolderFault::none;
}

}  // namespace vx
