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

void InitAppPaths() { InitAppPathsAt(DefaultDataDir()); }

void InitAppPathsAt(const std::wstring& dataDir) {
  AppPaths = PathsForDataDir(dataDir);
  if (!platform::PathExists(AppPaths.dataDir)) platform::CreateDirectories(AppPaths.dataDir);
  if (!platform::PathExists(AppPaths.mibDir)) platform::CreateDirectories(AppPaths.mibDir);
  // Open both text files for appending and write nothing: created when missing, kept otherwise.
  std::lock_guard<std::mutex> hold(FileLock);
  platform::AppendToFile(AppPaths.journalPath, {});
  platform::AppendToFile(AppPaths.logPath, {});
}

}  // namespace vx
