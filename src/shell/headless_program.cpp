#include "shell/headless_program.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "config/forwarding_settings.h"
#include "export/journal_export.h"
#include "files/text_files.h"
#include "platform/file_system.h"
#include "platform/port_holder.h"
#include "platform/single_instance.h"
#include "platform/text_codec.h"
#include "platform/udp_socket.h"
#include "server/port_holder_report.h"
#include "server/server.h"
#include "shell/app_paths.h"
#include "shell/mib_folder_check.h"
#include "shell/startup_steps.h"

namespace vx {
namespace {

// The entry of the run in progress: the failure notice is a plain function.
const HeadlessEntry* runningEntry = nullptr;

// Said once per run of failures, while the program goes on.
void ShowFailure(std::wstring_view message) {
  std::fprintf(stderr, "%s: %s\n", runningEntry->programName, platform::ToUtf8(message).c_str());
  if (runningEntry->failureNotice != nullptr) runningEntry->failureNotice(message);
}

// What is wrong with the data folder, for the user who started the program; null for none.
const char* DescribeFault(DataFolderFault fault) {
  switch (fault) {
    case DataFolderFault::none:
      return nullptr;
    case DataFolderFault::cannotCreate:
      return "it cannot be created";
    case DataFolderFault::notAFolder:
      return "it is not a folder";
    case DataFolderFault::notWritable:
      return "it is not writable";
    case DataFolderFault::journal:
      return "SNMP.txt cannot be opened for appending";
    case DataFolderFault::eventLog:
      return "log.txt cannot be opened for appending";
    case DataFolderFault::journalNow:
      return "SNMP.txt cannot be opened for appending now";
    case DataFolderFault::eventLogNow:
      return "log.txt cannot be opened for appending now";
  }
  return "it is unusable";
}

// Says a failed start on stderr and to the entry (a service's event log).
void TellStartFailure(const HeadlessEntry& entry, const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", entry.programName, line.c_str());
  if (entry.startFailed != nullptr) entry.startFailed(platform::PathFromArgument(line));
}

// The path that the fault concerns and its use there; null for a fault the system gives no
// reason for.
const wchar_t* FaultPath(DataFolderFault fault, const AppPathSet& paths, platform::PathUse& use) {
  using platform::PathUse;
  switch (fault) {
    case DataFolderFault::cannotCreate:
      use = PathUse::kCreateFolder;
      return paths.dataDir.c_str();
    case DataFolderFault::notWritable:
      use = PathUse::kWriteInFolder;
      return paths.dataDir.c_str();
    case DataFolderFault::journal:
    case DataFolderFault::journalNow:
      use = PathUse::kAppend;
      return paths.journalPath.c_str();
    case DataFolderFault::eventLog:
    case DataFolderFault::eventLogNow:
      use = PathUse::kAppend;
      return paths.logPath.c_str();
    case DataFolderFault::none:
    case DataFolderFault::notAFolder:
      break;
  }
  return nullptr;
}

// True, having said why, when the data folder cannot hold the program's files.
bool ReportDataFolderFault(const HeadlessEntry& entry, DataFolderFault fault,
                           const std::wstring& dataDir) {
  const char* problem = DescribeFault(fault);
  if (problem == nullptr) return false;
  std::string message =
      "cannot use the data folder " + platform::PathForConsole(dataDir) + ": " + problem;
  const AppPathSet paths = PathsForDataDir(dataDir);
  platform::PathUse use{};
  if (const wchar_t* path = FaultPath(fault, paths, use)) {
    message += platform::ToUtf8(platform::WithReason(L"", path, use));
  }
  TellStartFailure(entry, message);
  return true;
}

// Why the server did not start, on stderr, where a service's journal shows it: a service's own
// user can neither read log.txt nor, on Linux, see other users' processes.
void ReportServerNotStarted(const HeadlessEntry& entry, const std::string& shownDir) {
  constexpr uint16_t kTrapPort = 162;
  switch (TrapBindFault()) {
    case platform::BindFault::kInUse:
      std::fprintf(stderr, "%s: the server did not start: UDP 162 is in use by another program\n",
                   entry.programName);
      if (const auto holder = platform::FindUdpPortHolder(kTrapPort)) {
        std::fprintf(stderr, "%s: %s\n", entry.programName,
                     platform::ToUtf8(PortHolderMessage(kTrapPort, *holder)).c_str());
      }
      std::fprintf(stderr, "%s: %s\n", entry.programName, entry.portInUseHint);
      return;
    case platform::BindFault::kNotAllowed:
      std::fprintf(stderr, "%s: the server did not start: %s\n", entry.programName,
                   entry.portNotAllowedReason);
      return;
    case platform::BindFault::kNone:
    case platform::BindFault::kOther:
      break;
  }
  std::fprintf(stderr, "%s: the server did not start (see log.txt in %s)\n", entry.programName,
               shownDir.c_str());
}

// The closing counterpart of the "running" line, on the same stream: what the system dropped
// over the whole run, zero included, so that the service's journal shows a storm's losses
// beside its start and stop. Nothing when the system never gave a count.
void ReportDropsAtExit(const HeadlessEntry& entry) {
  const std::optional<uint64_t> dropped = DroppedTrapsWhileRunning();
  if (!dropped) return;
  std::printf("%s stopped; the system dropped %llu traps on UDP 162 (receive queue full).\n",
              entry.programName, static_cast<unsigned long long>(*dropped));
  std::fflush(stdout);
}

// The messages of the event-log lines appended since offset, one after the other: what the
// server said of a start that failed.
std::wstring LoggedSince(uint64_t offset) {
  constexpr std::wstring_view kStarting = L"Starting server...";
  const std::wstring tail = ReadFileTail(AppPaths.logPath, offset);
  std::wstring messages;
  size_t begin = 0;
  while (begin < tail.size()) {
    size_t end = tail.find(L'\n', begin);
    if (end == std::wstring::npos) end = tail.size();
    std::wstring_view line(tail.data() + begin, end - begin);
    while (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
    // Each line is the timestamp, two spaces and the message; the start's own first line
    // says nothing of the failure.
    if (line.size() > kTimestampLength + 2 && line.substr(kTimestampLength + 2) != kStarting) {
      if (!messages.empty()) messages += L' ';
      messages += line.substr(kTimestampLength + 2);
    }
    begin = end + 1;
  }
  return messages;
}

void PrintLine(std::wstring_view line) { std::printf("%s\n", platform::ToUtf8(line).c_str()); }

// True, having said so, when what the mode printed did not all reach standard output (a full
// disk, a closed pipe).
bool OutputFailed(const HeadlessEntry& entry, const char* what) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return false;
  std::fprintf(stderr, "%s: %s could not be written to standard output\n", entry.programName, what);
  return true;
}

// The check of a MIB folder: nothing of the data folder is made, locked or written. A file that
// could not be read fails the check too: its names would be missing from the receiver's.
int CheckMibs(const HeadlessEntry& entry, const std::wstring& mibDir) {
  const std::optional<UnreadableMibFiles> unreadable = CheckMibFolder(mibDir, PrintLine);
  if (OutputFailed(entry, "the check")) return 1;
  if (unreadable) return unreadable->empty() ? 0 : 1;
  std::fprintf(
      stderr, "%s: cannot list the MIB folder %s%s\n", entry.programName,
      platform::PathForConsole(mibDir).c_str(),
      platform::ToUtf8(platform::WithReason(L"", mibDir, platform::PathUse::kList)).c_str());
  return 1;
}

bool WriteOut(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

void PrintError(std::wstring_view line) {
  std::fprintf(stderr, "%s\n", platform::ToUtf8(line).c_str());
}

// The export of a journal: as the check, it makes, locks and writes nothing in the data folder.
int Export(const HeadlessEntry& entry, const CommandLine& line, const std::wstring& dataDir) {
  const AppPathSet paths = PathsForDataDir(dataDir);
  ExportRequest request;
  request.format = line.exportFormat;
  // "-" is standard input, as for most tools that read a file.
  request.standardInput = line.operand == "-";
  request.journalPath =
      line.operand ? platform::PathFromArgument(*line.operand) : paths.journalPath;
  request.mibFolder = line.mibsDir ? platform::PathFromArgument(*line.mibsDir) : paths.mibDir;
  request.mibFolderNamed = line.mibsDir.has_value();
  request.loadMibFolder = LoadMibFolderAside;
  const int status = ExportJournal(request, WriteOut, PrintError);
  return OutputFailed(entry, "the export") ? 1 : status;
}

}  // namespace

std::wstring DataDirOf(const CommandLine& line, const HeadlessEntry& entry) {
  return line.dataDir ? platform::PathFromArgument(*line.dataDir) : entry.defaultDataDir();
}

int RunHeadlessMode(const CommandLine& line, const HeadlessEntry& entry) {
  if (!line.error.empty()) {
    std::fprintf(stderr, "%s\n", line.error.c_str());
    return kExitBadOption;
  }
  const std::wstring dataDir = DataDirOf(line, entry);
  switch (line.mode) {
    case ProgramMode::help:
      std::fputs(entry.usage, stdout);
      return 0;
    case ProgramMode::version:
      std::printf("%s %s\n", entry.programName, VEXTRAL_VERSION);
      return 0;
    case ProgramMode::checkMibs:
      return CheckMibs(entry, line.operand ? platform::PathFromArgument(*line.operand)
                                           : PathsForDataDir(dataDir).mibDir);
    case ProgramMode::exportJournal:
      return Export(entry, line, dataDir);
    case ProgramMode::receive:
    case ProgramMode::installService:
    case ProgramMode::uninstallService:
    case ProgramMode::service:
      break;
  }
  return RunReceiver(dataDir, entry);
}

int RunReceiver(const std::wstring& dataDir, const HeadlessEntry& entry) {
  runningEntry = &entry;
  // The folder's own bytes, as the environment or the command line gave them.
  const std::string shownDir = platform::PathForConsole(dataDir);
  // Root would take the folder from its owner (the service's own user): the files it made
  // there would be root's, and the owner's next start could not open them.
  if (platform::IsRootInAnotherUsersFolder(dataDir)) {
    TellStartFailure(entry, "not receiving as root in the data folder " + shownDir +
                                ", which belongs to another user: its files would become "
                                "root's. Run it as that user (for the service: systemctl start "
                                "vextral); --check-mibs and --export are fine as root.");
    return kExitUnusable;
  }
  if (ReportDataFolderFault(entry, PrepareDataFolder(dataDir), dataDir)) return kExitUnusable;
  switch (platform::AcquireInstanceGuard(dataDir)) {
    case platform::InstanceGuard::acquired:
      break;
    case platform::InstanceGuard::heldElsewhere:
      TellStartFailure(entry, "another copy is already running with the data folder " + shownDir);
      return kExitUnusable;
    case platform::InstanceGuard::unavailable:
      TellStartFailure(entry,
                       "the data folder " + shownDir + " cannot be locked against a second copy");
      return kExitUnusable;
  }

  const DataFolderFault filesFault = InitAppPathsAt(dataDir);
  if (ReportDataFolderFault(entry, filesFault, dataDir)) {
    return FaultMayPass(filesFault) ? kExitServerNotStarted : kExitUnusable;
  }
  SetFailureNotice(ShowFailure);
  if (!StartProgramCore()) return 0;
  const uint64_t logSize = platform::FileSize(AppPaths.logPath).value_or(0);
  StartServer();
  // With no window there is no button to retry with: end with a status of its own, which a
  // service manager answers by starting again later (the port may be free by then).
  if (!running.load()) {
    ReportServerNotStarted(entry, shownDir);
    if (entry.startFailed != nullptr) entry.startFailed(LoggedSince(logSize));
    StopProgramCore();
    return kExitServerNotStarted;
  }
  std::printf("%s %s running; data folder: %s\n", entry.programName, VEXTRAL_VERSION,
              shownDir.c_str());
  std::fflush(stdout);
  if (entry.serverStarted != nullptr) entry.serverStarted();

  entry.waitForStop();

  StopServer();
  // Nothing changes the settings while it runs, so an administrator's edit of config.xml made
  // meanwhile is what the next start reads; only a missing file is made, with the defaults.
  if (!platform::PathExists(AppPaths.configPath)) SaveConfig();
  StopProgramCore();
  if (entry.serverStopped != nullptr) entry.serverStopped();
  ReportDropsAtExit(entry);
  return 0;
}

}  // namespace vx
