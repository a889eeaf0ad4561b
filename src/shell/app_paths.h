// Where the program keeps its files; fixed at start-up, read-only afterwards from any thread.
#pragma once
#include <string>

namespace vx {

struct AppPathSet {
  std::wstring dataDir;
  std::wstring mibDir;
  std::wstring configPath;
  std::wstring journalPath;
  std::wstring logPath;
};

extern AppPathSet AppPaths;

// The paths below a given data folder, without touching the disk.
AppPathSet PathsForDataDir(const std::wstring& dataDir);
// The data folder of this user: the local application-data folder and "Vextral".
std::wstring DefaultDataDir();
// Fills AppPaths, creates the folders and the two text files when missing.
void InitAppPaths();
// The same below another data folder (tests and the headless build's own checks).
void InitAppPathsAt(const std::wstring& dataDir);

}  // namespace vx
