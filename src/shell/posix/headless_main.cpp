// The headless Linux receiver: the same start-up as the Windows program, no windows; SIGINT or
// SIGTERM does what closing the main window does.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/forwarding_settings.h"
#include "files/text_files.h"
#include "platform/file_system.h"
#include "platform/port_holder.h"
#include "platform/single_instance.h"
#include "platform/stop_signals.h"
#include "platform/text_codec.h"
#include "server/port_holder_report.h"
#include "server/server.h"
#include "shell/app_paths.h"
#include "shell/command_line.h"
#include "shell/journal_export.h"
#include "shell/mib_folder_check.h"
#include "shell/startup_steps.h"

namespace {

constexpr const char* kUsage =
    "Usage: vextral [--data-dir DIR]\n"
    "       vextral [--data-dir DIR] --check-mibs [MIBDIR]\n"
    "       vextral [--data-dir DIR] --export csv|jsonl [--mibs MIBDIR] [FILE]\n"
    "       vextral --help | --version\n"
    "\n"
    "Receives SNMP v1 and v2c traps on UDP 162, writes each one to SNMP.txt and a line to\n"
    "log.txt in the data folder, forwards them when config.xml says so, and logs datagrams that\n"
    "arrive on UDP 161. Stop it with Ctrl+C or SIGTERM.\n"
    "\n"
    "  --data-dir DIR          the data folder itself (default: $XDG_DATA_HOME/Vextral)\n"
    "  --check-mibs [MIBDIR]   load MIBDIR (default: DIR/mibs), print the count of names, exit\n"
    "                          (status 1 when MIBDIR or a file in it could not be read)\n"
    "  --export csv|jsonl      write FILE (default: DIR/SNMP.txt) to stdout, a record a binding\n"
    "  --mibs MIBDIR           with --export: name and label bindings from MIBDIR (DIR/mibs)\n"
    "  --help                  print this text and exit\n"
    "  --version               print the version and exit\n";

// The trap port (or the server's other sockets and threads) could not be had at start-up, or
// the data folder's files could not be opened for a reason that may pass (a full disk): a
// service manager tries again later.
constexpr int kExitServerNotStarted = 3;

// Said once per run of failures, while the program goes on.
void ShowFailure(std::wstring_view message) {
  std::fprintf(stderr, "vextral: %s\n", vx::platform::ToUtf8(message).c_str());
}

// What is wrong with the data folder, for the user who started the program; null for none.
const char* DescribeFault(vx::DataFolderFault fault) {
  switch (fault) {
    case vx::DataFolderFault::none:
      return nullptr;
    case vx::DataFolderFault::cannotCreate:
      return "it cannot be created";
    case vx::DataFolderFault::notAFolder:
      return "it is not a folder";
    case vx::DataFolderFault::notWritable:
      return "it is not writable";
    case vx::DataFolderFault::journal:
      return "SNMP.txt cannot be opened for appending";
    case vx::DataFolderFault::eventLog:
      return "log.txt cannot be opened for appending";
    case vx::DataFolderFault::journalNow:
      return "SNMP.txt cannot be opened for appending now";
    case vx::DataFolderFault::eventLogNow:
      return "log.txt cannot be opened for appending now";
  }
  return "it is unusable";
}

// The path that the fault concerns and its use there; null for a fault the system gives no
// reason for.
const wchar_t* FaultPath(vx::DataFolderFault fault, const vx::AppPathSet& paths,
                         vx::platform::PathUse& use) {
  using vx::platform::PathUse;
  switch (fault) {
    case vx::DataFolderFault::cannotCreate:
      use = PathUse::kCreateFolder;
      return paths.dataDir.c_str();
    case vx::DataFolderFault::notWritable:
      use = PathUse::kWriteInFolder;
      return paths.dataDir.c_str();
    case vx::DataFolderFault::journal:
    case vx::DataFolderFault::journalNow:
      use = PathUse::kAppend;
      return paths.journalPath.c_str();
    case vx::DataFolderFault::eventLog:
    case vx::DataFolderFault::eventLogNow:
      use = PathUse::kAppend;
      return paths.logPath.c_str();
    case vx::DataFolderFault::none:
    case vx::DataFolderFault::notAFolder:
      break;
  }
  return nullptr;
}

// True, having said why, when the data folder cannot hold the program's files.
bool ReportDataFolderFault(vx::DataFolderFault fault, const std::wstring& dataDir) {
  const char* problem = DescribeFault(fault);
  if (problem == nullptr) return false;
  std::string message =
      "vextral: cannot use the data folder " + vx::platform::PathBytes(dataDir) + ": " + problem;
  const vx::AppPathSet paths = vx::PathsForDataDir(dataDir);
  vx::platform::PathUse use{};
  if (const wchar_t* path = FaultPath(fault, paths, use)) {
    message += vx::platform::ToUtf8(vx::platform::WithReason(L"", path, use));
  }
  std::fprintf(stderr, "%s\n", message.c_str());
  return true;
}

// The closing counterpart of the "running" line, on the same stream: what the system dropped
// over the whole run, zero included, so that the service's journal shows a storm's losses
// beside its start and stop. Nothing when the system never gave a count.
void ReportDropsAtExit() {
  const std::optional<uint64_t> dropped = vx::DroppedTrapsWhileRunning();
  if (!dropped) return;
  std::printf("vextral stopped; the system dropped %llu traps on UDP 162 (receive queue full).\n",
              static_cast<unsigned long long>(*dropped));
  std::fflush(stdout);
}

void PrintLine(std::wstring_view line) { std::printf("%s\n", vx::platform::ToUtf8(line).c_str()); }

// The check of a MIB folder: nothing of the data folder is made, locked or written. A file that
// could not be read fails the check too: its names would be missing from the receiver's.
int CheckMibs(const std::wstring& mibDir) {
  const std::optional<vx::UnreadableMibFiles> unreadable = vx::CheckMibFolder(mibDir, PrintLine);
  if (unreadable) return unreadable->empty() ? 0 : 1;
  std::fprintf(
      stderr, "vextral: cannot list the MIB folder %s%s\n", vx::platform::PathBytes(mibDir).c_str(),
      vx::platform::ToUtf8(vx::platform::WithReason(L"", mibDir, vx::platform::PathUse::kList))
          .c_str());
  return 1;
}

void WriteOut(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

void PrintError(std::wstring_view line) {
  std::fprintf(stderr, "%s\n", vx::platform::ToUtf8(line).c_str());
}

// The export of a journal: as the check, it makes, locks and writes nothing in the data folder.
int Export(const vx::CommandLine& line, const std::wstring& dataDir) {
  const vx::AppPathSet paths = vx::PathsForDataDir(dataDir);
  vx::ExportRequest request;
  request.format = line.exportFormat;
  request.journalPath =
      line.operand ? vx::platform::PathFromBytes(*line.operand) : paths.journalPath;
  request.mibFolder = line.mibsDir ? vx::platform::PathFromBytes(*line.mibsDir) : paths.mibDir;
  request.mibFolderNamed = line.mibsDir.has_value();
  const int status = vx::ExportJournal(request, WriteOut, PrintError);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("vextral: the export could not be written to standard output\n", stderr);
    return 1;
  }
  return status;
}

// Why the server did not start, on stderr, where the service's journal and `systemctl status`
// show it: the service's own user can neither read log.txt nor see other users' processes.
void ReportServerNotStarted(const std::string& shownDir) {
  constexpr uint16_t kTrapPort = 162;
  switch (vx::TrapBindFault()) {
    case vx::platform::BindFault::kInUse:
      std::fputs("vextral: the server did not start: UDP 162 is in use by another program\n",
                 stderr);
      if (const auto holder = vx::platform::FindUdpPortHolder(kTrapPort)) {
        ShowFailure(vx::PortHolderMessage(kTrapPort, *holder));
      }
      std::fputs("vextral: ss -ulpn 'sport = :162' shows which\n", stderr);
      return;
    case vx::platform::BindFault::kNotAllowed:
      std::fputs(
          "vextral: the server did not start: UDP 162 is not allowed to this user (a port "
          "below 1024 needs root or CAP_NET_BIND_SERVICE)\n",
          stderr);
      return;
    case vx::platform::BindFault::kNone:
    case vx::platform::BindFault::kOther:
      break;
  }
  std::fprintf(stderr, "vextral: the server did not start (see log.txt in %s)\n", shownDir.c_str());
}

// The trap receiver, until a stop signal.
int Receive(const std::wstring& dataDir) {
  // Before any thread exists, so that only the wait below receives the stop signals.
  vx::platform::BlockStopSignals();

  // The folder's own bytes, as the environment or the command line gave them.
  const std::string shownDir = vx::platform::PathBytes(dataDir);
  // Root would take the folder from its owner (the service's own user): the files it made
  // there would be root's, and the owner's next start could not open them.
  if (vx::platform::IsRootInAnotherUsersFolder(dataDir)) {
    std::fprintf(stderr,
                 "vextral: not receiving as root in the data folder %s, which belongs to another "
                 "user: its files would become root's. Run it as that user (for the service: "
                 "systemctl start vextral); --check-mibs and --export are fine as root.\n",
                 shownDir.c_str());
    return 1;
  }
  if (ReportDataFolderFault(vx::PrepareDataFolder(dataDir), dataDir)) return 1;
  switch (vx::platform::AcquireInstanceGuard(dataDir)) {
    case vx::platform::InstanceGuard::acquired:
      break;
    case vx::platform::InstanceGuard::heldElsewhere:
      std::fprintf(stderr, "vextral: another copy is already running with the data folder %s\n",
                   shownDir.c_str());
      return 1;
    case vx::platform::InstanceGuard::unavailable:
      std::fprintf(stderr, "vextral: the data folder %s cannot be locked against a second copy\n",
                   shownDir.c_str());
      return 1;
  }

  const vx::DataFolderFault filesFault = vx::InitAppPathsAt(dataDir);
  if (ReportDataFolderFault(filesFault, dataDir)) {
    return vx::FaultMayPass(filesFault) ? kExitServerNotStarted : 1;
  }
  vx::SetFailureNotice(ShowFailure);
  if (!vx::StartProgramCore()) return 0;
  vx::StartServer();
  // With no window there is no button to retry with: end with a status of its own, which a
  // service manager answers by starting again later (the port may be free by then).
  if (!vx::running.load()) {
    ReportServerNotStarted(shownDir);
    vx::StopProgramCore();
    return kExitServerNotStarted;
  }
  std::printf("vextral %s running; data folder: %s\n", VEXTRAL_VERSION, shownDir.c_str());
  std::fflush(stdout);

  vx::platform::WaitForStopSignal();

  vx::StopServer();
  // Nothing changes the settings while it runs, so an administrator's edit of config.xml made
  // meanwhile is what the next start reads; only a missing file is made, with the defaults.
  if (!vx::platform::PathExists(vx::AppPaths.configPath)) vx::SaveConfig();
  vx::StopProgramCore();
  ReportDropsAtExit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : argc), argv + argc);
  const vx::CommandLine line = vx::ParseCommandLine(arguments);
  if (!line.error.empty()) {
    std::fprintf(stderr, "%s\n", line.error.c_str());
    return 2;
  }
  const std::wstring dataDir =
      line.dataDir ? vx::platform::PathFromBytes(*line.dataDir) : vx::DefaultDataDir();
  switch (line.mode) {
    case vx::ProgramMode::help:
      std::fputs(kUsage, stdout);
      return 0;
    case vx::ProgramMode::version:
      std::printf("vextral %s\n", VEXTRAL_VERSION);
      return 0;
    case vx::ProgramMode::checkMibs:
      return CheckMibs(line.operand ? vx::platform::PathFromBytes(*line.operand)
                                    : vx::PathsForDataDir(dataDir).mibDir);
    case vx::ProgramMode::exportJournal:
      return Export(line, dataDir);
    case vx::ProgramMode::receive:
      break;
  }
  return Receive(dataDir);
}
