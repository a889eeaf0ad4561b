#include "shell/app_paths.h"

#include <mutex>

#include "files/file_lock.h"
#include "platform/file_system.h"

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

DataFolderFault PrepareDataFolder(const std::wstring& dataDir) {
  if (!platform::PathExists(dataDir)) platform::CreateDirectories(dataDir);
  if (!platform::PathExists(dataDir)) return DataFolderFault::cannotCreate;
  if (!platform::IsDirectory(dataDir)) return DataFolderFault::notAFolder;
  if (!platform::CanWriteInFolder(dataDir)) return DataFolderFault::notWritable;
  return DataFolderFault::none;
}

void InitAppPaths() { InitAppPathsAt(DefaultDataDir()); }

DataFolderFault InitAppPathsAt(const std::wstring& dataDir) {
  AppPaths = PathsForDataDir(dataDir);
  if (!platform::PathExists(AppPaths.dataDir)) platform::CreateDirectories(AppPaths.dataDir);
  if (!platform::PathExists(AppPaths.mibDir)) platform::CreateDirectories(AppPaths.mibDir);
  // Open both text files for appending and write nothing: created when missing, kept otherwise.
  std::lock_guard<std::mutex> hold(FileLock);
  const bool journal = platform::AppendToFile(AppPaths.journalPath, {});
  const bool eventLog = platform::AppendToFile(AppPaths.logPath, {});
  if (!journal) return DataFolderFault::journal;
  return eventLog ? DataFolderFault::none : DataFolderFault::eventLog;
}

}  // namespace vx
