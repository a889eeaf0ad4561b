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

// What keeps a data folder from holding the program's files: the first problem found.
enum class DataFolderFault {
  none,
  cannotCreate,  // missing, and it cannot be made
  notAFolder,    // something else has its name
  notWritable,   // a folder, but no file can be made in it
  journal,       // SNMP.txt does not open for appending
  eventLog,      // log.txt does not open for appending
  journalNow,    // SNMP.txt does not open for a reason that may pass (a full disk ...)
  eventLogNow,   // log.txt likewise
};
// Whether the fault is of the kind that may pass by itself, so that trying again later helps.
bool FaultMayPass(DataFolderFault fault);

// The paths below a given data folder, without touching the disk.
AppPathSet PathsForDataDir(const std::wstring& dataDir);
// The data folder of this user: the local application-data folder and "Vextral".
std::wstring DefaultDataDir();
// The data folder of the Windows service: the machine's application-data folder and "Vextral".
std::wstring ServiceDataDir();
// Creates the data folder when missing and checks that it is a folder to write in.
DataFolderFault PrepareDataFolder(const std::wstring& dataDir);
// Fills AppPaths, creates the folders and the two text files when missing. The Windows program
// goes on whatever it finds; the headless one stops on a fault.
void InitAppPaths();
// The same below another data folder (tests and the headless build); says whether the journal
// and the event log opened for appending.
DataFolderFault InitAppPathsAt(const std::wstring& dataDir);

}  // namespace vx
